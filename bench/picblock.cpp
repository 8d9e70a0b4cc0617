// The picblock source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): its
// defaults (a new 20..39 x 60..119 block cut, scaled and blended every frame over the kept
// picture), soft-edged blocks, round 320 x 320 blocks through the mask, and a fade_pic frame
// that only blends the stored block again. The photo is a 1600 x 900 test picture; the clock
// moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/picblock/picblock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    picture photo = {};

    scene()
    {
        render_size = {W, H};
        coltab_fill_default();
        bilinear_weights_init();
        source_links.now_ms = [] { return bench_clock; };
        img_alloc_rgba(&photo, 1600, 900);
        fill_test_picture(reinterpret_cast<uint32_t *>(photo.pixels), 1600, 900);
        source_picture_list_append(picblock_photos, &photo);
        for (picture &b : picblock_blocks)
            img_alloc_rgba(&b, picblock_block_size, picblock_block_size);
        // A soft disc as the mask, as the data file holds one.
        img_alloc_grey(&picblock_mask, 320, 320);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 320; ++x) {
                const double r = std::hypot(x - 159.5, y - 159.5) / 160.0;
                picblock_mask.pixels[y * 320 + x] = static_cast<uint8_t>(r >= 1.0 ? 0 : 255 * (1.0 - r));
            }
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, picblock_state &st, int32_t step, const char *label)
{
    scene &s = the_scene();
    sys_srand(1);
    paired::run(state, [&] {
        bench_clock += step;
        picblock_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

picblock_state defaults()
{
    the_scene();
    picblock_state st{};
    picblock_defaults(st);
    return st;
}

void picblock_frame_defaults(benchmark::State &state)
{
    picblock_state st = defaults();
    run(state, st, 40, "a new block each frame, kept");
}

void picblock_frame_soft(benchmark::State &state)
{
    picblock_state st = defaults();
    st.shad = 1;
    st.v1 = st.v2 = 200;
    run(state, st, 40, "soft-edged blocks of 200..219 x 200..259");
}

void picblock_frame_round(benchmark::State &state)
{
    picblock_state st = defaults();
    st.round = 1;
    run(state, st, 40, "round 320 x 320 blocks");
}

void picblock_frame_fade(benchmark::State &state)
{
    picblock_state st = defaults();
    st.fade_pic = 1;
    st.round = 1;
    st.v9 = 1000000; // one period: every frame blends the stored block again
    run(state, st, 1, "fade_pic: the stored round block again");
}

PAIRED_BENCHMARK(picblock_frame_defaults);
PAIRED_BENCHMARK(picblock_frame_soft);
PAIRED_BENCHMARK(picblock_frame_round);
PAIRED_BENCHMARK(picblock_frame_fade);

} // namespace
