// Times every full-frame pixel loop on a 1280 x 720 frame beside a memcpy of that frame
// (paired.h). Goal: loops reading one frame within 2x the copy, loops reading two frames
// within 3x; each benchmark's label says which.
#include "bench/support/paired.h"
#include "gfx/picture.h"
#include "gfx/pixelops.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// main copies W and H into render_size before any loop runs, so the size the pixel loops are told
// and the buffers sized from N, 921600 pixels, stay in step. Change the size here only.
constexpr int32_t W = 1280, H = 720, N = W * H;

// One set of buffers serves every op. Nothing refills them between ops, so whatever one loop
// writes is what the next one reads, and a filtered run starts from different contents than a full
// one.
struct frames {
    std::vector<uint32_t> a, b, c, wide;
    std::vector<uint8_t> plane_a, plane_b, table;
    std::vector<int32_t> offsets;

    // The rows of wide are 64 pixels longer than a frame row: 64 pixels of 4 bytes are the 256
    // handed to pix_crossfade_pitch, so the two numbers must change together.
    frames() : a(N), b(N), c(N), wide(size_t(W + 64) * H), plane_a(N), plane_b(N), table(256), offsets(N)
    {
        // The fixed seed gives the same bytes on every run, which keeps timings comparable.
        std::mt19937 rng(7);
        // c is overwritten below, but dropping it from this list would shift the generator and
        // change wide, the planes and the table.
        for (auto *v : {&a, &b, &c, &wide})
            for (auto &x : *v)
                x = rng();
        for (auto *v : {&plane_a, &plane_b, &table})
            for (auto &x : *v)
                x = static_cast<uint8_t>(rng());
        // The displacement frame is a picture-like smooth field (random bytes would measure
        // cache misses of fetches scattered over 127 rows instead of the loop).
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                // The mask wraps the sum at 256, and the multiply copies it into the three low
                // bytes, leaving the top byte 0: x = 40, y = 30 gives 10 + 10 = 20, stored as
                // 0x141414.
                uint32_t v = static_cast<uint32_t>((x / 4 + y / 3) & 0xFF);
                c[size_t(y) * W + x] = v * 0x010101u;
            }
        // A gentle ripple, as the displacement maps that use the remap look.
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                // The remainders wrap the ripple at the right and bottom edges, so no offset
                // leaves the frame: x = 1279, y = 6 reads column 5.
                int32_t sx = (x + (y % 7)) % W, sy = (y + (x % 5)) % H;
                // Offsets count bytes, hence the 4: x = 10, y = 8 reads column 11 of row 8, 4 * (8
                // * 1280 + 11) = 41004.
                offsets[size_t(y) * W + x] = 4 * (sy * W + sx);
            }
    }
};

frames &data()
{
    static frames f;
    return f;
}

struct op {
    const char *name;
    int inputs; // frames read besides the one written in place
    std::function<void(frames &)> run;
};

const std::vector<op> &ops()
{
    // Static because the registered benchmarks keep pointers to these elements until they run.
    static const std::vector<op> list = {
        {"pix_crossfade", 2, [](frames &f) { pix_crossfade(f.a.data(), f.b.data(), 100, -1); }},
        {"pix_crossfade_pitch", 2, [](frames &f) { pix_crossfade_pitch(f.a.data(), f.wide.data(), 100, 256); }},
        {"pix_crossfade_mask", 2, [](frames &f) { pix_crossfade_mask(f.a.data(), f.b.data(), f.plane_a.data(), f.table.data()); }},
        {"pix_add_fold_fade", 2, [](frames &f) { pix_add_fold_fade(f.a.data(), f.b.data(), 100, -1); }},
        {"pix_sub_fold_fade", 2, [](frames &f) { pix_sub_fold_fade(f.a.data(), f.b.data(), 100); }},
        {"pix_add_sat_fade", 2, [](frames &f) { pix_add_sat_fade(f.a.data(), f.b.data(), 100, -1); }},
        {"pix_add_sat", 2, [](frames &f) { pix_add_sat(f.a.data(), f.b.data()); }},
        {"pix_sub_sat", 2, [](frames &f) { pix_sub_sat(f.a.data(), f.b.data()); }},
        {"pix_sub_sat_into", 2, [](frames &f) { pix_sub_sat_into(f.a.data(), f.b.data(), f.c.data()); }},
        {"pix_multiply_fade", 2, [](frames &f) { pix_multiply_fade(f.a.data(), f.b.data(), 100); }},
        {"pix_mul", 2, [](frames &f) { pix_mul(f.a.data(), f.b.data()); }},
        {"pix_remap", 2, [](frames &f) { pix_remap(f.b.data(), f.a.data(), f.offsets.data()); }},
        {"pix_displace_luma", 2, [](frames &f) { pix_displace_luma(f.a.data(), f.b.data(), f.c.data(), 60); }},
        {"pix_add_colour_sat", 1, [](frames &f) { pix_add_colour_sat(f.a.data(), 0x00102030, -1); }},
        {"pix_mul_colour", 1, [](frames &f) { pix_mul_colour(f.a.data(), 0xFFC08040); }},
        {"pix_scale_frame", 1, [](frames &f) { pix_scale_frame(f.a.data(), f.b.data(), 200); }},
        {"pix_scale_bytes", 1, [](frames &f) { pix_scale_bytes(f.plane_a.data(), f.plane_b.data(), 200); }},
        {"pix_invert_fade", 1, [](frames &f) { pix_invert_fade(f.a.data(), 100); }},
        {"pix_saturation", 1, [](frames &f) { pix_saturation(f.a.data(), 90); }},
        {"pix_grey", 1, [](frames &f) { pix_grey(f.a.data()); }},
        {"pix_luma_to_alpha", 1, [](frames &f) { pix_luma_to_alpha(f.a.data()); }},
        {"pix_luma_plane", 1, [](frames &f) { pix_luma_plane(f.plane_a.data(), f.b.data()); }},
        {"pix_threshold_two_colour", 1, [](frames &f) { pix_threshold_two_colour(f.a.data(), 128, 0, 0xFFFFFFFF); }},
        {"pix_threshold_channels", 1, [](frames &f) { pix_threshold_channels(f.a.data(), 128, 0, 0xFFFFFFFF); }},
        {"pix_deinterlace_even", 1, [](frames &f) { pix_deinterlace_even(f.b.data(), f.a.data(), W, H); }},
        {"pix_deinterlace_odd", 1, [](frames &f) { pix_deinterlace_odd(f.b.data(), f.a.data(), W, H); }},
    };
    return list;
}

void run_op(benchmark::State &state, const op *o)
{
    frames &f = data();
    paired::run(state, [&] {
        o->run(f);
        benchmark::DoNotOptimize(f.a.data());
        benchmark::DoNotOptimize(f.plane_a.data());
    });
    // The goal is only text in the label; nothing here compares it with the measured ratio.
    state.SetLabel(o->inputs == 1 ? "goal 2x memcpy" : "goal 3x memcpy");
}

} // namespace

int main(int argc, char **argv)
{
    render_size = {W, H};
    // Fills the buffers now, so that the first benchmark doesn't pay for it.
    data();
    // o has to be a reference: the address of a loop copy would dangle by the time run_op uses it.
    for (const auto &o : ops())
        benchmark::RegisterBenchmark(o.name, run_op, &o)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
