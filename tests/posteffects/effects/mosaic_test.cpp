// MOSAIC, MOSAIC 8/16 and VECTORIZE through the chain.
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A run repeats the pixel at its start, so the source coordinate is the output one rounded down to
// a multiple of the run length. With runs of 3, (5, 7) shows (3, 6); rows round only x and columns
// only y.
TEST(Mosaic, RunLengthFromTheSizeOrItsGenerator)
{
    struct size_case {
        const char *what;
        uint8_t type;
        int32_t size;
        uint8_t selector;
        int x, y, src_x, src_y; // output pixel and its source
    };
    // Generator 3 adds 4.
    const size_case cases[] = {
        {"size 1: unchanged", 0, 1, 0, 5, 7, 5, 7},
        {"squares of 3", 0, 3, 0, 5, 7, 3, 6},
        {"rows of 3", 1, 3, 0, 5, 7, 3, 7},
        {"columns of 3", 2, 3, 0, 5, 7, 5, 6},
        {"size 0, generator 3: runs of 4", 0, 0, 3, 5, 7, 4, 4},
        {"size 0, pair selector: no generator, unchanged", 0, 0, 12, 5, 7, 5, 7},
        {"size 2, pair selector 56: runs of 2", 0, 2, 56, 5, 7, 4, 6},
        {"a type no command sets: unchanged", 3, 3, 0, 5, 7, 5, 7},
    };
    effect_channel ch(11, 9);
    for (const size_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.mosaic_type = c.type;
        s.mosaic_size = c.size;
        s.mosaic_size_gen = c.selector;
        // Selectors count generators from 1, so gens[2] is generator 3. It holds 4 in every case,
        // which leaves the selector alone to decide whether 4 is added.
        s.gens[2].out_a = 4;
        // No on flag is set here. The table entry must report itself enabled in every case, sizes
        // 0 and 1 included, so an unchanged pixel can't be put down to a skipped effect.
        ASSERT_NE(pfx_effect_table[12].enabled(&s), 0);
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(ch.at(c.x, c.y), position_code(c.src_x, c.src_y));
        // The sum with the generator must not be stored: written back, it would grow on each run.
        EXPECT_EQ(s.mosaic_size, c.size);
    }
}

TEST(Mosaic816, DispatchesByType)
{
    // 20 x 18, one white pixel at (0, 0) on black. The corner weights of a 16 x 16 cell at
    // row i, column k are floor(255 (16 - i)(16 - k) / 256) (8 x 8 cells take entry (2i, 2k));
    // a pixel is sum(weight x corner) >> 8. The smooth types take their corner colours from
    // the floor means of the cell's quadrants.
    struct type_case {
        const char *what;
        uint8_t type;
        bool exchanged;
        int x, y;
        uint32_t rgb; // B, G and R of the pixel
    };
    // At (1, 1) of an 8 x 8 cell the table entry is (2, 2): 255 x 14 x 14 / 256 gives 195, and 195
    // x 255 >> 8 is 194, 0xC2. A smooth 8 x 8 cell averages quadrants of 4 x 4, so one white pixel
    // gives 255 / 16 = 15, then 255 x 15 >> 8 = 14, 0x0E.
    const type_case cases[] = {
        {"8: flat cells of the top-left pixel", 0, false, 7, 7, 0xFFFFFF},
        {"8: the next cell is black", 0, false, 8, 0, 0},
        {"8: the columns beyond the last whole cell keep their pixels", 0, false, 19, 17, 0},
        {"8_interpol at (0, 0): 255 x 255 >> 8", 1, true, 0, 0, 0xFEFEFE},
        {"8_interpol at (1, 1): weight 195", 1, true, 1, 1, 0xC2C2C2},
        {"8_smooth at (0, 0): corner 255 / 16", 2, true, 0, 0, 0x0E0E0E},
        {"16: one cell over the pixel", 3, false, 15, 15, 0xFFFFFF},
        {"16: beyond the whole cell", 3, false, 16, 0, 0},
        {"16_interpol at (8, 8): weight 63", 4, true, 8, 8, 0x3E3E3E},
        {"16_smooth at (0, 0): corner 255 / 64", 5, true, 0, 0, 0x020202},
        {"type 6: nothing", 6, false, 1, 1, 0},
    };
    // Two 8 x 8 cells fit each way but only one of 16 x 16; both leave 4 columns and 2 rows over,
    // so one frame serves the probes inside and outside the cells.
    effect_channel ch(20, 18);
    for (const type_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.mosaic816_on = 1;
        s.mosaic816_type = c.type;
        ch.fill([](int x, int y) { return x == 0 && y == 0 ? 0xFFFFFFFFu : grey(0); });
        uint32_t *received = ch.frame;
        ch.run();
        EXPECT_EQ(ch.frame != received, c.exchanged);
        EXPECT_EQ(ch.at(c.x, c.y) & 0xFFFFFF, c.rgb);
    }
}

// ---- VECTORIZE ----------------------------------------------------------------------------

constexpr uint32_t colour = 0xFFC08040; // R 192, G 128, B 64

TEST(Vectorize, FlatTypeFillsTrianglesOfAUniformFrameInItsColour)
{
    effect_channel ch(64, 48);
    ch.state().vectorize_on = 1; // type "flat_luma" by default
    ch.fill([](int, int) { return colour; });
    ch.run();
    int coloured = 0;
    for (uint32_t p : ch.pixels()) {
        ASSERT_TRUE(p == 0 || p == (colour & 0xFFFFFF)) << std::hex << p;
        coloured += p != 0;
    }
    // Triangles need not reach every pixel, so nearly a tenth may stay black: of 3072 pixels more
    // than 2764 must be coloured.
    EXPECT_GT(coloured, 64 * 48 * 9 / 10);
}

TEST(Vectorize, WireTypeDrawsOutlinesInTheColourOnBlack)
{
    effect_channel ch(64, 48);
    ch.state().vectorize_on = 1;
    ch.state().vectorize_type = 0;
    ch.fill([](int, int) { return colour; });
    ch.run();
    int black = 0, strong = 0;
    for (uint32_t p : ch.pixels()) {
        // Antialiased lines: each channel at most the colour's.
        ASSERT_LE((p >> 16) & 255, 192u);
        ASSERT_LE((p >> 8) & 255, 128u);
        ASSERT_LE(p & 255, 64u);
        black += (p & 0xFFFFFF) == 0;
        // An all-black frame would also meet the bounds above. Counting reds of 180 or more, close
        // to the full 192, shows that lines are drawn at nearly full strength.
        strong += ((p >> 16) & 255) >= 180;
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(strong, 0); // pixels on a line's path
}

TEST(Vectorize, TheWindowAdvancesByAnEighthOfTheLevel)
{
    struct level_case {
        const char *what;
        int32_t level;
        uint8_t selector;
        int32_t advance;
    };
    // Generator 4 adds 600.
    const level_case cases[] = {
        {"level 200", 200, 0, 25},
        {"level 1000", 1000, 0, 125},
        {"below the range: 200", 50, 0, 25},
        {"generator 4: 800", 200, 4, 100},
        {"pair selector: no generator", 200, 34, 25},
    };
    effect_channel ch(64, 48, 2);
    for (const level_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.vectorize_on = 1;
        s.vectorize_level = c.level;
        s.vectorize_level_gen = c.selector;
        s.gens[3].out_a = 600;
        // The window start carries over from case to case, so it is read afresh before each run;
        // the five cases together advance it by 300.
        const int32_t start = pfx_vectorize_pools[2].window_start;
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(pfx_vectorize_pools[2].window_start, (start + c.advance) % 2048);
        EXPECT_EQ(pfx_vectorize_pools[0].window_start, 0); // channels keep pools of their own
    }
}

TEST(Vectorize, LeavesTheFrameAloneWithoutAPoolOrWithAnUnknownType)
{
    effect_channel ch(64, 48);
    pfx_state &s = ch.state();
    s.vectorize_on = 1;
    s.vectorize_type = 2;
    ch.fill_positions();
    const std::vector<uint32_t> before = ch.pixels();
    ch.run();
    EXPECT_EQ(ch.pixels(), before);

    // Back to a type that draws, so the missing pool is now the sole reason for an unchanged
    // frame. No refill is needed, since the first run must have left the picture as it was.
    s.vectorize_type = 1;
    pfx_vectorize_points_free(&pfx_vectorize_pools[0]);
    ch.run();
    EXPECT_EQ(ch.pixels(), before);
}

} // namespace
