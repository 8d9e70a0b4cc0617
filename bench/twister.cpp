// The twister source's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): tables built over a flat shading, a 1024 x 1024 picture, the phase stepped
// 20 ms a frame; once plain and once with the spectrum offset on.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/twister/twister.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    picture pic{};

    scene()
    {
        render_size = {W, H};
        std::vector<uint8_t> shade(1536u * 1536u);
        for (size_t i = 0; i < shade.size(); ++i)
            shade[i] = static_cast<uint8_t>((i * 7) & 63);
        twister_tables_build(shade.data());
        img_alloc_rgba(&pic, 1024, 1024);
        auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int i = 0; i < 1024 * 1024; ++i)
            px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        source_picture_list_append(twister_pictures, &pic);
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, const twister_state &st, const char *label)
{
    scene &s = the_scene();
    paired::run(state, [&] {
        twister_time_step(20);
        twister_render(st, s.frame.data());
    });
    state.SetLabel(label);
}

void twister_frame(benchmark::State &state)
{
    the_scene();
    run(state, twister_state{0, 255, 0}, "plain");
}

void twister_frame_fft(benchmark::State &state)
{
    the_scene();
    run(state, twister_state{0, 255, 1}, "spectrum offset on");
}

PAIRED_BENCHMARK(twister_frame);
PAIRED_BENCHMARK(twister_frame_fft);

} // namespace
