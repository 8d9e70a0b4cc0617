#include "kernels/contour.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

namespace {
const uint32_t white = make_pixel(255, 255, 255, 255), black = make_pixel(0, 0, 0, 255);
}

TEST(Contour, LumaLevelsBetweenHalves)
{
    kernel_fixture f(16, 10);
    // Top half white, bottom half black: the last white row and the first black row stay.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            f.at(f.frame, x, y) = y < 5 ? white : black;
    uint32_t *frame = f.frame, *work = f.work[0];
    contour_luma(&frame, &work, 16, 0);
    EXPECT_EQ(frame, f.work[0]);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            const int q = y * 16 + x;
            const bool inner = q >= 16 + 1 && q <= 8 * 16 + 14; // (1, 1) .. (W - 2, H - 2) in memory order
            const bool kept = inner && (y == 4 || y == 5);
            EXPECT_EQ(f.at(frame, x, y), kept ? f.at(f.frame, x, y) : 0u) << x << "," << y;
        }

    // Left half black, right half white: the last black pixel of each inner row and the row's
    // last pixel (whose next pixel starts a black row) stay; the first white pixel does not.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            f.at(f.frame, x, y) = x < 8 ? black : white;
    frame = f.frame;
    work = f.work[0];
    contour_luma(&frame, &work, 16, 0);
    EXPECT_EQ(f.at(frame, 7, 4), black);
    EXPECT_EQ(f.at(frame, 8, 4), 0u);
    EXPECT_EQ(f.at(frame, 15, 4), white);
    EXPECT_EQ(f.at(frame, 3, 4), 0u);
}

TEST(Contour, UniformFramesStepLimitsAndModes)
{
    kernel_fixture f(12, 8);
    f.fill(f.frame, make_pixel(90, 90, 90, 200));
    auto before = f.snapshot(f.frame);
    for (uint8_t mode : {1, 2, 7}) {
        uint32_t *frame = f.frame, *work = f.work[0];
        contour_luma(&frame, &work, 16, mode);
        contour_rgb(&frame, &work, 16, mode);
        EXPECT_EQ(frame, f.frame);
        EXPECT_EQ(f.snapshot(frame), before);
    }
    // Step 255: the only level 765 is never exceeded.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            f.at(f.frame, x, y) = (x + y) % 2 ? white : black;
    uint32_t *frame = f.frame, *work = f.work[0];
    contour_luma(&frame, &work, 255, 0);
    for (int i = 0; i < 12 * 8; ++i)
        ASSERT_EQ(frame[i], 0u);
    // Mode 2 turns a kept pixel black in all four bytes; mode 1 doubles it, capped.
    frame = f.frame;
    work = f.work[1];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            f.at(f.frame, x, y) = y < 4 ? make_pixel(100, 100, 100, 100) : black;
    contour_luma(&frame, &work, 16, 2);
    EXPECT_EQ(frame, f.frame);
    EXPECT_EQ(f.at(frame, 5, 3), 0u);
    EXPECT_EQ(f.at(frame, 5, 2), make_pixel(100, 100, 100, 100));
    EXPECT_TRUE(f.spare_row_intact(f.frame));
}

TEST(Contour, RgbKeepsLevelCrossingsPerChannel)
{
    kernel_fixture f(256, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x)
            f.at(f.frame, x, y) = make_pixel(x, 77, 77, 255);
    uint32_t *frame = f.frame, *work = f.work[0];
    contour_rgb(&frame, &work, 16, 0);
    for (int x = 1; x < 255; ++x) {
        const bool kept = x >= 16 && x <= 241 && (x % 16 == 0 || x % 16 == 1);
        EXPECT_EQ(f.at(frame, x, 2), kept ? make_pixel(x, 0, 0, 0) : 0u) << x;
    }
}

TEST(Anaglyph, SpreadsLumaSideways)
{
    kernel_fixture f(40, 3);
    f.fill(f.frame, 0);
    f.at(f.frame, 20, 1) = white;
    f.at(f.frame, 39, 2) = white;
    uint32_t *frame = f.frame, *work = f.work[0];
    anaglyph_luma_depth(&frame, &work, f.aux[0], 10);
    EXPECT_EQ(frame, f.work[0]);
    EXPECT_EQ(work, f.frame);
    for (int x = 0; x < 40; ++x) {
        const uint32_t expect = x >= 10 && x <= 20 ? make_pixel(255, 0, 0, 0)
                                : x >= 21 && x <= 29 ? make_pixel(0, 0, 255, 0) : 0u;
        EXPECT_EQ(f.at(frame, x, 1), expect) << x;
    }
    // At the right edge: blue into 29..38, nothing into the pixel itself.
    EXPECT_EQ(f.at(frame, 29, 2), make_pixel(255, 0, 0, 0));
    EXPECT_EQ(f.at(frame, 38, 2), make_pixel(255, 0, 0, 0));
    EXPECT_EQ(f.at(frame, 39, 2), 0u);
    // Level 0 writes nothing; levels past 320 are bounded.
    uint32_t *again = work, *work2 = frame;
    anaglyph_luma_depth(&again, &work2, f.aux[0], 0);
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(again[i], 0u);
    anaglyph_luma_depth(&again, &work2, f.aux[0], 100000);
    EXPECT_TRUE(f.spare_row_intact(again));
}
