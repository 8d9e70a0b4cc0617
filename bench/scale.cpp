// The scalers and resamplers on frame-sized buffers: a 1920 x 1080 source reduced to
// 1280 x 720 and to a 36 x 27 thumbnail, a 640 x 480 picture enlarged to 1280 x 720, and the
// four-sample average halving a 1280 x 720 frame.
#include "gfx/resample.h"
#include "gfx/scale.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<uint32_t> pattern(int w, int h)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint32_t(i) * 2654435761u;
    return px;
}

void tables()
{
    gfxlib_bilinear_weights_fill();
    bilinear_weights_init();
}

void BM_resample_bilinear32_1080_to_720(benchmark::State &state)
{
    tables();
    auto src = pattern(1920, 1080);
    std::vector<uint32_t> dst(1280 * 720);
    for (auto _ : state) {
        resample_bilinear32(dst.data(), 1280, 720, src.data(), 1920, 1080, 0);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_resample_bilinear32_1080_to_720);

void BM_img_scale_bilinear_480_to_720(benchmark::State &state)
{
    tables();
    auto src = pattern(640, 480);
    std::vector<uint32_t> dst(1280 * 720);
    for (auto _ : state) {
        img_scale_bilinear(dst.data(), 1280, 720, src.data(), 640, 480, 0, 0);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_img_scale_bilinear_480_to_720);

void BM_img_scale_down_avg_720_to_360(benchmark::State &state)
{
    auto src = pattern(1280, 720);
    std::vector<uint32_t> dst(640 * 360);
    for (auto _ : state) {
        img_scale_down_avg(dst.data(), 640, 360, src.data(), 1280, 720);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_img_scale_down_avg_720_to_360);

void BM_img_thumb_36x27_from_1080(benchmark::State &state)
{
    tables();
    auto src = pattern(1920, 1080);
    picture thumb{};
    for (auto _ : state) {
        img_thumb_36x27(src.data(), 1920, 1080, &thumb, 1);
        benchmark::DoNotOptimize(thumb.pixels);
    }
    picture_free(&thumb);
}
BENCHMARK(BM_img_thumb_36x27_from_1080);

} // namespace
