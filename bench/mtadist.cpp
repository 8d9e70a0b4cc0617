// The mtadist source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): its
// defaults on a frame-sized test picture, and a 1600 x 900 picture with a busy spectrum
// (every band 0.5). The clock moves 40 ms a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"
#include "sources/mtadist/mtadist.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times mtadist renders in two set-ups that share one scene, built on the first call of
// the_scene(), which sets the global render size, clock link and picture list. Each benchmark then
// chooses the spectrum link and a fresh state, and run() renders with them into the shared frame.
constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;
float busy_spectrum[1024];

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    picture pics[2] = {};

    scene()
    {
        render_size = {W, H};
        source_links.now_ms = [] { return bench_clock; };
        img_alloc_rgba(&pics[0], W, H);
        fill_test_picture(reinterpret_cast<uint32_t *>(pics[0].pixels), W, H);
        img_alloc_rgba(&pics[1], 1600, 900);
        fill_test_picture(reinterpret_cast<uint32_t *>(pics[1].pixels), 1600, 900);
        // The order of appending matters: the spectrum benchmark picks the 1600 x 900 picture by
        // its index, pic = 1.
        for (picture &p : pics)
            source_picture_list_append(mtadist_pictures, &p);
        for (float &b : busy_spectrum)
            b = 0.5f;
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, const mtadist_state &st, const char *label)
{
    scene &s = the_scene();
    paired::run(state, [&] {
        // Stepped before each render, so no two frames see the same time; the clock is not reset
        // between benchmarks, so the later one carries on from where the earlier stopped.
        bench_clock += 40;
        mtadist_render(st, s.frame.data(), 1);
    });
    state.SetLabel(label);
}

void mtadist_frame_defaults(benchmark::State &state)
{
    the_scene();
    source_links.spectrum = nullptr;
    mtadist_state st{};
    mtadist_defaults(st);
    run(state, st, "defaults, frame-sized picture");
}

void mtadist_frame_spectrum(benchmark::State &state)
{
    the_scene();
    source_links.spectrum = [] { return busy_spectrum; };
    mtadist_state st{};
    mtadist_defaults(st);
    st.pic = 1;
    run(state, st, "1600 x 900 picture, busy spectrum");
    // The link is global and outlives this benchmark, so the busy bands are unhooked again.
    source_links.spectrum = nullptr;
}

PAIRED_BENCHMARK(mtadist_frame_defaults);
PAIRED_BENCHMARK(mtadist_frame_spectrum);

} // namespace
