/*
 * Shuffles frames whose pixels encode their own coordinates, so the output itself tells where a
 * pixel came from. The shuffle helper builds such a frame, runs the kernel into a prefilled buffer
 * and hands back the pixels, which the tests decode into source columns and rows. From these they
 * check that blocks travel whole, that partial blocks keep to places of their own shape, and that
 * the seed alone decides the arrangement when the other arguments are equal. The last test pins
 * complete arrangements, so a change in how random numbers are drawn shows up there.
 */
#include "kernels/block_swap.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Pixel of a frame whose value is its own position (alpha included).
uint32_t position(int x, int y) { return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x) | 0x80000000u; }

// Decodes the position() layout: x in the low 16 bits, y in the 15 bits above. The 0x7FFF mask
// drops the set top bit, so 0x80020003 reads as x 3, y 2.
struct shuffle_result {
    int w, h;
    std::vector<uint32_t> dst;
    int x_of(int x, int y) const { return dst[y * w + x] & 0xFFFF; }
    int y_of(int x, int y) const { return (dst[y * w + x] >> 16) & 0x7FFF; }
};

// Runs in a fresh fixture per call, so results of two calls can be compared without one affecting
// the other.
shuffle_result shuffle(int w, int h, int type, int size, int amount, int rand_type, uint32_t seed)
{
    kernel_fixture fx(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            fx.at(fx.frame, x, y) = position(x, y);
    // A pixel the kernel leaves unwritten would keep this value and decode to x 0xBEEF = 48879,
    // far outside the frames used here.
    fx.fill(fx.work[0], 0xDEADBEEFu);
    block_swap_shuffle(fx.work[0], fx.frame, fx.aux[0], type, size, amount, rand_type, seed);
    EXPECT_TRUE(fx.spare_row_intact(fx.work[0]));
    EXPECT_TRUE(fx.spare_row_intact(fx.aux[0]));
    shuffle_result r{w, h, fx.snapshot(fx.work[0])};
    // Cuts the snapshot to the w x h visible pixels, so sizes and whole-vector comparisons count
    // nothing else.
    r.dst.resize(static_cast<size_t>(w) * h);
    return r;
}

// Every destination block holds one whole source block of the same shape, moved as a unit.
void expect_whole_blocks(const shuffle_result &r, int bw, int bh)
{
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            // Top-left corner of the destination block holding (x, y): with bw 16, x 37 gives 37 -
            // 5 = 32. The offset inside the block must be the same in the source, and the source
            // corner must itself lie on the block grid.
            int x0 = x - x % bw, y0 = y - y % bh;
            ASSERT_EQ(r.x_of(x, y) - r.x_of(x0, y0), x - x0);
            ASSERT_EQ(r.y_of(x, y) - r.y_of(x0, y0), y - y0);
            ASSERT_EQ(r.x_of(x0, y0) % bw, 0);
            ASSERT_EQ(r.y_of(x0, y0) % bh, 0);
        }
}

} // namespace

TEST(BlockSwap, AmountZeroCopiesTheFrame)
{
    for (int type = 0; type < 3; ++type) {
        auto r = shuffle(64, 48, type, 16, 0, 0, 5);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(r.dst[y * 64 + x], position(x, y));
    }
}

TEST(BlockSwap, SameArgumentsSameResultAndSeedsDiffer)
{
    auto a = shuffle(128, 96, 0, 16, 256, 0, 42);
    auto b = shuffle(128, 96, 0, 16, 256, 0, 42);
    auto c = shuffle(128, 96, 0, 16, 256, 0, 43);
    // Seed 0 must also give a proper arrangement of whole blocks.
    auto zero = shuffle(128, 96, 0, 16, 256, 0, 0);
    EXPECT_EQ(a.dst, b.dst);
    EXPECT_NE(a.dst, c.dst);
    std::set<uint32_t> seen(a.dst.begin(), a.dst.end());
    EXPECT_EQ(seen.size(), a.dst.size()); // a permutation of the pixels
    expect_whole_blocks(a, 16, 16);
    expect_whole_blocks(zero, 16, 16);
}

// s = 100 on 1280 x 720: a 13 x 8 grid with an 80-pixel last column and a 20-pixel last row.
TEST(BlockSwap, PartialBlocksOnlyMoveAlongTheirLineAndTheCornerStays)
{
    // Blocks can only trade places with blocks of equal shape. That makes four groups: full
    // blocks, the 80-pixel wide column, the 20-pixel high row, and the 80 x 20 corner, which is
    // alone and so cannot move.
    auto r = shuffle(1280, 720, 0, 100, 256, 0, 7);
    bool moved = false;
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 13; ++bx) {
            int x0 = bx * 100, y0 = by * 100;
            int sx = r.x_of(x0, y0), sy = r.y_of(x0, y0);
            moved |= sx != x0 || sy != y0;
            if (bx == 12)
                EXPECT_EQ(sx, 1200) << by; // last-column blocks stay in that column
            else
                EXPECT_LT(sx, 1200);
            if (by == 7)
                EXPECT_EQ(sy, 700) << bx;
            else
                EXPECT_LT(sy, 700);
        }
    // Without this a plain copy of the frame would pass all the range checks above.
    EXPECT_TRUE(moved);
    EXPECT_EQ(r.x_of(1200, 700), 1200);
    EXPECT_EQ(r.y_of(1279, 719), 719);
    // Values are unique per position, so an equal count means no pixel was lost or drawn twice.
    std::set<uint32_t> seen(r.dst.begin(), r.dst.end());
    EXPECT_EQ(seen.size(), r.dst.size());
}

// With rand_type 1 a pixel keeps its row and with 2 its column. The sizes divide 160 and 112
// exactly in the directions they apply to, so there are no partial blocks here.
TEST(BlockSwap, RandTypeConfinesTheMoves)
{
    struct { int type, size, rand_type; } cases[] = {{0, 16, 1}, {0, 16, 2}, {1, 32, 1}, {1, 32, 2}, {2, 16, 1}, {2, 16, 2}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.rand_type);
        auto r = shuffle(160, 112, c.type, c.size, 256, c.rand_type, 3);
        bool moved = false;
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 160; ++x) {
                if (c.rand_type == 1)
                    ASSERT_EQ(r.y_of(x, y), y);
                else
                    ASSERT_EQ(r.x_of(x, y), x);
                moved |= r.x_of(x, y) != x || r.y_of(x, y) != y;
            }
        EXPECT_TRUE(moved);
        // Type 1 blocks are one pixel high and type 2 blocks one pixel wide; type 0 blocks are
        // square.
        expect_whole_blocks(r, c.type == 2 ? 1 : c.size, c.type == 1 ? 1 : c.size);
    }
}

TEST(BlockSwap, SliversWithPartialBlocksStayWhole)
{
    // The 4-pixel rest at x 96 may change rows but not columns, as no other column has slivers
    // that short.
    auto hor = shuffle(100, 40, 1, 24, 300, 0, 11); // 100 = 4 x 24 + 4
    expect_whole_blocks(hor, 24, 1);
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(hor.x_of(96, y), 96);
    auto ver = shuffle(40, 100, 2, 24, 300, 0, 11);
    expect_whole_blocks(ver, 1, 24);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(ver.y_of(x, 96), 96);
}

TEST(BlockSwap, OutOfRangeArgumentsStayInside)
{
    auto copy = shuffle(40, 30, 5, 16, 256, 0, 1); // unknown type: a copy
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(copy.dst[y * 40 + x], position(x, y));
    // These three calls check only what the helper does: the spare rows behind the output and the
    // auxiliary buffer must survive a zero or negative size and a negative amount.
    shuffle(40, 30, 0, 0, 256, 0, 1);
    shuffle(40, 30, 0, -3, 512, 0, 1);
    shuffle(40, 30, 1, 600, -9, 0, 1);
    auto huge = shuffle(40, 30, 0, 512, 100000, 0, 1); // one partial block: nothing moves
    EXPECT_EQ(huge.dst[0], position(0, 0));
}

// Whole arrangements computed independently from the generator's rules: each entry is
// the (column, row) of the source block drawn at that destination block, row-major.
TEST(BlockSwap, ArrangementsFollowTheGenerator)
{
    struct arrangement {
        int w, h, type, size, amount, rand_type;
        uint32_t seed;
        // Blocks per row with the partial one counted: 70 pixels at size 16 give 4 full blocks and
        // one of 6 pixels, so 5.
        int columns;
        std::vector<std::pair<int, int>> source;
    };
    const arrangement cases[] = {
        {64, 48, 0, 16, 200, 0, 5, 4,
         {{2, 1}, {1, 0}, {2, 0}, {0, 0}, {3, 2}, {1, 1}, {3, 0}, {3, 1}, {0, 1}, {0, 2}, {2, 2}, {1, 2}}},
        {70, 40, 0, 16, 256, 0, 0, 5,
         {{3, 0}, {2, 1}, {0, 0}, {1, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 1}, {1, 2}, {3, 2}, {2, 2}, {0, 2}, {4, 2}}},
        {40, 3, 1, 16, 128, 0, 9, 3, {{0, 2}, {1, 0}, {2, 0}, {0, 0}, {1, 1}, {2, 1}, {1, 2}, {0, 1}, {2, 2}}},
    };
    for (const arrangement &a : cases) {
        SCOPED_TRACE(testing::Message() << a.w << "x" << a.h << " seed " << a.seed);
        auto r = shuffle(a.w, a.h, a.type, a.size, a.amount, a.rand_type, a.seed);
        // The width holds for types 0 and 1, which are the ones in the table; a type 2 row would
        // need a width of 1.
        int bw = a.size, bh = a.type == 1 ? 1 : a.size;
        for (size_t i = 0; i < a.source.size(); ++i) {
            // Entry 4 of the first case is column 0, row 1, so the pixel at (0, 16) must come from
            // block (3, 2), which is (48, 32).
            int x0 = static_cast<int>(i % a.columns) * bw, y0 = static_cast<int>(i / a.columns) * bh;
            EXPECT_EQ(r.x_of(x0, y0), a.source[i].first * bw) << "block " << i;
            EXPECT_EQ(r.y_of(x0, y0), a.source[i].second * bh) << "block " << i;
        }
    }
}
