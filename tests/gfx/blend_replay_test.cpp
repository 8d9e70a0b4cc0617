// The blend replay against drawing each stamp and fill in turn: the premise that lets it
// leave drawings out, checked over every byte, and lists of drawings where it leaves out
// most, where it cannot (even sources with two fixed points), and where it draws every one.
#include "gfx/blend_replay.h"
#include "gfx/fill.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/gfx/blend_replay_case.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

class BlendReplay : public ::testing::Test {
protected:
    void SetUp() override { coltab_fill_default(); }
    void TearDown() override
    {
        coltab_fill_default();
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    }
};

// The replay leaves out a pixel's earlier drawings where its last ones give the same bytes
// from an old byte of 0 and of 255: that holds for every old byte only while each mix is
// non-decreasing in the old byte and never wraps past 255. Checked for every row of the
// built-in table, every source byte and every old byte.
TEST_F(BlendReplay, EveryMixOfTheBuiltInTableRisesWithTheOldByte)
{
    for (int h = 0; h < 128; ++h)
        for (int s = 0; s < 256; ++s) {
            int before = -1;
            for (int d = 0; d < 256; ++d) {
                const int mixed = coltab[h][s] + coltab[127 - h][d];
                ASSERT_LE(mixed, 255) << "row " << h << ", source " << s << ", old " << d;
                ASSERT_GE(mixed, before) << "row " << h << ", source " << s << ", old " << d;
                before = mixed;
            }
        }
}

// Every old byte (the column) under stamps of every source byte (the row), drawn over and
// over from the same place: where the source is even across the frame a mix can have two
// fixed points (rows 126 and 127 under source 127 at alpha 128), so the runs from 0 and 255
// never meet and the pixel needs all its drawings; where it changes from stamp to stamp they
// meet within a few. Alphas at the table's ends (row 0 leaves the frame, row 127 copies) and
// between them.
TEST_F(BlendReplay, StampsOverEveryOldAndSourceByteGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 256, H = 256;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            start[static_cast<size_t>(y) * W + x] = (uint32_t(y) << 24) | (uint32_t(255 - x) << 16) | (uint32_t(x) << 8) | uint32_t(x);
    const replay_picture even(W, H, [](int32_t, int32_t y) { return uint32_t(y) * 0x010101u; });
    const replay_picture noisy(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(y * W + x)) & 0xFFFFFF; });
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const uint8_t alpha : {0, 2, 3, 128, 200, 254, 255})
        for (const picture *pic : {&even.pic, &noisy.pic}) {
            vector_lanes::set_widest_lanes(lanes);
            replay_case c(W, H, pic, alpha, start);
            // Whole-frame stamps, the source moved along a row a little each time (an even
            // picture's rows stay the same).
            for (int i = 0; i < 70; ++i)
                c.stamp(0, 0, W, H, 0, 0), c.stamp(i % 3, 0, W - i % 3, H, 0, 0);
            c.check(pic == &even.pic ? "even source" : "noisy source");
        }
}

// Stamps of every size from 1 to 64 pixels all over a frame that is no whole number of tiles,
// partly off its edges, with fills between them, from a frame of random bytes: few of them
// (each pixel under a handful, all of which count) and many (pixels under hundreds), pixels
// under a fill that later stamps blend over; at alpha 2 only the fills change the frame, and
// at alpha 60, whose runs seldom meet (blend_replay_meets), every tile is drawn from the
// frame's bytes through all its drawings.
TEST_F(BlendReplay, ScatteredStampsAndFillsGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 100, H = 70;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 99);
    const replay_picture pic(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 7 + y * 1000)) & 0xFFFFFF; });
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const int drawings : {40, 3000})
    for (const uint8_t alpha : {128, 255, 60, 2}) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, alpha, start);
        uint32_t seed = alpha;
        auto next = [&](uint32_t n) { return static_cast<int32_t>((seed = mix_bits(seed + 1)) % n); };
        for (int i = 0; i < drawings; ++i) {
            const int32_t size = 1 + next(64);
            if (next(40) == 0)
                c.fill(next(W + 20) - 10, next(H + 20) - 10, next(W + 20) - 10, next(H + 20) - 10, mix_bits(i));
            else
                c.stamp(next(W + 40) - 20, next(H + 40) - 20, size, size, next(W), next(H));
        }
        c.check(drawings < 100 ? "a few scattered" : "many scattered");
    }
}

// The draw sorts the drawings by the tiles and fills kept as they were recorded: a list whose
// drawings were changed without the recording calls (a fill added straight to its ops) has
// them worked out anew, and a list emptied by blend_replay_clear keeps nothing of the drawings
// before (its earlier fills would take the A bytes under the new stamps).
TEST_F(BlendReplay, ListsChangedBesideTheRecordingGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 100, H = 70;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 3) | 0x80000000u;
    const replay_picture pic(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 3 + y * 500)) & 0xFFFFFF; });
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const bool added : {true, false}) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, 128, start);
        if (!added) { // a list of fills, emptied before the drawings that count
            const uint8_t grey[3] = {9, 9, 9};
            for (int i = 0; i < 50; ++i)
                blend_replay_fill(c.r, i, 0, i + 30, H - 1, grey);
            blend_replay_clear(c.r);
        }
        for (int i = 0; i < 600; ++i)
            c.stamp(i * 7 % W - 10, i * 11 % H - 10, 20 + i % 30, 20 + i % 30, i * 13 % W, i * 5 % H);
        if (added) {
            c.r.ops.push_back({10, 20, 61, 45, 0, 0, 0x00ABCDEFu, true});
            const uint8_t rgb[3] = {0xAB, 0xCD, 0xEF};
            draw_rect_fill(c.expected.data(), 10, 20, 60, 44, rgb);
            for (int i = 0; i < 100; ++i)
                c.stamp(i * 3 % W - 5, i * 7 % H - 5, 25, 25, i * 13 % W, i * 5 % H);
        }
        c.check(added ? "a fill added to the ops" : "a cleared list");
    }
}

// A picture whose pixel count is no whole number of eight-pixel steps, its last pixels the
// sources of the last stamps: their share of the bytes is worked out one by one. At a mixing
// alpha and at one that copies the source.
TEST_F(BlendReplay, StampsFromThePictureLastPixelsGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 13, H = 7;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 7);
    const replay_picture pic(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x + y * W + 1)) & 0xFFFFFF; });
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const uint8_t alpha : {128, 255}) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, alpha, start);
        for (int i = 0; i < 40; ++i)
            c.stamp(0, 0, W, H, 0, 0);
        for (int i = 0; i < 40; ++i) // the picture's last three pixels, over the whole frame
            c.stamp(i % W, i % H, 3, 1, W - 3, H - 1);
        c.check(alpha == 255 ? "copied last pixels" : "mixed last pixels");
    }
}

// A drawing under 64 or more later ones over every pixel is reached by no try and is left out
// of the tile lists where the drawings lie deep enough over the frame (the lower half here);
// a tile whose pixels stay open is drawn whole, and then through it too. Under stamps of
// source 127 at alpha 128 the runs from 0 and 255 never meet (two fixed points), so every
// tile here is drawn whole, and a fill of 0 first ends a pixel one below where the frame's
// 255 would. A frame of no whole number of 8x8 cells or tiles, the fill over its upper half
// under exactly 63 stamps, under 70, under 70 that leave its first four columns open, and
// under 70 over the frame's last five columns only.
TEST_F(BlendReplay, DrawingsBuriedUnderLaterOnesGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 45, half = 40, H = 2 * half;
    const std::vector<uint32_t> start(static_cast<size_t>(W) * H, 0xFFFFFFFFu);
    const replay_picture pic(W, H, [](int32_t, int32_t) { return 0x7F7F7Fu; });
    struct burial {
        const char *what;
        int stamps;
        int32_t x0; // the stamps' and the fill's first column
        int32_t fill_x0;
    };
    const burial cases[] = {{"one stamp short of buried", 63, 0, 0},
                            {"buried, its tiles drawn whole", 70, 0, 0},
                            {"first columns under the fill alone", 70, 4, 0},
                            {"buried along the right edge", 70, 40, 40}};
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const burial &b : cases) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, 128, start);
        c.fill(b.fill_x0, 0, W - 1, half - 1, 0);
        for (int i = 0; i < b.stamps; ++i)
            c.stamp(b.x0, 0, W - b.x0, half, 0, 0);
        for (int i = 0; i < 400; ++i) // the pile that makes the frame's drawings deep
            c.stamp(0, half, W, half, 0, 0);
        c.check(b.what);
    }
}

// Thin fills from the top of the frame to its bottom, one across two tiles and one in the
// frame's partial last tile column, buried under more stamps than any try counts back
// through, over a frame of A 255: the stamps' runs meet, so no tile is drawn whole, and the
// fills, left out of the tile lists, still leave A 0 in every pixel they covered.
TEST_F(BlendReplay, FillsBuriedUnderStampsWhoseRunsMeetLeaveTheirA)
{
    constexpr int32_t W = 70, H = 45;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 5) | 0xFF000000u;
    const replay_picture pic(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 5 + y * 300)) & 0xFFFFFF; });
    for (const vector_lanes::lanes lanes : replay_lanes) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, 128, start);
        for (const int32_t x : {3, 31, 66})
            c.fill(x, 0, x + 1, H - 1, 0x102030u * static_cast<uint32_t>(x));
        for (int i = 0; i < 300; ++i) // deep enough over the frame that buried drawings are left out
            c.stamp(-(i % 3), -(i % 2), W + 3, H + 2, i % 4, i % 5);
        c.check("thin fills under 300 stamps");
    }
}

// Fills leave A 0 in exactly the pixels they cover, over a frame of A 255 whose tiles at its
// right and bottom edges are partial, with stamps blended between them and 30 over the whole
// frame after them. Each layout puts fills
// where a tile's pixels could be taken wrongly: two in one row of a tile (the second must not
// undo the first), edges at a tile's first and last row and column, one in each group of eight
// columns, rows between fills left bare, fills across tile borders and in the edge tiles, and
// tall fills one or two pixels wide.
TEST_F(BlendReplay, FillsOfEveryShapeLeaveAZeroInExactlyThePixelsTheyCover)
{
    constexpr int32_t W = 70, H = 45;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 41) | 0xFF000000u;
    const replay_picture pic(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 13 + y * 700)) & 0xFFFFFF; });
    struct rect {
        int32_t x1, y1, x2, y2; // inclusive, as draw_rect_fill takes them
    };
    struct layout {
        const char *what;
        std::vector<rect> fills;
    };
    const layout cases[] = {
        {"two one-pixel fills in the same rows of a tile", {{3, 4, 3, 20}, {5, 10, 5, 12}}},
        {"a fill ending on a tile's last row, one from the next tile's first", {{10, 20, 11, 31}, {12, 32, 13, 40}}},
        {"a fill on a tile's first and last column", {{0, 1, 0, 9}, {31, 1, 31, 9}, {32, 2, 32, 3}, {63, 5, 63, 6}}},
        {"one pixel in each group of eight columns", {{1, 7, 1, 7}, {9, 8, 9, 8}, {18, 9, 18, 9}, {28, 10, 28, 10}}},
        {"fills with bare rows between them", {{6, 2, 8, 3}, {6, 10, 8, 11}, {6, 29, 8, 29}}},
        {"a fill across a tile border", {{29, 30, 34, 33}}},
        {"fills in the partial edge tiles and off the frame", {{66, 0, 75, 44}, {0, 42, 69, 50}, {-5, -5, 1, 1}}},
        {"tall fills one and two pixels wide over every tile row", {{2, 0, 2, 44}, {40, 1, 41, 43}, {64, 3, 65, 44}}},
    };
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const layout &l : cases) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, 128, start);
        int k = 0;
        for (const rect &f : l.fills) {
            for (int i = 0; i < 6; ++i, ++k) // stamps of many sizes over the fills and between them
                c.stamp(k * 11 % W - 8, k * 7 % H - 8, 5 + k % 30, 4 + k % 20, k % 40, k % 25);
            c.fill(f.x1, f.y1, f.x2, f.y2, 0x0A0B0Cu * static_cast<uint32_t>(k + 1));
        }
        // Then more stamps over the whole frame than a pixel's runs count back through, so
        // that the runs start after the fills and take the A bytes the fills left in the tile.
        for (int i = 0; i < 30; ++i)
            c.stamp(-(i % 3), -(i % 2), W + 3, H + 2, i % 4, i % 5);
        c.check(l.what);
    }
}

// One tile, its pixels counted back to their 20th last drawing: drawings over only the
// tile's right half come first, so the runs start among them, and the last 20 over the left
// half end the left pixels' count, which leaves the left-half drawings before those meeting
// no run, between drawings that do. The runs must pass over those and take every other one in
// its turn: the stamps read different places of the picture, so any other order, or one
// drawing missed, gives other bytes.
TEST_F(BlendReplay, DrawingsThatMeetNoRunAmongThoseThatDoGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 32, H = 32;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 17);
    const replay_picture pic(64, 48, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 31 + y * 977)) & 0xFFFFFF; });
    struct layout {
        const char *what;
        int right, left;    // stamps over the right half, then over the left half
        bool fill_among;    // a fill over the left half before the left half's last 20
        int32_t left_rows;  // the left-half stamps' rows from the top
    };
    const layout cases[] = {{"five left-half stamps meeting no run", 25, 25, false, H},
                            {"a fill meeting no run", 25, 25, true, H},
                            {"left-half stamps of half the rows", 25, 25, false, H / 2},
                            {"no left-half stamp without a run", 25, 20, false, H}};
    for (const vector_lanes::lanes lanes : replay_lanes)
    for (const layout &l : cases)
    for (const uint8_t alpha : {128, 255}) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, alpha, start);
        int k = 0;
        for (int i = 0; i < l.right; ++i, ++k)
            c.stamp(16, 0, 16, H, k % 29, k % 13);
        for (int i = 0; i < l.left; ++i, ++k) {
            if (l.fill_among && i == 2)
                c.fill(0, 0, 15, H - 1, 0x405060u);
            c.stamp(0, 0, 16, l.left_rows, k % 31, k % 11);
        }
        c.check(l.what);
    }
}

// A size of -1 takes the picture's width or height, as img_draw_alpha takes it: stamps of
// pictures smaller than the frame, wider than high and higher than wide (a size taken from the
// wrong side shows where it is the smaller one), whole and with one size given, also over the
// frame's edges.
TEST_F(BlendReplay, StampsOfThePicturesSizeGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = 30, H = 24;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 11);
    for (const bool wide : {true, false}) {
        const int32_t pw = wide ? 17 : 9, ph = wide ? 9 : 17;
        const replay_picture pic(pw, ph, [&](int32_t x, int32_t y) { return mix_bits(uint32_t(x + y * pw + 3)) & 0xFFFFFF; });
        replay_case c(W, H, &pic.pic, 128, start);
        for (int i = 0; i < 30; ++i) {
            c.stamp(i * 7 % W - 8, i * 5 % H - 4, -1, -1, i % 3, i % 2);
            c.stamp(i * 3 % W - 2, i * 11 % H - 6, -1, 4 + i % 5, i % 4, 0);
            c.stamp(i * 13 % W - 5, i * 2 % H, 3 + i % 6, -1, 0, i % 3);
        }
        c.check(wide ? "stamps of a wide picture's size" : "stamps of a high picture's size");
    }
}

// The records keep corners and source positions in 16 bits: a frame and a picture of the
// widest side they hold, stamps and fills against their right edges (their ends at 65535)
// and from the picture's last columns, each pixel under enough of them for the runs to meet.
TEST_F(BlendReplay, DrawingsAtTheWidestSideTheRecordsHoldGiveTheBytesOfDrawingEachInTurn)
{
    constexpr int32_t W = blend_replay_max_side, H = 6, edge = W - 70;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i) + 13);
    const replay_picture pic(W, 2, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x * 7 + y)) & 0xFFFFFF; });
    ASSERT_TRUE(blend_replay_fits(W, H, &pic.pic));
    for (const vector_lanes::lanes lanes : replay_lanes) {
        vector_lanes::set_widest_lanes(lanes);
        replay_case c(W, H, &pic.pic, 128, start);
        for (int i = 0; i < 120; ++i) {
            c.stamp(edge + i % 50, i % 5, 40 + i % 30, 2, W - 1 - i % 60, i % 2);
            if (i % 40 == 39)
                c.fill(W - 30 - i / 4, 1, W + 10, H - 2, 0x102030u * uint32_t(i));
        }
        c.check("drawings at the records' widest side");
    }
}

// Frames and pictures fit the records up to blend_replay_max_side pixels a side, either side
// of either.
TEST_F(BlendReplay, FramesAndPicturesFitTheRecordsUpToTheirWidestSide)
{
    picture small{}, wide{}, high{};
    small.width = small.height = 10;
    wide.width = blend_replay_max_side + 1;
    wide.height = 1;
    high.width = 1;
    high.height = blend_replay_max_side + 1;
    constexpr int32_t most = blend_replay_max_side;
    struct fit {
        int32_t width, height;
        const picture *pic;
        bool fits;
    };
    const fit cases[] = {{most, most, nullptr, true},    {most + 1, 10, nullptr, false}, {10, most + 1, nullptr, false},
                         {most, 10, &small, true},       {10, 10, &wide, false},         {10, 10, &high, false}};
    for (const fit &f : cases)
        EXPECT_EQ(f.fits, blend_replay_fits(f.width, f.height, f.pic)) << f.width << " x " << f.height;
}

// Without the built-in table's rows (a loaded table) and without the vector lanes, every
// drawing is drawn in turn, with the bytes img_draw_alpha gives.
TEST_F(BlendReplay, ALoadedTableOrNarrowLanesDrawEveryDrawing)
{
    constexpr int32_t W = 40, H = 30;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = mix_bits(static_cast<uint32_t>(i));
    const replay_picture pic(W, H, [](int32_t x, int32_t y) { return mix_bits(uint32_t(x + y * W + 5)) & 0xFFFFFF; });
    for (const bool loaded : {true, false}) {
        coltab_fill_default();
        vector_lanes::set_widest_lanes(loaded ? vector_lanes::lanes::avx512 : vector_lanes::lanes::sse2);
        if (loaded)
            for (int x = 0; x < 256; ++x)
                coltab[127 - 63][x] = static_cast<uint8_t>(255 - x); // row 64, the old byte's at alpha 128
        EXPECT_FALSE(blend_replay_skips(alpha_table_check(), blend_replay_widest()));
        replay_case c(W, H, &pic.pic, 128, start);
        for (int i = 0; i < 200; ++i)
            c.stamp(i % 17 - 5, i % 13 - 4, 9, 9, i % 20, i % 11);
        c.fill(3, 3, 8, 8, 0x123456);
        c.stamp(0, 0, W, H, 0, 0);
        c.check(loaded ? "loaded table" : "narrow lanes");
    }
}

} // namespace
