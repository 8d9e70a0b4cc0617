// The plasma source's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): the two tables read through their drifting windows into the gradient. Also
// the rebuild of one table from the default parameters, which a render does when a deck
// asks for it. The clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "sources/kit/kit.h"
#include "sources/plasma/plasma.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

std::vector<uint32_t> &the_frame()
{
    static std::vector<uint32_t> frame = [] {
        render_size = {W, H};
        source_links.now_ms = [] { return bench_clock; };
        plasma_tables_load();
        plasma_defaults(plasma_working);
        return std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    }();
    return frame;
}

void plasma_frame(benchmark::State &state)
{
    std::vector<uint32_t> &frame = the_frame();
    plasma_state deck{};
    plasma_defaults(deck);
    paired::run(state, [&] {
        bench_clock += 40;
        plasma_render(deck, frame.data());
    });
    state.SetLabel("two tables, black to white");
}

void plasma_table_rebuild_defaults(benchmark::State &state)
{
    the_frame();
    const plasma_params p = plasma_params_of(plasma_working, 0);
    paired::run(state, [&] { plasma_table_rebuild(0, p); });
    state.SetLabel("one 1920 x 1920 table");
}

PAIRED_BENCHMARK(plasma_frame);
PAIRED_BENCHMARK(plasma_table_rebuild_defaults);

} // namespace
