// The 400pins source's load step: the five pin layouts (about 69 million distances for each
// sampled layout, 2048 neighbour sorts each, the triangles' sorts), over a 1920 x 1080 test
// picture that is black in a checkerboard of 64-pixel squares, timed beside a memcpy of a
// 1280x720 frame (paired.h); and one time step of each scene.
#include "bench/support/paired.h"
#include "core/log.h"
#include "gfx/picture.h"
#include "sources/400pins/pins400.h"

#include <array>
#include <memory>
#include <vector>

namespace {

void quiet_log(const char *, void *) {}

picture checker_picture(std::vector<uint8_t> &pixels)
{
    pixels.resize(1920 * 1080);
    for (int py = 0; py < 1080; ++py)
        for (int px = 0; px < 1920; ++px)
            pixels[static_cast<size_t>(py) * 1920 + px] = (px / 64 + py / 64) % 2 == 0 ? 0 : 255;
    return {1, 1920, 1080, pixels.data(), nullptr, nullptr, 0};
}

void pins400_five_layouts(benchmark::State &state)
{
    log_set_sink(quiet_log, nullptr);
    std::vector<uint8_t> pixels;
    const picture pic = checker_picture(pixels);
    auto t = std::make_unique<pins400_layouts>();
    paired::run(state, [&] { pins400_build_layouts(*t, &pic); });
}
BENCHMARK(pins400_five_layouts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void pins400_scene_step(benchmark::State &state)
{
    static std::unique_ptr<pins400_layouts> t;
    if (!t) {
        std::vector<uint8_t> pixels;
        const picture pic = checker_picture(pixels);
        t = std::make_unique<pins400_layouts>();
        pins400_build_layouts(*t, &pic);
    }
    auto s = std::make_unique<pins400_state>();
    s->scene = static_cast<int32_t>(state.range(0));
    s->fade_time = 7777777;
    std::array<float, 1024> spectrum{};
    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = static_cast<float>(i % 37) / 37.0f;
    int time = 8000;
    paired::run(state, [&] {
        time += 20;
        pins400_step(*s, *t, time, 20, time + 15000, spectrum.data());
    });
}
PAIRED_BENCHMARK(pins400_scene_step)->DenseRange(0, 4);

} // namespace
