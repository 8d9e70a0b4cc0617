// The picmaze source's frame at 1280 x 720 (the walkers' step and the render), beside a
// memcpy of the frame (paired.h): its defaults (80 walkers' strips over the kept picture),
// the disc overlay on top, and 255 walkers' textured lines with their mirrored overlay. The
// pictures are two 1600 x 900 test pictures; the clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/picmaze/picmaze.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    picture pics[2] = {};

    scene()
    {
        render_size = {W, H};
        coltab_fill_default();
        source_links.now_ms = [] { return bench_clock; };
        for (picture &p : pics) {
            img_alloc_rgba(&p, 1600, 900);
            fill_test_picture(reinterpret_cast<uint32_t *>(p.pixels), 1600, 900);
            source_picture_list_append(picmaze_pictures, &p);
        }
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, picmaze_state &st, const char *label)
{
    scene &s = the_scene();
    paired::run(state, [&] {
        bench_clock += 40;
        picmaze_walkers_step(st, bench_clock);
        picmaze_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

std::unique_ptr<picmaze_state> defaults()
{
    the_scene();
    sys_srand(1);
    auto st = std::make_unique<picmaze_state>();
    picmaze_reset(*st);
    st->pic2 = 1;
    return st;
}

void picmaze_frame_defaults(benchmark::State &state)
{
    auto st = defaults();
    run(state, *st, "80 walkers' strips, kept");
}

void picmaze_frame_discs(benchmark::State &state)
{
    auto st = defaults();
    st->overlay = 1;
    st->levels = 250;
    run(state, *st, "80 walkers' strips, disc overlay, levels");
}

void picmaze_frame_lines(benchmark::State &state)
{
    auto st = defaults();
    st->type = 1;
    st->slides = 255;
    st->overlay = 1;
    st->v1 = 256;
    st->v2 = 256;
    run(state, *st, "255 walkers' textured lines, mirrored overlay");
}

PAIRED_BENCHMARK(picmaze_frame_defaults);
PAIRED_BENCHMARK(picmaze_frame_discs);
PAIRED_BENCHMARK(picmaze_frame_lines);

} // namespace
