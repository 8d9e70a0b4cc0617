// The copper source's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): its defaults (five horizontal bars over an erased frame), a busy state (32
// shaded bars in both orientations over the kept picture, faded by levels 240), and every
// state line's key at its largest value (32 bars up to 20000 lines thick, shaded in
// segments of 625 pixels, nearly all of them outside the frame). The clock moves 40 ms a
// frame.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/copper/copper.h"
#include "sources/kit/kit.h"

#include <benchmark/benchmark.h>

#include <string>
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

void copper_frame_max_keys(benchmark::State &state)
{
    the_scene();
    copper_state st{};
    copper_defaults(st);
    for (const char *key : {"bar_cnt", "bar_size", "time2", "amp2", "time1", "mul1", "alfa", "alfa_time",
                            "alfa_amp", "dir_h", "dir_v", "shade", "shade_size", "x", "sx", "ax", "y", "sy", "ay",
                            "w", "sw", "aw", "h", "sh", "ah", "col_r", "col_rs", "col_ra", "col_rm", "col_g",
                            "col_gs", "col_ga", "col_gm", "col_b", "col_bs", "col_ba", "col_bm"})
        copper_line_read((std::string(key) + ",20000").c_str(), st);
    for (const char *line : {"levels,255", "keep_bg,1", "clear_bg,1", "erase,1", "time_ds,1"})
        copper_line_read(line, st);
    run(state, st, "every key at its largest");
}

PAIRED_BENCHMARK(copper_frame_defaults);
PAIRED_BENCHMARK(copper_frame_busy);
PAIRED_BENCHMARK(copper_frame_max_keys);

} // namespace
