// The blend replay's pixels whose runs from 0 and 255 do not meet within their last 20
// drawings, against drawing each stamp and fill in turn.
#include "gfx/blend_replay.h"
#include "gfx/blend_replay_shares.h"
#include "gfx/blend_replay_tile.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/gfx/blend_replay_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class BlendReplayOpen : public ::testing::Test {
protected:
    void SetUp() override { coltab_fill_default(); }
    void TearDown() override { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
};

// Stamps of grey 127 at alpha 128 have two fixed points, 126 and 127: after a run of them a
// pixel's runs from 0 and 255 stay apart, and its end value tells whether the byte before the
// run was below 127. Before such a run, stamps from a picture of random bytes over the whole
// frame (of no whole number of tiles) lead each pixel to a byte of its own, from the frame's
// random bytes or from a fill further back. Where the grey run covers a patch of 16 pixels of
// one tile, those are open after their last 20 drawings and meet only through the random
// stamps or the fill, within 28 drawings or within 64, or start from the frame where they
// have fewer than 28. Where it covers the whole frame, each tile keeps too many pixels open
// to try them one by one, and is drawn from the frame's bytes through all its drawings.
TEST_F(BlendReplayOpen, PixelsOpenAfterTheirLast20DrawingsGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 70, H = 40;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 7);
    // Random bytes in the left half, grey in the right.
    const replay_picture pic(2 * W, 2 * H, [](int32_t x, int32_t y) {
        return x < W ? mix_bits(static_cast<uint32_t>(x * 131 + y * 7919)) & 0xFFFFFF : 0x7F7F7Fu;
    });
    struct layers {
        const char *what;
        bool fill; // first, over the whole frame
        int random, grey;
        bool patch; // the grey stamps over 4 x 4 pixels of the second tile, else over the frame
    };
    const layers cases[] = {{"the fill 31 drawings back", true, 6, 24, true},
                            {"random stamps 28 drawings back", false, 16, 12, true},
                            {"fewer than 28 drawings", false, 4, 20, true},
                            {"random stamps 90 drawings back", false, 60, 30, true},
                            {"every pixel open after the fill 31 drawings back", true, 6, 24, false},
                            {"every pixel open after random stamps 28 drawings back", false, 16, 12, false}};
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const layers &l : cases) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, 128, start);
        if (l.fill)
            c.fill(0, 0, W - 1, H - 1, 0x3050A0);
        uint32_t seed = 5;
        auto next = [&](uint32_t n) { return static_cast<int32_t>((seed = mix_bits(seed + 1)) % n); };
        for (int i = 0; i < l.random; ++i)
            c.stamp(0, 0, W, H, next(W / 2), next(H));
        for (int i = 0; i < l.grey; ++i) {
            if (l.patch)
                c.stamp(40, 10, 4, 4, W, next(H));
            else
                c.stamp(0, 0, W, H, W, next(H));
        }
        c.check(l.what);
    }
}

// The one-by-one tries on their own, over one tile under 40 stamps from random places: the
// open pixels among the tile's 1024 are looked for eight at a time, so each layout puts them
// where a group could be passed over (a group's first and last pixel, a group alone after
// empty ones, the tile's last pixel, a whole group, groups apart). Every open pixel must take
// the bytes of drawing each stamp in turn and close; every other pixel stays as it was.
TEST_F(BlendReplayOpen, EachOpenPixelOfATileIsTriedWhereverItLies)
{
    constexpr int32_t W = replay_tile, H = replay_tile;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 23);
    const replay_picture pic(64, 48, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 37 + y * 4001)) & 0xFFFFFF; });
    replay_case c(W, H, &pic.pic, 128, start);
    for (int k = 0; k < 40; ++k)
        c.stamp(0, 0, W, H, k * 7 % 32, k * 5 % 16);
    std::vector<int32_t> entries(c.r.ops.size());
    for (size_t e = 0; e < entries.size(); ++e)
        entries[e] = static_cast<int32_t>(e);
    const uint32_t row = (128u * 255u) >> 9;
    big_page_vector<uint32_t> shares_kept;
    const auto *shares = reinterpret_cast<const uint8_t *>(
        blend_replay_shares(reinterpret_cast<const uint32_t *>(pic.pic.pixels),
                            static_cast<size_t>(pic.pic.width) * pic.pic.height, row, shares_kept));
    struct layout {
        const char *what;
        std::vector<int32_t> open;
    };
    const layout cases[] = {{"a group's first and last pixel", {0, 7}},
                            {"one pixel after empty groups", {8 * 37 + 3}},
                            {"the tile's last pixel", {W * H - 1}},
                            {"a whole group", {16, 17, 18, 19, 20, 21, 22, 23}},
                            {"groups apart", {9, 100, 515, 1016}},
                            {"none", {}}};
    for (const layout &l : cases) {
        auto w = std::make_unique<replay_tile_work>();
        std::copy(start.begin(), start.end(), w->start);
        std::fill(std::begin(w->open), std::end(w->open), uint8_t{0});
        for (const int32_t i : l.open)
            w->open[i] = 0xFF;
        replay_resolve_open(c.r, false, builtin_blend_multiplier(127 - row), shares, 4, entries.data(),
                            static_cast<int32_t>(entries.size()), 0, 0, *w);
        std::vector<uint32_t> want = start;
        for (const int32_t i : l.open)
            want[static_cast<size_t>(i)] = c.expected[static_cast<size_t>(i)];
        for (int32_t i = 0; i < W * H; ++i) {
            ASSERT_EQ(w->open[i], 0) << l.what << ", pixel " << i;
            ASSERT_EQ(w->start[i], want[static_cast<size_t>(i)]) << l.what << ", pixel " << i;
        }
    }
}

// A pixel's tries take the drawings over it and none beside it, and a fill or a copying stamp
// beside it does not end its walk. One tile, the tries called on their own for one open pixel
// at a time: stamps over the pixel from random places, then the last drawings just beside it,
// each ending on the column or row before the pixel or starting on the one after (a stamp
// taken for one over it changes the pixel's end bytes). Grey 127 stamps at alpha 128 keep the
// runs from 0 and 255 apart (see above), so a pixel under fewer than 28 of them closes only
// from the frame's bytes, through a walk that has passed the fill beside it.
TEST_F(BlendReplayOpen, APixelsTriesTakeTheDrawingsOverItAndNoneBesideIt)
{
    constexpr int32_t W = replay_tile, H = replay_tile;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 91);
    // Random bytes in the left half, grey in the right.
    const replay_picture pic(2 * W, 2 * H, [](int32_t x, int32_t y) {
        return x < W ? mix_bits(static_cast<uint32_t>(x * 211 + y * 6007)) & 0xFFFFFF : 0x7F7F7Fu;
    });
    struct layout {
        const char *what;
        uint8_t alpha;
        int over;           // stamps over the pixel first
        bool grey;          // of grey 127, else from random places
        bool fill_beside;   // a fill just right of the pixel before them
    };
    const layout cases[] = {{"40 random stamps over the pixel, then four just beside it", 128, 40, false, false},
                            {"12 random stamps over the pixel, then four just beside it", 128, 12, false, false},
                            {"a fill just beside the pixel, then 20 grey stamps over it", 128, 20, true, true},
                            {"copying stamps over the pixel, then four copying just beside it", 255, 6, false, false}};
    struct spot {
        int32_t x, y;
    };
    const spot spots[] = {{13, 9}, {30, 1}, {1, 30}};
    for (const layout &l : cases)
        for (const spot p : spots) {
            replay_case c(W, H, &pic.pic, l.alpha, start);
            uint32_t seed = 17;
            auto next = [&](int32_t n) { return static_cast<int32_t>((seed = mix_bits(seed + 1)) % static_cast<uint32_t>(n)); };
            if (l.fill_beside)
                c.fill(p.x + 1, 0, W - 1, H - 1, 0x4080C0);
            for (int k = 0; k < l.over; ++k) {
                // A rectangle with the pixel inside, its corner from random places of the picture.
                const int32_t x0 = next(p.x + 1), y0 = next(p.y + 1);
                const int32_t x1 = p.x + 1 + next(W - p.x), y1 = p.y + 1 + next(H - p.y);
                c.stamp(x0, y0, x1 - x0, y1 - y0, l.grey ? W : next(W - (x1 - x0) + 1), next(H));
            }
            if (!l.fill_beside) {
                c.stamp(0, 0, p.x, H, next(W / 2), next(H));                  // ends just left of it
                c.stamp(p.x + 1, 0, W - p.x - 1, H, next(W / 2), next(H));    // starts just right of it
                c.stamp(0, 0, W, p.y, next(W / 2), next(H));                  // ends just above it
                c.stamp(0, p.y + 1, W, H - p.y - 1, next(W / 2), next(H));    // starts just below it
            }
            std::vector<int32_t> entries(c.r.ops.size());
            for (size_t e = 0; e < entries.size(); ++e)
                entries[e] = static_cast<int32_t>(e);
            const uint32_t row = (uint32_t{l.alpha} * 255u) >> 9;
            const bool copy = row >= 127;
            big_page_vector<uint32_t> shares_kept;
            const auto *shares = reinterpret_cast<const uint8_t *>(
                blend_replay_shares(reinterpret_cast<const uint32_t *>(pic.pic.pixels),
                                    static_cast<size_t>(pic.pic.width) * pic.pic.height, row, shares_kept));
            auto w = std::make_unique<replay_tile_work>();
            std::copy(start.begin(), start.end(), w->start);
            std::fill(std::begin(w->open), std::end(w->open), uint8_t{0});
            const int32_t at = p.y * W + p.x;
            w->open[at] = 0xFF;
            replay_resolve_open(c.r, copy, copy ? 0 : builtin_blend_multiplier(127 - row), shares, 4, entries.data(),
                                static_cast<int32_t>(entries.size()), 0, 0, *w);
            ASSERT_EQ(w->open[at], 0) << l.what << ", pixel " << p.x << "," << p.y;
            for (int32_t i = 0; i < W * H; ++i)
                ASSERT_EQ(w->start[i], i == at ? c.expected[static_cast<size_t>(i)] : start[static_cast<size_t>(i)])
                    << l.what << ", pixel " << p.x << "," << p.y << ", at " << i;
        }
}

// The sixteen-pixel count back against a count made pixel by pixel: from the last drawing
// back, each drawing over a pixel whose count is below keep adds one to it (a fill, or a stamp
// when the stamps copy, sets it to keep), and the drawing that brings it to keep is where its
// run starts. The drawings are rectangles of every height from random rows, so the count's
// steps of two row pairs meet a drawing's first and last row on either row of a pair, reach
// the tile's last pair (rows 30 and 31) and find the second pair empty or not live. The open
// pixels are all of them, whole rows closed, or scattered ones; each drawing's marked rows
// must hold every row where it counted a pixel and lie inside its rectangle, and the drawings
// with marked rows are the ones listed for the forward run. The count stops at the drawing
// where the last open pixel reaches keep (under a fill over the whole frame, all do).
TEST(BlendReplayCount, TheSixteenPixelCountGivesEachPixelTheCountAndRunStartOfAPlainCount)
{
    if (!vector_lanes::avx512_lanes())
        GTEST_SKIP() << "no AVX-512 lanes";
    coltab_fill_default();
    constexpr int32_t W = 2 * replay_tile, H = 2 * replay_tile, keep = 20;
    const std::vector<uint32_t> start(static_cast<size_t>(W) * H, 0x10203040u);
    const replay_picture pic(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 37 + y * 4001)) & 0xFFFFFF; });
    struct layout {
        const char *what;
        int32_t bx, by;
        bool copy;
        uint32_t closed_rows;  // rows of the tile with no open pixel
        uint32_t closed_every; // every this many pixels closed (0: none)
        int fill_at;           // the drawing that is a fill over the whole frame (-1: none)
    };
    const layout cases[] = {{"all open", 0, 0, false, 0, 0, -1},
                            {"all open, the stamps copying", replay_tile, replay_tile, true, 0, 0, -1},
                            {"rows closed at both ends and inside", replay_tile, 0, false, 0x80000001u | 0x00F00600u, 0, -1},
                            {"scattered pixels closed", 0, replay_tile, false, 0, 7, -1},
                            {"the last pair closed, one row of the first", 0, 0, false, 0xC0000002u, 0, -1},
                            {"all open, a fill over all 30 drawings back", 0, 0, false, 0, 0, 60},
                            {"rows closed, a fill over all 70 drawings back", replay_tile, 0, false, 0x0000FF00u, 0, 20}};
    for (const layout &l : cases) {
        replay_case c(W, H, &pic.pic, l.copy ? 255 : 128, start);
        uint32_t seed = 41;
        auto next = [&](int32_t n) { return static_cast<int32_t>((seed = mix_bits(seed + 1)) % static_cast<uint32_t>(n)); };
        for (int k = 0; k < 90; ++k) {
            const int32_t x = next(W), y = next(H), w = 1 + next(W - x), h = 1 + next(H - y);
            if (k == l.fill_at)
                c.fill(0, 0, W - 1, H - 1, 0x102030);
            else if (k % 9 == 4)
                c.fill(x, y, x + w - 1, y + h - 1, 0x406080);
            else
                c.stamp(x, y, w, h, next(W - w + 1), next(H - h + 1));
        }
        // The drawings over the tile, as its list holds them.
        std::vector<int32_t> entries;
        for (size_t e = 0; e < c.r.ops.size(); ++e) {
            const blend_replay_op &op = c.r.ops[e];
            if (op.x0 < l.bx + replay_tile && op.x1 > l.bx && op.y0 < l.by + replay_tile && op.y1 > l.by)
                entries.push_back(static_cast<int32_t>(e));
        }
        const auto n = static_cast<int32_t>(entries.size());
        auto w = std::make_unique<replay_tile_work>();
        for (int32_t i = 0; i < replay_tile * replay_tile; ++i) {
            const bool closed = (l.closed_rows >> (i / replay_tile) & 1u) || (l.closed_every && i % l.closed_every == 3);
            w->open[i] = closed ? 0 : 0xFF;
        }
        const int32_t first = replay_count_back_avx512(c.r, l.copy, entries.data(), n, l.bx, l.by, keep, *w);
        std::vector<uint32_t> counted_rows(entries.size(), 0);
        int32_t last_full = n; // the count stops at the drawing where the last open pixel reaches keep
        for (int32_t i = 0; i < replay_tile * replay_tile; ++i) {
            const int32_t x = l.bx + i % replay_tile, y = l.by + i / replay_tile;
            int count = w->open[i] ? 0 : keep;
            int32_t from = w->open[i] ? 0 : 0x7FFF;
            for (int32_t e = n - 1; e >= 0 && count < keep; --e) {
                const blend_replay_op &op = c.r.ops[static_cast<size_t>(entries[static_cast<size_t>(e)])];
                if (x < op.x0 || x >= op.x1 || y < op.y0 || y >= op.y1)
                    continue;
                count = op.fill || l.copy ? keep : count + 1;
                from = count == keep ? e : from;
                counted_rows[static_cast<size_t>(e)] |= 1u << (i / replay_tile);
            }
            if (w->open[i])
                last_full = std::min(last_full, count == keep ? from : 0);
            ASSERT_EQ(w->count[i], count) << l.what << ", pixel " << i;
            ASSERT_EQ(w->from[i], from) << l.what << ", pixel " << i;
        }
        EXPECT_EQ(first, last_full) << l.what;
        std::vector<int32_t> met;
        for (int32_t e = n - 1; e >= 0; --e) {
            if (e < first) {
                ASSERT_EQ(counted_rows[static_cast<size_t>(e)], 0u) << l.what << ", drawing " << e;
                continue;
            }
            const replay_rect lr = replay_local(c.r.ops[static_cast<size_t>(entries[static_cast<size_t>(e)])], l.bx, l.by);
            const auto rect_rows = static_cast<uint32_t>((uint64_t{1} << lr.y1) - (uint64_t{1} << lr.y0));
            const uint32_t rows = w->rows[static_cast<size_t>(e)];
            EXPECT_EQ(rows & counted_rows[static_cast<size_t>(e)], counted_rows[static_cast<size_t>(e)]) << l.what << ", drawing " << e;
            EXPECT_EQ(rows & ~rect_rows, 0u) << l.what << ", drawing " << e;
            if (rows)
                met.push_back(e);
        }
        EXPECT_EQ(std::vector<int32_t>(w->met.begin(), w->met.begin() + w->met_count), met) << l.what;
    }
}

} // namespace
