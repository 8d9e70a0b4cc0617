/*
 * Checks the pix_ pixel loops in two ways. The randomised test gives each loop and its per-byte
 * counterpart in ref equal copies of the same buffers and arguments, then compares the whole
 * buffer sets, for three vector width limits and a range of frame sizes. The tests after it run
 * small cases, mostly against literal results and often through on_pixels. The reference and the
 * map builders take the frame size from the global render_size, so a test_frame of the wanted size
 * has to be alive around calls that depend on it.
 */
#include "gfx/pixelops.h"
#include "gfx/vector_lanes.h"
#include "tests/gfx/pixelops_reference.h"
#include "tests/support/bgra.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- Randomised differential test against the per-byte reference -------------------------

constexpr int guard = 24; // pixels (or bytes) after every buffer that nothing may touch

// The defaulted comparison covers each vector, so a run that writes into src, a table or the guard
// elements fails just as a wrong dst does. Copying the struct copies the contents, which gives
// each side its own memory.
struct buffers {
    std::vector<uint32_t> dst, src, third, wide;
    std::vector<uint8_t> mask, table, plane_dst, plane_src;
    std::vector<int32_t> offsets;
    bool operator==(const buffers &) const = default;
};

// One set of arguments serves all members, and each lambda reads just the fields it needs.
// random_params keeps f in 0 to 256, level and amount in 0 to 255, k in 0 to 127, extra in 0 to 16
// and n in -1 to w * h.
struct params {
    int32_t f, level, k, n, extra, amount;
    uint32_t colour, below, above;
};

// Everything is drawn from the one generator in a fixed order, so reordering these statements
// changes the data of later rounds too.
buffers random_buffers(std::mt19937 &rng, int32_t w, int32_t h)
{
    auto words = [&](size_t n) {
        std::vector<uint32_t> v(n);
        for (auto &x : v) {
            x = rng();
            if (rng() % 8 == 0) // extreme bytes are where saturation and folds bite
                x = (rng() % 2) ? 0xFFFFFFFFu : 0u;
        }
        return v;
    };
    auto bytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto &x : v)
            x = static_cast<uint8_t>(rng());
        return v;
    };
    const size_t n = size_t(w) * h;
    buffers b;
    b.dst = words(n + guard);
    b.src = words(n + guard);
    b.third = words(n + guard);
    // The pitched source needs h * (4 * w + extra) bytes, with extra at most 16. For 100 x 135
    // that is 56160 bytes, against 142752 allotted here.
    b.wide = words((n + guard) * 2 + 64 * h);
    b.mask = bytes(n + guard);
    // A mask byte indexes this table directly, so it needs all 256 entries.
    b.table = bytes(256);
    b.plane_dst = bytes(n + guard);
    b.plane_src = bytes(n + guard);
    // The largest draw is 4 * n - 4, so the four bytes read there end with the frame's last pixel.
    // For a 1 x 1 frame the modulus is 1 and the offset is 0.
    for (size_t i = 0; i < n; ++i)
        b.offsets.push_back(static_cast<int32_t>(rng() % (4 * n - 3))); // any byte offset inside src
    return b;
}

params random_params(std::mt19937 &rng, int32_t w, int32_t h)
{
    // Both ends are included: pick(126, 129) draws from four values.
    auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % uint32_t(hi - lo + 1)); };
    // Small odd and even counts, the full frame and one pixel short of it exercise the rounding to
    // pairs. On a 1 x 1 frame an entry such as 5 is too large, and the min below brings it down to
    // 1.
    const int32_t counts[] = {-1, 0, 1, 2, 3, 5, w * h, w * h - 1, pick(0, w * h)};
    params p{};
    // About a quarter of the draws are forced to 0 or 256, where a crossfade must give exactly one
    // of its inputs.
    p.f = rng() % 4 == 0 ? (rng() % 2 ? 0 : 256) : pick(0, 256);
    p.level = rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : pick(0, 255);
    // The fade formulas change form at level 127 or 128, so about a fifth of the rounds replace
    // the level with one next to that switch.
    if (rng() % 5 == 0)
        p.level = pick(126, 129);
    p.k = pick(0, 127);
    p.n = std::max(-1, std::min(counts[rng() % 9], w * h));
    p.extra = pick(0, 16);
    p.amount = pick(0, 255);
    p.colour = rng();
    p.below = rng();
    p.above = rng();
    return p;
}

// A smooth displacement map from the parameters: a byte v that climbs or falls by up to half a
// step per pixel across and down (wrapping at 256), with B = v, G = v + extra and R = v + 4
// extra, so that neighbours fetch from runs of source pixels, as picture-like maps do.
void smooth_map(std::vector<uint32_t> &map, const params &q)
{
    const int32_t w = render_size.width, h = render_size.height;
    // Slopes run from -4 to 4 eighths of a byte step per pixel. They come from k and level, which
    // the displacement itself does not use, so the direction varies from round to round.
    const int32_t across = q.k % 9 - 4, down = q.level % 9 - 4;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The sum can fall below zero. Converting it to unsigned wraps modulo 2^32, and the
            // masks below then give the value modulo 256, so -1 becomes 255.
            const auto v = static_cast<uint32_t>(int32_t(q.colour & 0xFF) + (x * across + y * down) / 8);
            map[size_t(y) * w + x] = bgra(v & 0xFF, (v + q.extra) & 0xFF, (v + 4 * q.extra) & 0xFF, q.below & 0xFF);
        }
}

// A map that moves few pixels: spots of one to three pixels every 29 (where the random
// map's bytes stay, all of them or B, G or R alone), the rest with B, G and R at 0 and byte 3
// as it was, so that runs of pixels that move nothing meet runs that move.
void sparse_map(std::vector<uint32_t> &map, const params &q)
{
    const int32_t w = render_size.width, h = render_size.height;
    // Each mask has 0xFF in byte 3, so that byte survives. In the displacement B alone moves a
    // fetch right, R alone moves it down, and G does both.
    const uint32_t kept[4] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The cycle of 29 shifts by 7 per row. With extra 0 and k 2, spots cover x = 0 to 2 in
            // row 0 and x = 22 to 24 in row 1, so they start at different columns from row to row.
            const int32_t at = (x + 7 * y + q.extra) % 29;
            uint32_t &px = map[size_t(y) * w + x];
            // (x + y) % 4 changes with each step in x, so neighbours within a spot get different
            // masks.
            px &= at < 1 + q.k % 3 ? kept[(x + y) % 4] : 0xFF000000u;
        }
}

// Both functions change the buffers they are handed and have to leave them equal in full, inputs
// included. name goes into the failure message.
struct member {
    const char *name;
    std::function<void(buffers &, const params &)> fast, slow;
};

// Each entry pairs a pix_ call with its reference. Mind the argument order: pix_remap and
// pix_deinterlace_even take the source first, while the other two-buffer calls take the
// destination first. Entries draw from one generator in turn, so a new one shifts the random data
// of those after it.
std::vector<member> members()
{
    using b = buffers;
    using p = params;
    return {
        {"crossfade", [](b &x, const p &q) { pix_crossfade(x.dst.data(), x.src.data(), q.f, q.n); },
         [](b &x, const p &q) { ref::crossfade(x.dst.data(), x.src.data(), q.f, q.n); }},
        {"crossfade_pitch", [](b &x, const p &q) { pix_crossfade_pitch(x.dst.data(), x.wide.data(), q.f, q.extra); },
         [](b &x, const p &q) { ref::crossfade_pitch(x.dst.data(), x.wide.data(), q.f, q.extra); }},
        {"crossfade_mask",
         [](b &x, const p &) { pix_crossfade_mask(x.dst.data(), x.src.data(), x.mask.data(), x.table.data()); },
         [](b &x, const p &) { ref::crossfade_mask(x.dst.data(), x.src.data(), x.mask.data(), x.table.data()); }},
        {"add_fold_fade", [](b &x, const p &q) { pix_add_fold_fade(x.dst.data(), x.src.data(), q.level, q.n); },
         [](b &x, const p &q) { ref::add_fold_fade(x.dst.data(), x.src.data(), q.level, q.n); }},
        {"sub_fold_fade", [](b &x, const p &q) { pix_sub_fold_fade(x.dst.data(), x.src.data(), q.level); },
         [](b &x, const p &q) { ref::sub_fold_fade(x.dst.data(), x.src.data(), q.level); }},
        {"add_sat_fade", [](b &x, const p &q) { pix_add_sat_fade(x.dst.data(), x.src.data(), q.level, q.n); },
         [](b &x, const p &q) { ref::add_sat_fade(x.dst.data(), x.src.data(), q.level, q.n); }},
        {"add_sat", [](b &x, const p &) { pix_add_sat(x.dst.data(), x.src.data()); },
         [](b &x, const p &) { ref::each2(x.dst.data(), x.src.data(), ref::pixels(), [](int32_t d, int32_t s, int) { return std::min(255, d + s); }); }},
        {"sub_sat", [](b &x, const p &) { pix_sub_sat(x.dst.data(), x.src.data()); },
         [](b &x, const p &) { ref::each2(x.dst.data(), x.src.data(), ref::pixels(), [](int32_t d, int32_t s, int) { return std::max(0, d - s); }); }},
        {"sub_sat_into", [](b &x, const p &) { pix_sub_sat_into(x.dst.data(), x.src.data(), x.third.data()); },
         [](b &x, const p &) {
             // dst is output only here: src is subtracted from the third buffer.
             for (int64_t i = 0; i < ref::pixels(); ++i)
                 x.dst[i] = ref::bytes([&](int k) { return std::max(0, ref::byte_of(x.third[i], k) - ref::byte_of(x.src[i], k)); });
         }},
        {"add_colour_sat", [](b &x, const p &q) { pix_add_colour_sat(x.dst.data(), q.colour, q.n); },
         [](b &x, const p &q) {
             // This member counts as the crossfade does, in full pairs, with -1 for the whole
             // frame.
             for (int64_t i = 0; i < ref::pairs(q.n); ++i)
                 x.dst[i] = ref::bytes([&](int k) { return std::min(255, ref::byte_of(x.dst[i], k) + ref::byte_of(q.colour, k)); });
         }},
        {"multiply_fade", [](b &x, const p &q) { pix_multiply_fade(x.dst.data(), x.src.data(), q.level); },
         [](b &x, const p &q) { ref::multiply_fade(x.dst.data(), x.src.data(), q.level); }},
        {"mul", [](b &x, const p &) { pix_mul(x.dst.data(), x.src.data()); },
         [](b &x, const p &) { ref::each2(x.dst.data(), x.src.data(), ref::pixels(), [](int32_t d, int32_t s, int) { return d * s / 256; }); }},
        {"mul_colour", [](b &x, const p &q) { pix_mul_colour(x.dst.data(), q.colour); },
         [](b &x, const p &q) { ref::each1(x.dst.data(), [&](int32_t v, uint32_t, int k) { return v * ref::byte_of(q.colour, k) / 256; }); }},
        {"scale_frame", [](b &x, const p &q) { pix_scale_frame(x.dst.data(), x.src.data(), q.f); },
         [](b &x, const p &q) { ref::each2(x.dst.data(), x.src.data(), ref::pixels(), [&](int32_t, int32_t s, int) { return s * q.f / 256; }); }},
        {"scale_bytes", [](b &x, const p &q) { pix_scale_bytes(x.plane_dst.data(), x.plane_src.data(), q.f); },
         [](b &x, const p &q) {
             // The product is an int of at most 255 * 256 = 65280 and is never negative, so plain
             // division floors it. At f = 256 the plane is copied.
             for (int64_t i = 0; i < ref::pixels(); ++i)
                 x.plane_dst[i] = static_cast<uint8_t>(x.plane_src[i] * q.f / 256);
         }},
        {"invert_fade", [](b &x, const p &q) { pix_invert_fade(x.dst.data(), q.f); },
         [](b &x, const p &q) { ref::each1(x.dst.data(), [&](int32_t v, uint32_t, int) { return v + ref::floor_div((255 - 2 * v) * q.f, 256); }); }},
        {"saturation", [](b &x, const p &q) { pix_saturation(x.dst.data(), q.k); },
         [](b &x, const p &q) { ref::saturation(x.dst.data(), q.k); }},
        {"grey", [](b &x, const p &) { pix_grey(x.dst.data()); },
         [](b &x, const p &) { ref::each1(x.dst.data(), [](int32_t, uint32_t px, int) { return ref::luma(px); }); }},
        {"luma_to_alpha", [](b &x, const p &) { pix_luma_to_alpha(x.dst.data()); },
         [](b &x, const p &) { ref::each1(x.dst.data(), [](int32_t v, uint32_t px, int k) { return k == 3 ? ref::luma(px) : v; }); }},
        {"luma_plane", [](b &x, const p &) { pix_luma_plane(x.plane_dst.data(), x.src.data()); },
         [](b &x, const p &) {
             // luma is at most 253, so the cast to a byte loses nothing.
             for (int64_t i = 0; i < ref::pixels(); ++i)
                 x.plane_dst[i] = static_cast<uint8_t>(ref::luma(x.src[i]));
         }},
        {"threshold_two_colour", [](b &x, const p &q) { pix_threshold_two_colour(x.dst.data(), q.level, q.below, q.above); },
         [](b &x, const p &q) { ref::threshold_two_colour(x.dst.data(), q.level, q.below, q.above); }},
        {"threshold_channels", [](b &x, const p &q) { pix_threshold_channels(x.dst.data(), q.level, q.below, q.above); },
         [](b &x, const p &q) { ref::threshold_channels(x.dst.data(), q.level, q.below, q.above); }},
        {"remap", [](b &x, const p &) { pix_remap(x.src.data(), x.dst.data(), x.offsets.data()); },
         [](b &x, const p &) {
             // Offsets count bytes and need not be multiples of four, hence the memcpy.
             for (int64_t i = 0; i < ref::pixels(); ++i)
                 std::memcpy(&x.dst[i], reinterpret_cast<const uint8_t *>(x.src.data()) + x.offsets[i], 4);
         }},
        {"displace_luma", [](b &x, const p &q) { pix_displace_luma(x.dst.data(), x.src.data(), x.third.data(), q.amount); },
         [](b &x, const p &q) { ref::displace_luma(x.dst.data(), x.src.data(), x.third.data(), q.amount); }},
        {"displace_luma_smooth",
         [](b &x, const p &q) {
             // Each side builds the map in its own third buffer from the same arguments. If only
             // one side did, the comparison would fail on third itself.
             smooth_map(x.third, q);
             pix_displace_luma(x.dst.data(), x.src.data(), x.third.data(), q.amount);
         },
         [](b &x, const p &q) {
             smooth_map(x.third, q);
             ref::displace_luma(x.dst.data(), x.src.data(), x.third.data(), q.amount);
         }},
        {"displace_luma_sparse",
         [](b &x, const p &q) {
             // sparse_map masks the random map in place, so it relies on both copies of third
             // starting out equal.
             sparse_map(x.third, q);
             pix_displace_luma(x.dst.data(), x.src.data(), x.third.data(), q.amount);
         },
         [](b &x, const p &q) {
             sparse_map(x.third, q);
             ref::displace_luma(x.dst.data(), x.src.data(), x.third.data(), q.amount);
         }},
        {"deinterlace_even", [](b &x, const p &) { pix_deinterlace_even(x.src.data(), x.dst.data(), render_size.width, render_size.height); },
         [](b &x, const p &) { ref::deinterlace(x.dst.data(), x.src.data(), render_size.width, render_size.height, 0); }},
        {"deinterlace_odd_in_place", [](b &x, const p &) { pix_deinterlace_odd(x.dst.data(), x.dst.data(), render_size.width, render_size.height); },
         [](b &x, const p &) { ref::deinterlace(x.dst.data(), x.dst.data(), render_size.width, render_size.height, 1); }},
    };
}

TEST(PixelOps, MatchThePerByteReferenceAtAnyWidth)
{
    // With a fixed seed mt19937 gives the same sequence in each run, so a failure comes back with
    // the same data as long as the order of draws is unchanged.
    std::mt19937 rng(20261212);
    // The smallest frames hold fewer pixels than one vector, and odd sizes leave remainders. At
    // 150 wide or 135 high, a shift of up to 127 can land inside the frame for some pixels and be
    // held at the edge for others.
    const int32_t sizes[][2] = {{1, 1},  {2, 1},  {3, 3},  {5, 2},   {7, 4},   {8, 2},   {9, 5},
                                {13, 6}, {16, 4}, {33, 3}, {64, 7}, {150, 9}, {31, 40}, {100, 135}};
    // Every body that the processor has, the widest first, then the narrower ones.
    const std::pair<vector_lanes::lanes, const char *> widths[] = {
        {vector_lanes::lanes::avx512, "avx512"}, {vector_lanes::lanes::avx2, "avx2"}, {vector_lanes::lanes::sse2, "sse2"}};
    // ASSERT_TRUE returns from the test at the first mismatch. A destructor runs on that path too,
    // so later tests do not inherit the narrower limit.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    for (const auto &[most, lanes_name] : widths) {
        vector_lanes::set_widest_lanes(most);
        for (const auto &m : members())
            for (const auto &sz : sizes)
                for (int round = 0; round < 12; ++round) {
                    // Declared first in the round, so that render_size matches the buffers before
                    // either side runs.
                    test_frame size_guard(sz[0], sz[1]);
                    buffers fast = random_buffers(rng, sz[0], sz[1]);
                    // Copied before either side runs, so both start from identical contents, guard
                    // elements included.
                    buffers slow = fast;
                    const params q = random_params(rng, sz[0], sz[1]);
                    m.fast(fast, q);
                    m.slow(slow, q);
                    ASSERT_TRUE(fast == slow) << m.name << " (" << lanes_name << ") at " << sz[0] << "x" << sz[1]
                                              << " f " << q.f << " level " << q.level << " k " << q.k << " n " << q.n
                                              << " extra " << q.extra;
                }
    }
}

// ---- The stated examples ---------------------------------------------------------------

// Runs a two-frame member on one pixel pair (a 2 x 1 frame, both pixels alike) and returns
// the destination pixel.
uint32_t on_pixels(uint32_t d, uint32_t s, const std::function<void(uint32_t *, uint32_t *)> &op)
{
    test_frame size_guard(2, 1);
    // Two pixels make one full pair, so a count of 2 is not rounded down to nothing.
    uint32_t dst[2] = {d, d}, src[2] = {s, s};
    op(dst, src);
    return dst[0];
}

// v has to fit in a byte: 100 gives 0x64646464, while a value above 255 would carry into the next
// byte.
uint32_t all4(uint32_t v)
{
    return v * 0x01010101u;
}

TEST(PixelOps, CrossfadeFloorsBothWays)
{
    // The weights are both ends, their neighbours, the half and the step below it. s goes up by 3
    // and still reaches 255.
    for (int32_t f : {0, 1, 127, 128, 255, 256})
        for (uint32_t d = 0; d < 256; ++d)
            for (uint32_t s = 0; s < 256; s += 3) {
                uint32_t got = on_pixels(all4(d), all4(s), [&](uint32_t *a, uint32_t *b) { pix_crossfade(a, b, f, 2); });
                ASSERT_EQ(got, all4(static_cast<uint32_t>(ref::fade(int32_t(d), int32_t(s), f)))) << d << " " << s << " " << f;
            }
    // These results are literals and do not rest on ref::fade. At half weight, going from 11 to 0
    // adds floor(-5.5) = -6 and gives 5, and going from 0 to 11 adds floor(5.5) = 5, so both
    // directions round down.
    struct fade_case {
        uint32_t d, s;
        int32_t f;
        uint32_t expected;
    } cases[] = {{10, 0, 128, 5}, {0, 10, 128, 5}, {11, 0, 128, 5}, {0, 11, 128, 5}, {77, 200, 0, 77}, {77, 200, 256, 200}};
    for (const auto &c : cases)
        EXPECT_EQ(on_pixels(all4(c.d), all4(c.s), [&](uint32_t *a, uint32_t *b) { pix_crossfade(a, b, c.f, -1); }),
                  all4(c.expected));
}

TEST(PixelOps, CountsHandlePairsAndTheWholeFrame)
{
    test_frame fr(3, 3, all4(100));
    std::vector<uint32_t> src(9, all4(0));
    // Weight 256 replaces a pixel with the source's 0, so touched pixels stand out. The count 5
    // rounds down to 4 and leaves pixels 4 to 8 at 100.
    pix_crossfade(fr.data(), src.data(), 256, 5);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fr.px[i], i < 4 ? 0u : all4(100)) << i;
    pix_crossfade(fr.data(), src.data(), 256, -1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fr.px[i], 0u) << "odd-sized frame handled in full, pixel " << i;
    EXPECT_EQ(fr.px[9], all4(100)) << "the spare row is not part of the frame";
    pix_add_fold_fade(fr.data(), src.data(), 0, 0);
    // A count of 1 holds no full pair. Had a step been taken, px[0] would be 0x01010101.
    pix_add_colour_sat(fr.data(), 0x01010101, 1);
    EXPECT_EQ(fr.px[0], 0u) << "counts below one step change nothing";
}

TEST(PixelOps, StatedByteResults)
{
    using op = std::function<void(uint32_t *, uint32_t *)>;
    // Expected pixels are literals. For example, add sat at 127 with 10 and 100 gives 10 +
    // floor(12700 / 128) = 109. Saturation 127 on pure red starts from luma 75: the red byte goes
    // to 75 + 357 = 432 and clamps to 255, while blue goes to -74 and clamps to 0.
    struct byte_case {
        const char *name;
        uint32_t d, s;
        op run;
        uint32_t expected;
    } cases[] = {
        {"add fold 127 folds 300", all4(200), all4(100), [](uint32_t *a, uint32_t *b) { pix_add_fold_fade(a, b, 127, -1); }, all4(211)},
        {"add fold 255 copies", all4(200), all4(100), [](uint32_t *a, uint32_t *b) { pix_add_fold_fade(a, b, 255, -1); }, all4(100)},
        {"add fold 0 keeps", all4(200), all4(100), [](uint32_t *a, uint32_t *b) { pix_add_fold_fade(a, b, 0, -1); }, all4(200)},
        {"sub fold 127 folds -40", all4(10), all4(50), [](uint32_t *a, uint32_t *b) { pix_sub_fold_fade(a, b, 127); }, all4(39)},
        {"sub fold 255 gives s - 1", all4(10), all4(50), [](uint32_t *a, uint32_t *b) { pix_sub_fold_fade(a, b, 255); }, all4(49)},
        {"add sat 127", all4(200), all4(100), [](uint32_t *a, uint32_t *b) { pix_add_sat_fade(a, b, 127, -1); }, all4(255)},
        {"add sat 128", all4(100), all4(200), [](uint32_t *a, uint32_t *b) { pix_add_sat_fade(a, b, 128, -1); }, all4(255)},
        {"add sat 127 below the top", all4(10), all4(100), [](uint32_t *a, uint32_t *b) { pix_add_sat_fade(a, b, 127, -1); }, all4(109)},
        {"multiply 128", all4(255), all4(255), [](uint32_t *a, uint32_t *b) { pix_multiply_fade(a, b, 128); }, all4(254)},
        {"multiply 0 keeps", all4(90), all4(17), [](uint32_t *a, uint32_t *b) { pix_multiply_fade(a, b, 0); }, all4(90)},
        {"multiply 255 short of the source", all4(0), all4(200), [](uint32_t *a, uint32_t *b) { pix_multiply_fade(a, b, 255); }, all4(198)},
        {"add sat", bgra(200, 1, 0, 255), bgra(100, 2, 0, 1), [](uint32_t *a, uint32_t *b) { pix_add_sat(a, b); }, bgra(255, 3, 0, 255)},
        {"sub sat", bgra(200, 1, 0, 255), bgra(100, 2, 0, 1), [](uint32_t *a, uint32_t *b) { pix_sub_sat(a, b); }, bgra(100, 0, 0, 254)},
        {"mul", all4(255), bgra(255, 128, 1, 0), [](uint32_t *a, uint32_t *b) { pix_mul(a, b); }, bgra(254, 127, 0, 0)},
        {"scale 256 copies", 0, bgra(1, 2, 3, 4), [](uint32_t *a, uint32_t *b) { pix_scale_frame(a, b, 256); }, bgra(1, 2, 3, 4)},
        {"scale 128", 0, bgra(255, 3, 2, 1), [](uint32_t *a, uint32_t *b) { pix_scale_frame(a, b, 128); }, bgra(127, 1, 1, 0)},
        {"invert fade 256", bgra(0, 55, 255, 100), 0, [](uint32_t *a, uint32_t *) { pix_invert_fade(a, 256); }, bgra(255, 200, 0, 155)},
        {"invert fade 0", bgra(0, 55, 255, 100), 0, [](uint32_t *a, uint32_t *) { pix_invert_fade(a, 0); }, bgra(0, 55, 255, 100)},
        {"grey of red", bgra(0, 0, 255, 255), 0, [](uint32_t *a, uint32_t *) { pix_grey(a); }, all4(75)},
        {"luma to alpha of red", bgra(0, 0, 255, 255), 0, [](uint32_t *a, uint32_t *) { pix_luma_to_alpha(a); }, bgra(0, 0, 255, 75)},
        {"luma of white is 253", all4(255), 0, [](uint32_t *a, uint32_t *) { pix_grey(a); }, all4(253)},
        {"saturation 64 keeps", bgra(10, 200, 30, 77), 0, [](uint32_t *a, uint32_t *) { pix_saturation(a, 64); }, bgra(10, 200, 30, 77)},
        {"saturation 0 greys", bgra(0, 0, 255, 9), 0, [](uint32_t *a, uint32_t *) { pix_saturation(a, 0); }, all4(75)},
        {"saturation 127 clamps", bgra(0, 0, 255, 255), 0, [](uint32_t *a, uint32_t *) { pix_saturation(a, 127); }, bgra(0, 0, 255, 255)},
    };
    // Cases for members that work on one frame ignore the second pointer, so their s is 0.
    for (const auto &c : cases)
        EXPECT_EQ(on_pixels(c.d, c.s, c.run), c.expected) << c.name;
}

TEST(PixelOps, ThresholdsPickWholePixelsOrBytes)
{
    // All eight bytes differ, so each byte of a result shows which colour it came from.
    const uint32_t below = 0x11223344, above = 0xAABBCCDD;
    // At level 0 the two-colour form needs a key above 764, so white's 765 passes and 764 does
    // not. In the channel form, level 128 passes bytes above 127: G = 128 and R = 200 take above,
    // while B = 127 and byte 3 = 0 take below.
    struct threshold_case {
        const char *name;
        uint32_t pixel;
        int32_t level;
        bool two_colour;
        uint32_t expected;
    } cases[] = {
        {"level 0: white only", all4(255), 0, true, above},
        {"level 0: nearly white", bgra(255, 255, 254, 255), 0, true, below},
        {"level 255: key sum 1", bgra(0, 1, 0, 0), 255, true, above},
        {"level 255: black", bgra(0, 0, 0, 255), 255, true, below},
        {"alpha does not count", bgra(0, 0, 0, 255), 200, true, below},
        {"channels level 0", all4(255), 0, false, below},
        {"channels level 255", bgra(0, 1, 0, 200), 255, false, (below & 0x00FF00FF) | (above & 0xFF00FF00)},
        {"channels level 128", bgra(127, 128, 200, 0), 128, false, (below & 0xFF0000FF) | (above & 0x00FFFF00)},
        {"level taken as a byte", all4(255), 256, true, above},
    };
    for (const auto &c : cases) {
        uint32_t got = on_pixels(c.pixel, 0, [&](uint32_t *a, uint32_t *) {
            if (c.two_colour)
                pix_threshold_two_colour(a, c.level, below, above);
            else
                pix_threshold_channels(a, c.level, below, above);
        });
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(PixelOps, LumaPlaneCoversTheTailOfOddWidths)
{
    test_frame fr(11, 3, bgra(0, 0, 255, 0));
    // The frame has 33 pixels, one more than a multiple of 32, and this is the last. White gives
    // 253 against 75 elsewhere, so a skipped tail shows.
    fr.at(10, 2) = all4(255);
    // The four bytes past the frame hold 9, so a store that runs on into plane[33] is noticed.
    std::vector<uint8_t> plane(33 + 4, 9);
    pix_luma_plane(plane.data(), fr.data());
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(plane[i], 75) << i;
    EXPECT_EQ(plane[32], 253);
    EXPECT_EQ(plane[33], 9);
}

TEST(PixelOps, DisplacementFetchesDownRightHeldAtTheEdges)
{
    // Both sides exceed the largest shift of 127, so some fetches land inside the frame and others
    // are held at its edge.
    const int32_t W = 200, H = 140;
    test_frame dst(W, H);
    std::vector<uint32_t> src(W * H), white(W * H, 0xFFFFFFFF);
    // Each source pixel holds its own index, so a fetched value tells exactly where it was read.
    for (int32_t i = 0; i < W * H; ++i)
        src[i] = static_cast<uint32_t>(i);
    auto source_at = [&](int32_t x, int32_t y) { return static_cast<uint32_t>(y * W + x); };
    // In a white map both byte sums are 510. 510 * 128 = 65280 gives 65280 / 512 = 127, but 510 *
    // 255 = 130050 wraps to 64514 and gives 126, so the largest amount is not the largest shift.
    struct displace_case {
        int32_t amount, offset;
    } cases[] = {{0, 0}, {128, 127}, {255, 126}, {64, 63}};
    for (const auto &c : cases) {
        pix_displace_luma(dst.data(), src.data(), white.data(), c.amount);
        // The right column and the bottom row are each held on one axis while the other moves.
        // (150, 100) is held on both for each amount but 0.
        for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {W - 1, 0}, {0, H - 1}, {150, 100}})
            EXPECT_EQ(dst.at(x, y), source_at(std::min(x + c.offset, W - 1), std::min(y + c.offset, H - 1)))
                << "amount " << c.amount << " at " << x << "," << y;
    }
}

TEST(PixelOps, RemapCopiesFromByteOffsets)
{
    test_frame fr(3, 1);
    const uint32_t src[3] = {0x04030201, 0x08070605, 0x0C0B0A09};
    // These are byte offsets, not pixel indexes. Offset 1 takes bytes 02, 03 and 04 of the first
    // pixel and 05 of the second, which reads as 0x05040302 in little-endian order.
    const int32_t table[3] = {8, 0, 1};
    pix_remap(src, fr.data(), table);
    EXPECT_EQ(fr.at(0, 0), 0x0C0B0A09u);
    EXPECT_EQ(fr.at(1, 0), 0x04030201u);
    EXPECT_EQ(fr.at(2, 0), 0x05040302u);
}

TEST(PixelOps, DeinterlaceWritesOnlyThePairedRows)
{
    const int32_t W = 3, H = 6;
    std::vector<uint32_t> src(W * H), dst(W * H, 0xEEEEEEEE);
    // Rows hold 10 * y + 1, which is odd, so flooring each half shows: rows 0 and 2 give 0 + 10 =
    // 10, where halving their sum would give 11.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            src[y * W + x] = all4(static_cast<uint32_t>(10 * y + 1));
    pix_deinterlace_even(src.data(), dst.data(), W, H);
    // Rows 0, 2, 4 copied; 1 and 3 are halves floored before adding; row 5 left.
    const uint32_t rows[H] = {all4(1), all4(0 + 10), all4(21), all4(10 + 20), all4(41), 0xEEEEEEEE};
    for (int32_t y = 0; y < H; ++y)
        EXPECT_EQ(dst[y * W + 1], rows[y]) << "row " << y;

    // One buffer serves as source and destination. Rows 1, 3 and 5 keep their values and only rows
    // 2 and 4 are replaced, so each blend still uses original rows; row 0 lies before the first
    // pair and stays.
    std::vector<uint32_t> odd(src);
    pix_deinterlace_odd(odd.data(), odd.data(), W, H);
    const uint32_t odd_rows[H] = {all4(1), all4(11), all4(5 + 15), all4(31), all4(15 + 25), all4(51)};
    for (int32_t y = 0; y < H; ++y)
        EXPECT_EQ(odd[y * W + 2], odd_rows[y]) << "row " << y;
}

} // namespace
