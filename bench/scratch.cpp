// The scratch source's time step and render of one 1280 x 720 frame, beside a memcpy of the
// frame (paired.h): 24 scratches and 12 lines over a cleared frame, 40 ms a frame.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/scratch/scratch.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

void scratch_frame(benchmark::State &state)
{
    render_size = {W, H};
    coltab_fill_default();
    std::vector<uint32_t> frame(static_cast<size_t>(W) * (H + 1));
    sys_srand(1234);
    static scratch_state st;
    scratch_generate(st, W, H);
    paired::run(state, [&] {
        scratch_tick(st, 40, W, H);
        scratch_render(st, frame.data());
    });
    state.SetLabel("24 scratches, 12 lines");
}

PAIRED_BENCHMARK(scratch_frame);

} // namespace
