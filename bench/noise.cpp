// The noise source's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): its defaults (a 1280 x 960 picture blended at row 63 over the previous output,
// scrolled by 20 ms a frame), and a busy state (sine shear, a shear growing row by row and
// random jitter per frame and per row, burn blend).
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/noise/noise.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    std::vector<uint32_t> work = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    picture pic{};

    scene()
    {
        render_size = {W, H};
        coltab_fill_default();
        channel_work_frames[1] = work.data();
        source_links.now_ms = [] { return bench_clock; };
        img_alloc_rgba(&pic, W, 960);
        auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < W; ++x)
                px[y * W + x] = 0xFF000000u | static_cast<uint32_t>((x ^ y) & 255) * 0x010203u;
        source_picture_list_append(noise_pictures, &pic);
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, noise_state st, const char *label)
{
    scene &s = the_scene();
    paired::run(state, [&] {
        bench_clock += 20;
        noise_time_step(st, 20);
        noise_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

void noise_frame_defaults(benchmark::State &state)
{
    the_scene();
    noise_state st{};
    noise_defaults(st);
    run(state, st, "defaults");
}

void noise_frame_busy(benchmark::State &state)
{
    the_scene();
    noise_state st{};
    noise_defaults(st);
    st.attr_hadd = 300;
    st.attr_hadd_amp = 900;
    st.attr_hadd_freq = 1500;
    st.attr_hadd_rand = 64;
    st.attr_hadd_rand_line = 200;
    st.attr_hadd_line = 3;
    st.attr_blur_type = 1;
    st.attr_blur_rand = 20;
    run(state, st, "shear, jitter per row, burn");
}

PAIRED_BENCHMARK(noise_frame_defaults);
PAIRED_BENCHMARK(noise_frame_busy);

} // namespace
