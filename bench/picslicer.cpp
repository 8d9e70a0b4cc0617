// The picslicer source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): its
// defaults (vertical strips 16 wide copied from a 1600 x 900 test picture), blended strips
// both ways with shade edges, levels and the kept frame, and the defaults with the luma
// mesh. The clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/picslicer/picslicer.h"

#include <benchmark/benchmark.h>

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
        source_links.now_ms = [] { return bench_clock; };
        img_alloc_rgba(&photo, 1600, 900);
        fill_test_picture(reinterpret_cast<uint32_t *>(photo.pixels), 1600, 900);
        source_picture_list_append(picslicer_photos, &photo);
    }
};

void run(benchmark::State &state, const picslicer_state &st, const char *label)
{
    static scene s;
    paired::run(state, [&] {
        bench_clock += 40;
        picslicer_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

void picslicer_frame_defaults(benchmark::State &state)
{
    picslicer_state st{};
    picslicer_defaults(st);
    run(state, st, "defaults: vertical strips, copied");
}

void picslicer_frame_busy(benchmark::State &state)
{
    picslicer_state st{};
    picslicer_defaults(st);
    st.dir_h = 1;
    st.shade = 1;
    st.photo_alfa = 200;
    st.levels = 240;
    st.keep_bg = 1;
    st.v3 = 40;
    run(state, st, "both ways, blended, shade 16, levels, kept");
}

void picslicer_frame_mesh(benchmark::State &state)
{
    picslicer_state st{};
    picslicer_defaults(st);
    st.overlay = 1;
    run(state, st, "defaults with the luma mesh");
}

PAIRED_BENCHMARK(picslicer_frame_defaults);
PAIRED_BENCHMARK(picslicer_frame_busy);
PAIRED_BENCHMARK(picslicer_frame_mesh);

} // namespace
