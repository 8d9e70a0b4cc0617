// The picplasma source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): its
// defaults over a 1600 x 900 test picture, and the steps of a flat black picture (every
// step one pixel). The clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"
#include "sources/picplasma/picplasma.h"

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
        source_links.now_ms = [] { return bench_clock; };
        img_alloc_rgba(&pics[0], 1600, 900);
        fill_test_picture(reinterpret_cast<uint32_t *>(pics[0].pixels), 1600, 900);
        img_alloc_rgba(&pics[1], 1600, 900); // black
        for (picture &p : pics)
            source_picture_list_append(picplasma_pictures, &p);
    }
};

void run(benchmark::State &state, int32_t pic, const char *label)
{
    static scene s;
    picplasma_state st{};
    picplasma_defaults(st);
    st.pic = pic;
    paired::run(state, [&] {
        bench_clock += 40;
        picplasma_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

void picplasma_frame_defaults(benchmark::State &state)
{
    run(state, 0, "defaults, test picture");
}

void picplasma_frame_black(benchmark::State &state)
{
    run(state, 1, "defaults, black picture: steps of 1");
}

PAIRED_BENCHMARK(picplasma_frame_defaults);
PAIRED_BENCHMARK(picplasma_frame_black);

} // namespace
