#include "kernels/luma_grid.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

namespace {
const uint8_t white[3] = {255, 255, 255};

std::vector<uint32_t> grid(kernel_fixture &f, uint32_t fill, uint8_t clear, int cx, int cy, int scale, int cellx, int celly)
{
    f.fill(f.frame, fill);
    luma_height_grid(f.frame, clear, cx, cy, scale, scale, cellx, celly, scale, scale, white, 255);
    return f.snapshot(f.frame);
}
}

TEST(LumaGrid, BrightnessMovesThePointsByScaleTimesOffset)
{
    kernel_fixture f(160, 120);
    // Black gives v = -19: at scale 256 every point moves 19 pixels left and up, the same
    // picture as a mid-grey frame (v = 0) whose origins sit 19 pixels up and left.
    auto black = grid(f, 0x00000000u, 1, 0, 0, 256, 1, 1);
    auto grey = grid(f, 0x00807F7Fu, 1, -19, -19, 0, 1 - 19, 1 - 19); // B + G + R = 381
    EXPECT_EQ(black, grey);
    EXPECT_TRUE(f.spare_row_intact(f.frame));
}

TEST(LumaGrid, ClearDecidesWhetherThePictureStays)
{
    kernel_fixture f(160, 120);
    // White lines over a cleared frame leave only greys; without clearing the picture shows
    // between the lines.
    auto cleared = grid(f, 0x00102030u, 1, 0, 0, 0, 160 / 128, 120 / 96);
    int lit = 0;
    for (int i = 0; i < 160 * 120; ++i) {
        const uint32_t p = cleared[i];
        ASSERT_EQ(pixel_byte(p, 0), pixel_byte(p, 1));
        ASSERT_EQ(pixel_byte(p, 1), pixel_byte(p, 2));
        lit += p != 0;
    }
    EXPECT_GT(lit, 160 * 120 / 10);
    auto kept = grid(f, 0x00102030u, 0, 0, 0, 0, 160 / 128, 120 / 96);
    int background = 0;
    for (int i = 0; i < 160 * 120; ++i)
        background += kept[i] == 0x00102030u;
    EXPECT_GT(background, 0);
    EXPECT_LT(background, 160 * 120 - lit / 2);
}

TEST(LumaGrid, StaysInsideSmallFramesAndFarPoints)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{64, 48}}) {
        kernel_fixture f(w, h);
        f.fill(f.frame, 0x00FFFFFFu);
        luma_height_grid(f.frame, 0, -5000, 4000, 30000, -30000, 9000, -9000, 30000, 30000, white, 128);
        EXPECT_TRUE(f.spare_row_intact(f.frame));
    }
}
