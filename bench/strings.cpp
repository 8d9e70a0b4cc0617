// The strings source's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): the five upright strings, and the single diagonal string over its dotted
// field, each fed a moving spectrum so that the strings bend. The clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/strings/strings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    float spectrum[32] = {};

    scene()
    {
        render_size = {W, H};
        coltab_fill_default();
        source_links.now_ms = [] { return bench_clock; };
    }

    // A spectrum that changes from frame to frame, as music gives it.
    void step_spectrum()
    {
        for (int i = 0; i < 32; ++i)
            spectrum[i] = 0.5f + 0.5f * std::sin(0.3f * static_cast<float>(i) + 0.004f * static_cast<float>(bench_clock));
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, int32_t type, const char *label)
{
    scene &s = the_scene();
    static strings_state st; // 17 KB: kept off the stack
    st = {};
    st.type = type;
    st.start_time = bench_clock;
    paired::run(state, [&] {
        bench_clock += 40;
        s.step_spectrum();
        strings_render(st, s.frame.data(), 0, s.spectrum);
    });
    state.SetLabel(label);
}

void strings_frame_five(benchmark::State &state)
{
    run(state, 0, "five upright strings");
}

void strings_frame_single(benchmark::State &state)
{
    run(state, 1, "one diagonal string over dotted lines");
}

PAIRED_BENCHMARK(strings_frame_five);
PAIRED_BENCHMARK(strings_frame_single);

} // namespace
