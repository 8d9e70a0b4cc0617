// The q42 source's frame at 1280 x 720 with all eleven figures running, beside a memcpy of
// the frame (paired.h): every channel on, every figure triggered again every 16th frame (the
// sun at its longest rays, the net in a cube of side 31), one animation step a frame.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "core/modules.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/q42/q42.h"
#include "sources/q42/q42_figures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

void q42_frame_all_figures(benchmark::State &state)
{
    render_size = {W, H};
    source_links.now_ms = [] { return bench_clock; };
    std::vector<uint32_t> frame(static_cast<size_t>(W) * (H + 1));
    sys_srand(1);
    module_msg msg{};
    q42_reset(&msg);
    auto st = std::make_unique<q42_state>(q42_working);
    q42_row_data &row = q42_rows[0];
    int frames = 0;
    paired::run(state, [&] {
        if (frames++ % 16 == 0)
            for (const q42_figure_slot &slot : q42_figure_slots)
                row.values[slot.channel] = {1, 1, 0, slot.channel == 7 ? 112 : slot.channel == 12 ? 5 : 0};
        for (const q42_figure_slot &slot : q42_figure_slots)
            row.values[slot.channel].on = 1;
        st->steps = 1;
        q42_render(*st, row, frame.data());
    });
    state.SetLabel("eleven figures, triggered every 16th frame");
}

PAIRED_BENCHMARK(q42_frame_all_figures);

} // namespace
