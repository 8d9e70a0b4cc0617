// Blits and alpha drawing of a whole 1280 x 720 picture onto a 1280 x 720 frame, each timed
// beside a memcpy of the frame (paired.h).
#include "bench/support/paired.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/picture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times each drawing routine on one shared scene. A benchmark function gives run a lambda holding
// a single gfx call, and run passes it the scene inside paired::run. The frame is filled once and
// not restored between calls, so a routine that reads it works on what earlier calls and
// benchmarks left there.
constexpr int W = 1280, H = 720;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(W * H);
    std::vector<uint32_t> copy = std::vector<uint32_t>(W * H);
    picture colour{};
    picture grey{};
    scene()
    {
        // Set before any drawing, since none of the timed calls is given the frame's size.
        render_size = {W, H};
        img_alloc_rgba(&colour, W, H);
        img_alloc_grey(&grey, W, H);
        auto *px = reinterpret_cast<uint32_t *>(colour.pixels);
        for (int i = 0; i < W * H; ++i) {
            // The product wraps at 32 bits, and the odd multiplier gives every pixel a different
            // value. Pixel 1 gets 0x9E3779B1, whose bits 13 to 20 make its grey 187.
            uint32_t v = uint32_t(i) * 2654435761u;
            px[i] = v;
            frame[i] = v >> 7;
            grey.pixels[i] = static_cast<uint8_t>(v >> 13);
        }
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

template <typename Op>
void run(benchmark::State &state, Op &&op)
{
    // Fetched ahead of paired::run, so building the scene on first use stays out of the timing.
    scene &s = the_scene();
    paired::run(state, [&] {
        op(s);
        // Keeps the compiler from dropping pixel writes that nothing reads.
        benchmark::DoNotOptimize(s.frame.data());
    });
}

void blit(benchmark::State &st)
{
    run(st, [](scene &s) { img_blit(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0); });
}
void blit_add(benchmark::State &st)
{
    run(st, [](scene &s) { img_blit_add(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0); });
}
void blit_coltab(benchmark::State &st)
{
    run(st, [](scene &s) { img_blit_coltab(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0); });
}
void blit_keyed(benchmark::State &st)
{
    run(st, [](scene &s) { img_blit_keyed(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0, 0); });
}
void blit_grey(benchmark::State &st)
{
    run(st, [](scene &s) { img_blit_grey(s.frame.data(), 0, 0, -1, -1, &s.grey, 0, 0); });
}
void blit_grey_alpha(benchmark::State &st)
{
    run(st, [](scene &s) { img_blit_grey_alpha(s.frame.data(), 0, 0, -1, -1, &s.grey, 0, 0, 100); });
}
void draw_alpha_constant(benchmark::State &st)
{
    run(st, [](scene &s) { img_draw_alpha(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0, 0, 0, 128); });
}
void draw_alpha_own(benchmark::State &st)
{
    run(st, [](scene &s) { img_draw_alpha(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0, 1, 0, 255); });
}
// Differs from draw_alpha_own only in the last argument, 200 for 255, so comparing the two shows
// what that value costs.
void draw_alpha_own_scaled(benchmark::State &st)
{
    run(st, [](scene &s) { img_draw_alpha(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0, 1, 0, 200); });
}
void draw_alpha_tinted(benchmark::State &st)
{
    run(st, [](scene &s) { img_draw_alpha(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0, 1, 0x80FF40, 0); });
}
// Takes the same arguments as draw_alpha_own, so the two routines compare directly.
void composite_coverage(benchmark::State &st)
{
    run(st, [](scene &s) { img_composite(s.frame.data(), 0, 0, -1, -1, &s.colour, 0, 0, 1, 0, 255); });
}

PAIRED_BENCHMARK(blit);
PAIRED_BENCHMARK(blit_add);
PAIRED_BENCHMARK(blit_coltab);
PAIRED_BENCHMARK(blit_keyed);
PAIRED_BENCHMARK(blit_grey);
PAIRED_BENCHMARK(blit_grey_alpha);
PAIRED_BENCHMARK(draw_alpha_constant);
PAIRED_BENCHMARK(draw_alpha_own);
PAIRED_BENCHMARK(draw_alpha_own_scaled);
PAIRED_BENCHMARK(draw_alpha_tinted);
PAIRED_BENCHMARK(composite_coverage);

} // namespace
