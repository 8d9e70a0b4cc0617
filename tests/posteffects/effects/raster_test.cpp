// RASTER: the eight block permutations through the chain.
#include "platform/platform.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Stores the type and runs the chain on whatever the frame holds. It doesn't refill the frame, so
// a second call permutes the output of the first.
void run_raster(effect_channel &ch, int type)
{
    ch.state().raster_on = 1;
    ch.state().raster_type = static_cast<uint8_t>(type);
    ch.run();
}

TEST(Raster, FixedTypesMoveEachBlocksPixels)
{
    // Output (x, y) of a 4 x 4 frame and where it comes from, from the permutation table of
    // each type.
    struct move_case {
        int type;
        int src[4][4][2]; // [y][x] = {column, row}
    };
    // Type 0 swaps the top-left and bottom-right pixels of each 2 x 2 square, type 1 swaps
    // neighbouring rows, type 2 neighbouring columns, type 3 does both, and type 4 exchanges
    // diagonally opposite 2 x 2 quarters. Type 5 scatters the pixels over the block.
    const move_case cases[] = {
        {0, {{{1, 1}, {1, 0}, {3, 1}, {3, 0}}, {{0, 1}, {0, 0}, {2, 1}, {2, 0}},
             {{1, 3}, {1, 2}, {3, 3}, {3, 2}}, {{0, 3}, {0, 2}, {2, 3}, {2, 2}}}},
        {1, {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
             {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}}},
        {2, {{{1, 0}, {0, 0}, {3, 0}, {2, 0}}, {{1, 1}, {0, 1}, {3, 1}, {2, 1}},
             {{1, 2}, {0, 2}, {3, 2}, {2, 2}}, {{1, 3}, {0, 3}, {3, 3}, {2, 3}}}},
        {3, {{{1, 1}, {0, 1}, {3, 1}, {2, 1}}, {{1, 0}, {0, 0}, {3, 0}, {2, 0}},
             {{1, 3}, {0, 3}, {3, 3}, {2, 3}}, {{1, 2}, {0, 2}, {3, 2}, {2, 2}}}},
        {4, {{{2, 2}, {3, 2}, {0, 2}, {1, 2}}, {{2, 3}, {3, 3}, {0, 3}, {1, 3}},
             {{2, 0}, {3, 0}, {0, 0}, {1, 0}}, {{2, 1}, {3, 1}, {0, 1}, {1, 1}}}},
        {5, {{{2, 0}, {2, 3}, {0, 0}, {3, 2}}, {{0, 3}, {2, 2}, {1, 2}, {0, 2}},
             {{3, 1}, {2, 1}, {1, 1}, {3, 0}}, {{0, 1}, {3, 3}, {1, 0}, {1, 3}}}},
    };
    effect_channel ch(4, 4);
    for (const move_case &c : cases) {
        SCOPED_TRACE(c.type);
        ch.fill_positions();
        uint32_t *received = ch.frame;
        run_raster(ch, c.type);
        EXPECT_NE(ch.frame, received);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(ch.at(x, y), position_code(c.src[y][x][0], c.src[y][x][1])) << x << "," << y;
    }
}

TEST(Raster, TypesZeroToFourUndoThemselves)
{
    effect_channel ch(13, 10); // strips of 1 column and 2 rows beyond the 4 x 4 blocks
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE(type);
        ch.fill_positions();
        const std::vector<uint32_t> before = ch.pixels();
        run_raster(ch, type);
        // Without this check an effect that does nothing would pass the test.
        EXPECT_NE(ch.pixels(), before);
        run_raster(ch, type);
        EXPECT_EQ(ch.pixels(), before);
    }
}

TEST(Raster, AFlatFrameStaysFlatAndTheStripsKeepTheirPixels)
{
    for (int type = 0; type <= 7; ++type) {
        SCOPED_TRACE(type);
        // Blocks of 4 x 4 leave 3 columns and 3 rows as well, so column 18 and row 10 lie outside
        // the blocks for every type.
        effect_channel ch(19, 11); // 8 x 8 blocks leave 3 columns and 3 rows
        ch.fill([](int, int) { return 0xFF123456u; });
        run_raster(ch, type);
        for (uint32_t p : ch.pixels())
            ASSERT_EQ(p, 0xFF123456u);
        ch.fill_positions();
        run_raster(ch, type);
        for (int y = 0; y < 11; ++y)
            EXPECT_EQ(ch.at(18, y), position_code(18, y));
        for (int x = 0; x < 19; ++x)
            EXPECT_EQ(ch.at(x, 10), position_code(x, 10));
    }
}

TEST(Raster, RandomTypesPermuteEveryBlockAlikeAndDrawAnewEachRun)
{
    struct random_case {
        int type, edge;
    };
    for (const random_case c : {random_case{6, 4}, random_case{7, 8}}) {
        SCOPED_TRACE(c.type);
        effect_channel ch(3 * c.edge + 1, 2 * c.edge);
        // Seeded once, before both runs: the draws repeat from one execution of the test to the
        // next, while the second run continues the sequence instead of starting it over.
        sys_srand(7);
        std::vector<int> previous;
        for (int run = 0; run < 2; ++run) {
            // Fresh codes for each run, or the second permutation would be read on top of the
            // first.
            ch.fill_positions();
            run_raster(ch, c.type);
            // Block (0, 0) gives the permutation; every block holds its own pixels moved by it.
            std::vector<int> permutation;
            for (int y = 0; y < c.edge; ++y)
                for (int x = 0; x < c.edge; ++x) {
                    const uint32_t p = ch.at(x, y);
                    // The code holds the column in its low 12 bits and the row in the next 12, so
                    // a pixel from (3, 2) of a 4 x 4 block becomes cell 2 x 4 + 3 = 11.
                    permutation.push_back(static_cast<int>(((p >> 12) & 0xFFF) * c.edge + (p & 0xFFF)));
                }
            std::vector<int> sorted = permutation;
            std::sort(sorted.begin(), sorted.end());
            for (int k = 0; k < c.edge * c.edge; ++k)
                ASSERT_EQ(sorted[k], k) << "cell " << k << " taken once";
            // Block (0, 0) needs this check too: with an edge of 4, a pixel from (5, 0) would also
            // have decoded to cell 5, and only comparing the full codes tells it from (1, 1).
            for (int by = 0; by < 2; ++by)
                for (int bx = 0; bx < 3; ++bx)
                    for (int k = 0; k < c.edge * c.edge; ++k) {
                        const int x = k % c.edge, y = k / c.edge;
                        const int from = permutation[k];
                        ASSERT_EQ(ch.at(bx * c.edge + x, by * c.edge + y),
                                  position_code(bx * c.edge + from % c.edge, by * c.edge + from / c.edge));
                    }
            // On the first run previous is still empty, so the comparison passes by itself; it is
            // the second run that tests for a new draw.
            EXPECT_NE(permutation, previous);
            previous = permutation;
        }
    }
}

TEST(Raster, FramesWithoutAWholeBlockAndUnknownTypes)
{
    effect_channel ch(3, 3);
    ch.fill_positions();
    const std::vector<uint32_t> before = ch.pixels();
    run_raster(ch, 7); // no 8 x 8 block: copied through, no draws left hanging
    EXPECT_EQ(ch.pixels(), before);
    // Taken after the type 7 run, which may have exchanged the buffers; type 8 must keep both the
    // pointer and the pixels.
    uint32_t *received = ch.frame;
    run_raster(ch, 8); // no command sets it: nothing happens
    EXPECT_EQ(ch.frame, received);
    EXPECT_EQ(ch.pixels(), before);
}

} // namespace
