/*
 * Checks a wrapping whole-frame shift and two single-channel row rotations against positions
 * worked out by modular arithmetic. The frame tests compare each destination pixel with the source
 * pixel it should come from. The row tests number the pixels of one byte channel and fill the
 * other bytes with fixed values, so a wrong source position or a write outside the channel shows
 * up.
 */
#include "kernels/shift.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <climits>

TEST(FrameShiftWrap, MovesRightAndUpWithWrapAround)
{
    struct { int dx, dy; } cases[] = {{0, 0}, {1, 0}, {0, 1}, {15, 9}, {7, 3}, {-1, -1}, {16 * 5 + 2, -21}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        kernel_fixture fx(16, 10);
        fx.fill_random(fx.frame, 5);
        uint32_t *dst = fx.work[0];
        frame_shift_wrap(dst, fx.frame, c.dx, c.dy);
        // C++ remainders take the dividend's sign, so adding the size and reducing again gives a
        // non-negative shift: dy -21 becomes -1, then 9.
        int dx = ((c.dx % 16) + 16) % 16, dy = ((c.dy % 10) + 10) % 10;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(fx.at(dst, x, y), fx.at(fx.frame, (x - dx + 16) % 16, (y + dy) % 10));
        EXPECT_TRUE(fx.spare_row_intact(dst));
    }
}

TEST(FrameShiftWrap, TellingPixels)
{
    kernel_fixture fx(16, 10);
    fx.fill_random(fx.frame, 6);
    uint32_t *dst = fx.work[0];
    frame_shift_wrap(dst, fx.frame, 15, 9);
    // With dx 15 and dy 9, x is (0 - 15 + 16) % 16 = 1 and y is 9.
    EXPECT_EQ(fx.at(dst, 0, 0), fx.at(fx.frame, 1, 9));
    frame_shift_wrap(dst, fx.frame, 0, 1);
    EXPECT_EQ(fx.at(dst, 3, 0), fx.at(fx.frame, 3, 1));
    EXPECT_EQ(fx.at(dst, 3, 9), fx.at(fx.frame, 3, 0));
    frame_shift_wrap(dst, fx.frame, 1, 0);
    EXPECT_EQ(fx.at(dst, 0, 4), fx.at(fx.frame, 15, 4));
    EXPECT_EQ(fx.at(dst, 5, 4), fx.at(fx.frame, 4, 4));
}

namespace {

// A row whose pixel k holds k + 1 in byte c and 0xEE in the other bytes of the destination.
struct row_pair {
    std::vector<uint8_t> src, dst;
    explicit row_pair(int w, int c) : src(4 * w), dst(4 * w, 0xEE)
    {
        // Numbering starts at 1, so a zero in the result can only be fill; 0x77 differs from 0xEE,
        // so a neighbouring byte copied by mistake is noticed.
        for (int k = 0; k < w; ++k)
            for (int b = 0; b < 4; ++b)
                src[4 * k + b] = static_cast<uint8_t>(b == c ? k + 1 : 0x77);
    }
};

} // namespace

TEST(RowChannelRotate, ModuloTurnsLeftByAnyAmount)
{
    const int w = 16;
    kernel_fixture fx(w, 16);
    int64_t cases[] = {0, w, -w, 5 * w, -1, 1, 1 + 7 * w, 3, INT32_MIN, INT32_MAX, -37};
    for (int c = 0; c < 3; ++c)
        for (int64_t n : cases) {
            row_pair r(w, c);
            row_channel_rotate_mod(r.src.data() + c, r.dst.data() + c, static_cast<int32_t>(n));
            // For -37 the remainder is -5 and the left turn 11, so pixel 0 must hold 12.
            int shift = static_cast<int>(((n % w) + w) % w);
            for (int k = 0; k < w; ++k) {
                ASSERT_EQ(r.dst[4 * k + c], (k + shift) % w + 1) << n;
                for (int b = 0; b < 4; ++b) {
                    if (b != c) {
                        ASSERT_EQ(r.dst[4 * k + b], 0xEE);
                    }
                }
            }
        }
}

TEST(RowChannelRotate, ShiftsWithoutWrapFillingZeros)
{
    const int w = 16;
    kernel_fixture fx(w, 16);
    // The expected left shift is n folded by multiples of 16 into -8..7: 9 becomes -7, so pixels
    // 0..6 are zero and pixel 7 holds 1.
    struct { int n; int left; } cases[] = {{0, 0}, {3, 3}, {-3, -3}, {7, 7}, {8, -8}, {-8, -8}, {9, -7}, {16 + 2, 2}, {-15, 1}};
    for (auto c : cases)
        for (int ch = 0; ch < 3; ++ch) {
            row_pair r(w, ch);
            row_channel_rotate(r.src.data() + ch, r.dst.data() + ch, c.n);
            for (int k = 0; k < w; ++k) {
                int from = k + c.left;
                int want = from >= 0 && from < w ? from + 1 : 0;
                ASSERT_EQ(r.dst[4 * k + ch], want) << "n " << c.n << " k " << k;
                for (int b = 0; b < 4; ++b) {
                    if (b != ch) {
                        ASSERT_EQ(r.dst[4 * k + b], 0xEE);
                    }
                }
            }
        }
}
