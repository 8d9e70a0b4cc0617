// The genetron source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): type 0
// with its default grid of 12 x 6 cells (13 x 6 at this width), boxes and stamp chains, on
// two frame-sized test pictures; the same with the rotation swinging about all three axes;
// and types 1 and 2. The clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/genetron/genetron.h"
#include "sources/kit/kit.h"

#include <benchmark/benchmark.h>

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
            img_alloc_rgba(&p, W, H);
            fill_test_picture(reinterpret_cast<uint32_t *>(p.pixels), W, H);
            source_picture_list_append(genetron_pictures, &p);
        }
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, genetron_state &st, const char *label)
{
    scene &s = the_scene();
    paired::run(state, [&] {
        bench_clock += 40;
        genetron_advance(st, 40);
        genetron_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

genetron_state defaults(int32_t type)
{
    the_scene();
    genetron_state st{};
    sys_srand(1);
    genetron_reset(st);
    st.pic2 = 1;
    st.type = type;
    return st;
}

void genetron_frame_type0_defaults(benchmark::State &state)
{
    genetron_state st = defaults(0);
    run(state, st, "type 0, default grid");
}

void genetron_frame_type0_rotating(benchmark::State &state)
{
    genetron_state st = defaults(0);
    st.rot_ang1 = 60;
    st.rot_ang2 = -90;
    st.rot_ang3 = 120;
    st.cross_x = 200;
    run(state, st, "type 0, rotating and drifting");
}

void genetron_frame_type1(benchmark::State &state)
{
    genetron_state st = defaults(1);
    run(state, st, "type 1: a box and a chain per row");
}

void genetron_frame_type2(benchmark::State &state)
{
    genetron_state st = defaults(2);
    run(state, st, "type 2: drifting points");
}

PAIRED_BENCHMARK(genetron_frame_type0_defaults);
PAIRED_BENCHMARK(genetron_frame_type0_rotating);
PAIRED_BENCHMARK(genetron_frame_type1);
PAIRED_BENCHMARK(genetron_frame_type2);

} // namespace
