// The scalers and resamplers on frame-sized buffers, each beside a memcpy of a 1280x720 frame
// (paired.h): a 1920 x 1080 source reduced to 1280 x 720 and to a 36 x 27 thumbnail, a
// 640 x 480 picture enlarged to 1280 x 720 (beside OpenCV's bilinear resize of the same
// picture, INTER_LINEAR, when OpenCV is installed), and the four-sample average halving a
// 1280 x 720 frame.
#include "bench/support/paired.h"
#include "gfx/resample.h"
#include "gfx/scale.h"

#ifdef WL_HAVE_OPENCV
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif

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

void resample_bilinear32_1080_to_720(benchmark::State &state)
{
    tables();
    auto src = pattern(1920, 1080);
    std::vector<uint32_t> dst(1280 * 720);
    paired::run(state, [&] { resample_bilinear32(dst.data(), 1280, 720, src.data(), 1920, 1080, 0); });
}
PAIRED_BENCHMARK(resample_bilinear32_1080_to_720);

void img_scale_bilinear_480_to_720(benchmark::State &state)
{
    tables();
    auto src = pattern(640, 480);
    std::vector<uint32_t> dst(1280 * 720);
    auto ours = [&] { img_scale_bilinear(dst.data(), 1280, 720, src.data(), 640, 480, 0, 0); };
#ifdef WL_HAVE_OPENCV
    cv::setNumThreads(1); // like for like: ours runs on one thread
    cv::Mat from(480, 640, CV_8UC4, src.data()), to(720, 1280, CV_8UC4, dst.data());
    paired::run(
        state, [] {}, ours, [&] { cv::resize(from, to, to.size(), 0, 0, cv::INTER_LINEAR); },
        "OpenCV resize INTER_LINEAR");
#else
    paired::run(state, ours);
#endif
}
PAIRED_BENCHMARK(img_scale_bilinear_480_to_720);

void img_scale_down_avg_720_to_360(benchmark::State &state)
{
    auto src = pattern(1280, 720);
    std::vector<uint32_t> dst(640 * 360);
    paired::run(state, [&] { img_scale_down_avg(dst.data(), 640, 360, src.data(), 1280, 720); });
}
PAIRED_BENCHMARK(img_scale_down_avg_720_to_360);

void img_thumb_36x27_from_1080(benchmark::State &state)
{
    tables();
    auto src = pattern(1920, 1080);
    picture thumb{};
    paired::run(state, [&] { img_thumb_36x27(src.data(), 1920, 1080, &thumb, 1); });
    picture_free(&thumb);
}
PAIRED_BENCHMARK(img_thumb_36x27_from_1080);

} // namespace
