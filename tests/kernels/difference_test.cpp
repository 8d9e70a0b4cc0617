/*
 * Checks the frame difference kernels and the saturating subtraction table. A kernel compares the
 * frame with a history buffer passed in by the caller, rewrites the frame according to the mode
 * and stores the frame's earlier content as the new history, so a call's result depends on the one
 * before. The tests give both buffers known values and look at both afterwards; an unknown mode
 * must change neither.
 */
#include "core/memory.h"
#include "gfx/tables.h"
#include "kernels/difference.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>


TEST(SatSubTable, HoldsClampedDifferencesAndIsCountedOnce)
{
    // Another test in the same process may have built the table already, so the growth by 256 *
    // 256 = 65536 bytes is checked only if it was still null.
    const bool fresh = sat_sub_table == nullptr;
    const int64_t before = mem_usage.load();
    sat_sub_table_init();
    ASSERT_NE(sat_sub_table, nullptr);
    if (fresh) {
        EXPECT_EQ(mem_usage.load(), before + 65536);
    }
    uint8_t *first = sat_sub_table;
    int64_t usage = mem_usage.load();
    sat_sub_table_init(); // a second start keeps the table and its count
    EXPECT_EQ(sat_sub_table, first);
    EXPECT_EQ(mem_usage.load(), usage);
    struct { int a, b, v; } cases[] = {{0, 0, 0}, {255, 0, 255}, {0, 255, 0}, {200, 55, 145}, {55, 200, 0}, {7, 7, 0}};
    for (auto c : cases)
        EXPECT_EQ(sat_sub_table[c.a * 256 + c.b], c.v);
}

TEST(FrameDifference, ModesOnRisingFallingAndEqualBytes)
{
    // c and h for the four bytes: rising, falling, equal, saturating in mode 1.
    const uint32_t cur = make_pixel(100, 40, 77, 250);
    const uint32_t old = make_pixel(60, 90, 77, 10);
    // With d = max(c - h, 0), mode 0 gives d, mode 1 gives c + d capped at 255 and mode 2 gives c
    // - d. The last byte has d = 250 - 10 = 240, hence 240, 255 and 10.
    struct { int mode; uint32_t want; } cases[] = {
        {0, make_pixel(40, 0, 0, 240)},
        {1, make_pixel(140, 40, 77, 255)},
        {2, make_pixel(60, 40, 77, 10)},
        {3, cur},
        {-1, cur},
    };
    for (auto c : cases) {
        kernel_fixture fx(6, 4);
        fx.fill(fx.frame, cur);
        uint32_t *history = fx.new_frame();
        fx.fill(history, old);
        frame_difference(history, c.mode, fx.frame);
        for (int i = 0; i < 24; ++i) {
            ASSERT_EQ(fx.frame[i], c.want) << c.mode;
            ASSERT_EQ(history[i], c.mode >= 0 && c.mode <= 2 ? cur : old) << c.mode;
        }
        EXPECT_TRUE(fx.spare_row_intact(history));
    }
}

TEST(FrameDifference, SecondIdenticalFrameTurnsBlackInNormalMode)
{
    for (int mode = 0; mode < 3; ++mode) {
        kernel_fixture fx(8, 4);
        fx.fill_random(fx.frame, 2);
        auto input = fx.snapshot(fx.frame);
        uint32_t *history = fx.new_frame();
        frame_difference(history, mode, fx.frame); // zero history: d = c
        // The first call has overwritten the frame, with 0 in mode 2 for instance, so the same
        // input is put back. The second call then has d = 0.
        for (int i = 0; i < 32; ++i)
            fx.frame[i] = input[i];
        frame_difference(history, mode, fx.frame);
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(fx.frame[i], mode == 0 ? 0u : input[i]);
            ASSERT_EQ(history[i], input[i]);
        }
    }
}

TEST(FrameDifference, OddWidthLeavesTheLastPixelsOfMemoryAlone)
{
    kernel_fixture fx(5, 3); // pairs cover the first 12 of 15 pixels
    fx.fill(fx.frame, 0x80808080u);
    uint32_t *history = fx.new_frame();
    frame_difference(history, 0, fx.frame);
    // Only the history shows which pixels were handled, as the frame looks the same either way.
    // The pairs run through memory, so column 4 of row 0 is still covered.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(fx.frame[i], 0x80808080u) << i; // d = c against a zero history
        EXPECT_EQ(history[i], i < 12 ? 0x80808080u : 0u) << i;
    }
}

TEST(FrameDifferenceGrey, BlueBytesThroughTheBlendTable)
{
    sat_sub_table_init();
    const uint32_t cur = make_pixel(180, 1, 2, 99);
    const uint32_t old = make_pixel(100, 200, 200, 7);
    // Only blue counts: 180 - 100 = 80. Half of it selects blend row 168 or 87; halving keeps even
    // a difference of 255 within rows 0..255.
    const int d = 80;
    struct { int mode; int grey; } cases[] = {
        {0, d},
        {1, coltab[128 + (d >> 1)][180]},
        {2, coltab[127 - (d >> 1)][180]},
    };
    for (auto c : cases) {
        kernel_fixture fx(4, 4);
        fx.fill(fx.frame, cur);
        uint32_t *history = fx.new_frame();
        fx.fill(history, old);
        frame_difference_grey(history, c.mode, fx.frame);
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(fx.frame[i], make_pixel(c.grey, c.grey, c.grey, 0)) << c.mode;
            ASSERT_EQ(history[i], cur);
        }
    }
    // With the built-in blend table: light brightens, shadow darkens.
    EXPECT_GT(cases[1].grey, 180);
    EXPECT_LT(cases[2].grey, 180);
}

TEST(FrameDifferenceGrey, FallingFrameAndUnknownModes)
{
    kernel_fixture fx(4, 4);
    fx.fill(fx.frame, make_pixel(50, 60, 70, 80));
    uint32_t *history = fx.new_frame();
    fx.fill(history, make_pixel(90, 0, 0, 0));
    frame_difference_grey(history, 0, fx.frame);
    // Blue falls from 90 to 50, so d is 0 although green and red rise.
    EXPECT_EQ(fx.frame[5], 0u);
    EXPECT_EQ(history[5], make_pixel(50, 60, 70, 80));
    for (int mode : {3, 255}) {
        fx.fill(fx.frame, 0x11223344u);
        frame_difference_grey(history, mode, fx.frame);
        EXPECT_EQ(fx.frame[5], 0x11223344u);
        EXPECT_EQ(history[5], make_pixel(50, 60, 70, 80));
    }
    frame_difference_grey(history, 0, nullptr); // no frame: nothing to do, nothing touched
    frame_difference(history, 0, nullptr);
    EXPECT_EQ(history[5], make_pixel(50, 60, 70, 80));
}

// Two channels each keep their own history: interleaved calls do not disturb each other.
TEST(FrameDifference, HistoriesArePerChannel)
{
    kernel_fixture fx(4, 2);
    uint32_t *hist_a = fx.new_frame(), *hist_b = fx.new_frame();
    uint32_t *a = fx.new_frame(), *b = fx.new_frame();
    fx.fill(a, 0x10101010u);
    frame_difference(hist_a, 0, a);
    fx.fill(b, 0x40404040u);
    frame_difference(hist_b, 0, b);
    fx.fill(a, 0x30303030u);
    frame_difference(hist_a, 0, a);
    // 0x30 - 0x10 = 0x20 per byte; had b's call replaced this history, 0x30 - 0x40 would have
    // clamped to 0.
    EXPECT_EQ(a[0], 0x20202020u);
    EXPECT_EQ(hist_b[0], 0x40404040u);
}
