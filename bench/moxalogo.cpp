// The moxalogo source, beside a memcpy of a 1280x720 frame (paired.h), with the project's
// logo pictures and mesh from the data pack beside the program: the load (message 0: the
// pictures, the models, the circle packing of the mask, the lift, the walks and the curves)
// and one frame of the flight 2.5 s after a reset, when the near discs have begun to
// detach.
#include "bench/support/data_pack.h"
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"
#include "sources/moxalogo/moxalogo.h"

#include <vector>

namespace {

int32_t clock_ms = 0;

bool prepare(benchmark::State &state)
{
    if (!bench_data::open_pack("moxalogo\\moxalogo_bw_sm.tga")) {
        state.SkipWithError("no wendarolith.dat with moxalogo\\moxalogo_bw_sm.tga beside the program");
        return false;
    }
    render_size = {paired::frame_width, paired::frame_height};
    coltab_fill_default();
    factorial_table[0] = 1;
    for (int n = 1; n <= 32; ++n)
        factorial_table[n] = factorial_table[n - 1] * n;
    source_links.now_ms = [] { return clock_ms; };
    return true;
}

void load(benchmark::State &state)
{
    if (!prepare(state))
        return;
    paired::run(state, [] {
        module_msg m{};
        moxalogo_proc(module_msg_load, &m);
    });
    state.counters["circles"] = moxalogo_circle_count;
    state.SetLabel("load: pictures, models, packing, lift, walks, curves");
}
PAIRED_BENCHMARK(load);

void flight_frame(benchmark::State &state)
{
    if (!prepare(state))
        return;
    constexpr int W = paired::frame_width, H = paired::frame_height;
    static std::vector<uint32_t> out(static_cast<size_t>(W) * (H + 1));
    module_msg m{};
    moxalogo_proc(module_msg_load, &m);
    clock_ms = 1000;
    moxalogo_proc(module_msg_reset, &m);
    moxalogo_state inst = moxalogo_working;
    uint32_t *frame = out.data();
    paired::run(state, [&] {
        clock_ms = 1000 + 2500;
        moxalogo_proc(module_msg_reset, &m); // every frame the same: the detaches start again
        module_msg r{};
        r.row = 0;
        r.instance = &inst;
        r.frame = &frame;
        moxalogo_proc(module_msg_render, &r);
    });
    state.SetLabel("a frame 2.5 s into the flight");
}
PAIRED_BENCHMARK(flight_frame);

} // namespace
