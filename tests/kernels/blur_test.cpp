/*
 * Checks the six neighbourhood blurs against a slow reference that sums a written-out list of taps
 * per byte and shifts the sum down. A kernel takes the addresses of two frame pointers, reads the
 * first buffer, writes the second and exchanges the pointers, so the tests keep copies of the
 * pointers to tell input from output. Pixels nearer to the edge than the kernel's margin are not
 * written, which is why buffers are prefilled with a marker. The last test follows a blur with the
 * border mirror, which has to cover that margin.
 */
#include "gfx/vector_lanes.h"
#include "kernels/blur.h"
#include "kernels/border.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One row describes one kernel. A tap (dx, dy) is read at that offset from the output pixel, and
// its weight is the number of times it is listed.
struct blur_case {
    int type;
    // Equals the largest offset among the taps in either direction, so a tap never reads outside
    // the frame.
    int margin;
    // Taps written out one by one, a repeated offset repeated.
    std::vector<std::pair<int, int>> taps;
};

// Rows stand in type order, since other tests index the table with type - 1. The tap counts are 4,
// 8, 8, 16, 16 and 32, all powers of two, so that a shift can divide the sum.
const std::vector<blur_case> blur_cases = {
    {1, 1, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}},
    {2, 1, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
    {3, 2, {{-2, 0}, {2, 0}, {0, 1}, {0, 2}, {-1, 1}, {-1, 1}, {1, 1}, {1, 1}}},
    {4, 2, {{-1, 0}, {1, 0}, {-2, 0}, {2, 0}, {0, 1}, {0, 1}, {0, 1}, {-1, 1}, {-1, 1}, {1, 1}, {1, 1}, {-2, 1}, {2, 1},
            {0, 2}, {-2, 2}, {2, 2}}},
    {5, 3, {{-3, 0}, {3, 0}, {-3, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 1}, {2, 2},
            {-2, 3}, {-1, 3}, {0, 3}, {1, 3}}},
    {6, 4, {{-4, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {4, 0},
            {-3, 1}, {-3, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1},
            {1, 1}, {1, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 1}, {3, 1},
            {-2, 2}, {0, 2}, {2, 2}, {-3, 3}, {-1, 3}, {1, 3}, {3, 3}, {0, 4}}},
};

// Smallest k with 2^k >= n: 16 gives 4, but so does 12, so the caller checks that 2^k equals the
// tap count.
int log2_of(size_t n)
{
    int k = 0;
    while ((size_t{1} << k) < n)
        ++k;
    return k;
}

constexpr uint32_t stale = 0x5A5A5A5A;

} // namespace

// Every type against the taps written out, on random bytes: the output region is the floor
// of the tap sum per byte, the margin keeps what the work frame held, and the pointers change
// places. By every body the processor has: rows of 24 pixels take the eight-pixel steps, the
// four-pixel steps and single pixels.
TEST(NeighbourhoodBlur, MatchesTapListsAndKeepsMargin)
{
    // The lane limit outlives the test. A destructor puts it back even when a failing ASSERT
    // returns early, so later tests do not run on a narrower body.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    for (const auto most : {vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(most);
        for (const blur_case &c : blur_cases) {
            SCOPED_TRACE(c.type);
            SCOPED_TRACE(most == vector_lanes::lanes::sse2 ? "sse2" : "widest");
            kernel_fixture fx(24, 20);
            fx.fill_random(fx.frame, 7 + c.type);
            fx.fill(fx.work[2], stale);
            uint32_t *in = fx.frame;
            // Taken before the call, because the kernel overwrites fx.work[2] with the input
            // pointer.
            uint32_t *out = fx.work[2];
            auto input = fx.snapshot(in);
            uint32_t *frame = in;
            blur_kernel_for_type(c.type)(&frame, &fx.work[2]);
            ASSERT_EQ(frame, out);
            ASSERT_EQ(fx.work[2], in);
            // The input must come through unchanged, as the reference sums below read their taps
            // from it.
            EXPECT_EQ(fx.snapshot(in), input);
            int k = log2_of(c.taps.size());
            ASSERT_EQ(size_t{1} << k, c.taps.size());
            for (int y = 0; y < fx.h; ++y)
                for (int x = 0; x < fx.w; ++x) {
                    // For margin 4 in this 24 x 20 frame the output region is x 4 to 19 and y 4 to
                    // 15.
                    bool inside = x >= c.margin && x < fx.w - c.margin && y >= c.margin && y < fx.h - c.margin;
                    uint32_t got = fx.at(out, x, y);
                    if (!inside) {
                        ASSERT_EQ(got, stale) << x << "," << y;
                        continue;
                    }
                    for (int b = 0; b < 4; ++b) {
                        int sum = 0;
                        for (auto [dx, dy] : c.taps)
                            sum += pixel_byte(fx.at(in, x + dx, y + dy), b);
                        // The sum is shifted once, at the end: four taps of 3, 2, 1 and 1 add up
                        // to 7 and give 7 >> 2 = 1, where shifting each tap first would give 0.
                        ASSERT_EQ(pixel_byte(got, b), sum >> k) << x << "," << y << " byte " << b;
                    }
                }
            EXPECT_TRUE(fx.spare_row_intact(out));
        }
    }
}

// With 2^k equal taps the shift undoes the sum exactly, for instance 200 x 32 >> 5 = 200, so there
// is no rounding loss to allow for. Alpha is averaged like the colours.
TEST(NeighbourhoodBlur, UniformFrameStaysUniformInAllFourBytes)
{
    for (int type = 1; type <= 6; ++type) {
        kernel_fixture fx(16, 16);
        fx.fill(fx.frame, 0xFFC8640Bu);
        uint32_t *frame = fx.frame;
        blur_kernel_for_type(type)(&frame, &fx.work[0]);
        int m = blur_cases[type - 1].margin;
        for (int y = m; y < 16 - m; ++y)
            for (int x = m; x < 16 - m; ++x)
                ASSERT_EQ(fx.at(frame, x, y), 0xFFC8640Bu) << type;
    }
}

TEST(NeighbourhoodBlur, SingleWhitePixelFootprints)
{
    // Type 1: 63 at the four direct neighbours, 0 at its own place.
    {
        // One white tap out of four gives 255 >> 2 = 63, which is 0x3F in all four bytes. The
        // pixel itself is not among its own taps, so its place turns black.
        kernel_fixture fx(16, 16);
        fx.at(fx.frame, 8, 8) = 0xFFFFFFFF;
        uint32_t *frame = fx.frame;
        blur_cross4(&frame, &fx.work[1]);
        EXPECT_EQ(fx.at(frame, 8, 8), 0u);
        for (auto [x, y] : std::vector<std::pair<int, int>>{{7, 8}, {9, 8}, {8, 7}, {8, 9}})
            EXPECT_EQ(fx.at(frame, x, y), 0x3F3F3F3Fu);
        EXPECT_EQ(fx.at(frame, 7, 7), 0u);
    }
    // Type 5: only its own row and the three rows above it light up.
    {
        kernel_fixture fx(32, 32);
        fx.at(fx.frame, 16, 16) = 0xFFFFFFFF;
        uint32_t *frame = fx.frame;
        blur_cross4_d4(&frame, &fx.work[1]);
        // Starts and ends at margin 3, since pixels further out are not the kernel's output. The
        // taps reach 0 to 3 rows down, so the white pixel in row 16 is seen from rows 13 to 16.
        for (int y = 3; y < 29; ++y) {
            bool lit = false;
            for (int x = 3; x < 29; ++x)
                lit |= fx.at(frame, x, y) != 0;
            EXPECT_EQ(lit, y >= 13 && y <= 16) << y;
        }
    }
}

// Two exchanges cancel out, even between different kernels: after an even number of passes the
// result is back in the buffer that held the source.
TEST(NeighbourhoodBlur, SecondCallHandsTheFirstBufferBack)
{
    kernel_fixture fx(16, 16);
    uint32_t *a = fx.frame;
    uint32_t *b = fx.work[3];
    uint32_t *frame = a;
    blur_ring8(&frame, &fx.work[3]);
    blur_sparse16_r4(&frame, &fx.work[3]);
    EXPECT_EQ(frame, a);
    EXPECT_EQ(fx.work[3], b);
    EXPECT_EQ(blur_kernel_for_type(0), nullptr);
    EXPECT_EQ(blur_kernel_for_type(7), nullptr);
}

TEST(NeighbourhoodBlur, TooSmallFrameOnlyExchangesPointers)
{
    // Margin 4 leaves x >= 4 and x < 4, an empty range. The pointers still change places, so the
    // caller's frame now shows the old contents of the work buffer.
    kernel_fixture fx(8, 8); // no output region for margin 4
    fx.fill(fx.work[0], stale);
    uint32_t *in = fx.frame;
    uint32_t *frame = in;
    blur_sparse16_r4(&frame, &fx.work[0]);
    EXPECT_EQ(fx.work[0], in);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(frame[i], stale);
}

TEST(NeighbourhoodBlur, Smooth3x3WritesTheInteriorOfAnotherFrame)
{
    kernel_fixture fx(12, 10);
    fx.fill_random(fx.frame, 3);
    uint32_t *dst = fx.new_frame();
    fx.fill(dst, stale);
    uint32_t *work = fx.new_frame();
    // A local copy, so the exchange leaves fx.frame pointing at the source.
    uint32_t *frame = fx.frame;
    smooth3x3(fx.frame, dst);
    blur_ring8(&frame, &work); // the same arithmetic through the two-buffer form
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            bool margin = x == 0 || y == 0 || x == 11 || y == 9;
            ASSERT_EQ(fx.at(dst, x, y), margin ? stale : fx.at(frame, x, y));
        }
}

// The BLUR effect's sequence: blur, then mirror the margin back in.
TEST(NeighbourhoodBlur, MirroredMarginAfterBlurLeavesNoStalePixels)
{
    // Same widths as the margins in blur_cases. A narrower border would leave a ring of stale
    // pixels between the mirrored edge and the blurred interior.
    const int border[] = {1, 1, 2, 2, 3, 4};
    for (int type = 1; type <= 6; ++type) {
        kernel_fixture fx(20, 18);
        fx.fill(fx.frame, 0x80402010u);
        fx.fill(fx.work[0], stale);
        uint32_t *frame = fx.frame;
        blur_kernel_for_type(type)(&frame, &fx.work[0]);
        frame_border_mirror(frame, border[type - 1]);
        for (int i = 0; i < 20 * 18; ++i)
            ASSERT_EQ(frame[i], 0x80402010u) << "type " << type << " pixel " << i;
    }
}
