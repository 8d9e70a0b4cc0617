// The picwave source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): its
// defaults (the kept frame, segments from two 1600 x 900 test pictures), and the same with
// the 16 wave lines and 64-pixel steps. The clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/picwave/picwave.h"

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
            source_picture_list_append(picwave_pictures, &p);
        }
    }
};

void run(benchmark::State &state, picwave_state &st, const char *label)
{
    static scene s;
    paired::run(state, [&] {
        bench_clock += 40;
        picwave_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

std::unique_ptr<picwave_state> defaults()
{
    auto st = std::make_unique<picwave_state>();
    picwave_defaults(*st);
    st->pic2 = 1;
    return st;
}

void picwave_frame_defaults(benchmark::State &state)
{
    auto st = defaults();
    run(state, *st, "defaults, kept");
}

void picwave_frame_lines(benchmark::State &state)
{
    auto st = defaults();
    st->overlay = 1;
    st->v5 = 128;
    run(state, *st, "64-pixel steps, 16 wave lines");
}

PAIRED_BENCHMARK(picwave_frame_defaults);
PAIRED_BENCHMARK(picwave_frame_lines);

} // namespace
