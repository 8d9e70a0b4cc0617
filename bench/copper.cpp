// The copper source's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): its defaults (five horizontal bars over an erased frame), and a busy state
// (32 shaded bars in both orientations over the kept picture, faded by levels 240). The
// clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/copper/copper.h"
#include "sources/kit/kit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    std::vector<uint32_t> work = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));

    scene()
    {
        render_size = {W, H};
        coltab_fill_default();
        channel_work_frames[1] = work.data();
        source_links.now_ms = [] { return bench_clock; };
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, const copper_state &st, const char *label)
{
    scene &s = the_scene();
    paired::run(state, [&] {
        bench_clock += 40;
        copper_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

void copper_frame_defaults(benchmark::State &state)
{
    the_scene();
    copper_state st{};
    copper_defaults(st);
    run(state, st, "defaults");
}

void copper_frame_busy(benchmark::State &state)
{
    the_scene();
    copper_state st{};
    copper_defaults(st);
    st.bar_cnt = 32;
    st.dir_v = 1;
    st.shade = 1;
    st.keep_bg = 1;
    st.erase = 0;
    st.levels = 240;
    run(state, st, "32 shaded bars, both ways, kept and faded");
}

PAIRED_BENCHMARK(copper_frame_defaults);
PAIRED_BENCHMARK(copper_frame_busy);

} // namespace
