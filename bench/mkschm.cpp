// The mk-schm source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): its
// tile grid with the type buttons' 4 x 3 grid pulsing up to full cells, a fine grid of
// 64 x 36 tiles, and the stretched pan-and-zoom window of type 1. The picture is a
// 1600 x 900 test picture; the clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "sources/kit/kit.h"
#include "sources/mkschm/mkschm.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    std::vector<uint32_t> work = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    picture pic = {};

    scene()
    {
        render_size = {W, H};
        bilinear_weights_init();
        source_links.now_ms = [] { return bench_clock; };
        channel_work_frames[1] = work.data();
        img_alloc_rgba(&pic, 1600, 900);
        fill_test_picture(reinterpret_cast<uint32_t *>(pic.pixels), 1600, 900);
        source_picture_list_append(mkscheme_pictures, &pic);
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, mkscheme_state &st, const char *label)
{
    scene &s = the_scene();
    paired::run(state, [&] {
        bench_clock += 40;
        mkscheme_motion_step(st, bench_clock);
        mkscheme_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

mkscheme_state defaults(int32_t type)
{
    the_scene();
    mkscheme_state st{};
    mkscheme_defaults(st, 0);
    st.type = type;
    return st;
}

void mkschm_frame_tile_grid(benchmark::State &state)
{
    mkscheme_state st = defaults(6);
    st.v1 = 256;
    st.v2 = 4;
    st.v3 = 3;
    run(state, st, "type 6: 4 x 3 tiles pulsing up to full cells");
}

void mkschm_frame_fine_grid(benchmark::State &state)
{
    mkscheme_state st = defaults(6);
    st.v1 = 256;
    st.v2 = 64;
    st.v3 = 36;
    st.v7 = 90;
    run(state, st, "type 6: 64 x 36 tiles");
}

void mkschm_frame_pan_zoom(benchmark::State &state)
{
    mkscheme_state st = defaults(1);
    run(state, st, "type 1: a pan-and-zoom window stretched bilinearly");
}

PAIRED_BENCHMARK(mkschm_frame_tile_grid);
PAIRED_BENCHMARK(mkschm_frame_fine_grid);
PAIRED_BENCHMARK(mkschm_frame_pan_zoom);

} // namespace
