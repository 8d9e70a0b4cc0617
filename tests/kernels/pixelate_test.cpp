#include "kernels/pixelate.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

TEST(PixelateInterpolate, UniformFrameIsUnchanged)
{
    kernel_fixture fx(64, 48);
    fx.fill(fx.frame, 0x7B3C8A11u);
    pixelate_interpolate(fx.frame, 0);
    for (int i = 0; i < 64 * 48; ++i)
        ASSERT_EQ(fx.frame[i], 0x7B3C8A11u);
}

TEST(PixelateInterpolate, LevelAboveEveryRangeGivesFourByFourTileMeans)
{
    for (int level : {255, 511}) { // 511: the low byte is used
        kernel_fixture fx(20, 12);
        fx.fill_random(fx.frame, 77);
        auto in = fx.snapshot(fx.frame);
        pixelate_interpolate(fx.frame, level);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                int sum[3] = {0, 0, 0};
                for (int y = 3 * j; y < 3 * j + 3; ++y)
                    for (int x = 5 * i; x < 5 * i + 5; ++x)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += pixel_byte(in[y * 20 + x], c);
                for (int y = 3 * j; y < 3 * j + 3; ++y)
                    for (int x = 5 * i; x < 5 * i + 5; ++x) {
                        uint32_t p = fx.at(fx.frame, x, y);
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(pixel_byte(p, c), sum[c] / 15);
                        ASSERT_EQ(pixel_byte(p, 3), pixel_byte(in[y * 20 + x], 3));
                    }
            }
    }
}

// At 1280 x 720, level 1: the top-left tile splits down to the 2 x 1 block of (0, 0) and (1, 0).
TEST(PixelateInterpolate, TwoPixelBlocksKeepWideRanges)
{
    struct { int b0, b1, want0, want1; } cases[] = {{200, 0, 200, 0}, {60, 0, 30, 30}, {0, 65, 0, 65}, {0, 64, 32, 32}};
    for (auto c : cases) {
        kernel_fixture fx(1280, 720);
        fx.at(fx.frame, 0, 0) = make_pixel(c.b0, 0, 0, 0);
        fx.at(fx.frame, 1, 0) = make_pixel(c.b1, 0, 0, 0);
        pixelate_interpolate(fx.frame, 1);
        EXPECT_EQ(fx.at(fx.frame, 0, 0), make_pixel(c.want0, 0, 0, 0)) << c.b0 << "/" << c.b1;
        EXPECT_EQ(fx.at(fx.frame, 1, 0), make_pixel(c.want1, 0, 0, 0));
        EXPECT_EQ(fx.at(fx.frame, 2, 0), 0u);
    }
}

TEST(PixelateInterpolate, BytesAreIndependentAndMeansTruncate)
{
    kernel_fixture fx(16, 16);
    // Tile (0, 0) is 4 x 4: B alternates 0/1 (range 1), G holds a wide step (range 200),
    // R is flat.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            fx.at(fx.frame, x, y) = make_pixel((x + y) & 1, x < 2 ? 0 : 200, 50, 9);
    pixelate_interpolate(fx.frame, 10);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t p = fx.at(fx.frame, x, y);
            EXPECT_EQ(pixel_byte(p, 0), 0);                 // mean of eight 0s and eight 1s
            EXPECT_EQ(pixel_byte(p, 1), x < 2 ? 0 : 200);   // split: each 2 x 2 quadrant flat
            EXPECT_EQ(pixel_byte(p, 2), 50);
            EXPECT_EQ(pixel_byte(p, 3), 9);
        }
}

TEST(PixelateInterpolate, OddBlockEdgesAndUncoveredBandsKeepTheirValues)
{
    // 22 x 14: tiles of 5 x 3 leave columns 20..21 and rows 12..13 outside the grid; a split
    // 5 x 3 tile leaves its column 4 and row 2 outside its quadrants.
    kernel_fixture fx(22, 14);
    fx.fill_random(fx.frame, 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            fx.at(fx.frame, x, y) = make_pixel(x == 0 && y == 0 ? 255 : 0, 0, 0, 0);
    auto in = fx.snapshot(fx.frame);
    pixelate_interpolate(fx.frame, 0);
    for (int y = 0; y < 14; ++y)
        for (int x = 20; x < 22; ++x)
            ASSERT_EQ(fx.at(fx.frame, x, y), in[y * 22 + x]);
    for (int y = 12; y < 14; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ(fx.at(fx.frame, x, y), in[y * 22 + x]);
    // Tile (0, 0), byte B: the 2 x 1 quadrant of (0, 0) and (1, 0) has range 255 and is kept.
    EXPECT_EQ(pixel_byte(fx.at(fx.frame, 0, 0), 0), 255);
    EXPECT_EQ(pixel_byte(fx.at(fx.frame, 4, 1), 0), 0);
    EXPECT_TRUE(fx.spare_row_intact(fx.frame));
}

TEST(PixelateInterpolate, WideShallowFramesAndTinyFramesStayInside)
{
    for (auto [w, h] : {std::pair{1600, 900}, {3, 3}, {1, 1}, {7, 2}}) {
        kernel_fixture fx(w, h);
        fx.fill_random(fx.frame, 12);
        pixelate_interpolate(fx.frame, 3);
        EXPECT_TRUE(fx.spare_row_intact(fx.frame));
    }
    // 1600 x 900 ends in 3 x 1 blocks whose quadrants have no rows: a wide range stays.
    kernel_fixture fx(1600, 900);
    fx.at(fx.frame, 0, 0) = make_pixel(0, 0, 250, 0);
    fx.at(fx.frame, 1, 0) = make_pixel(0, 0, 0, 0);
    fx.at(fx.frame, 2, 0) = make_pixel(0, 0, 7, 0);
    pixelate_interpolate(fx.frame, 1);
    EXPECT_EQ(pixel_byte(fx.at(fx.frame, 0, 0), 2), 250);
    EXPECT_EQ(pixel_byte(fx.at(fx.frame, 2, 0), 2), 7);
}

// The frame-wide pass handles B, G and R together; it must equal the one-byte block step run
// on every tile and byte alone.
TEST(PixelateInterpolate, EqualsTheOneByteBlockStepOnEveryTile)
{
    struct { int w, h, level; } cases[] = {{64, 48, 20}, {90, 50, 40}, {37, 29, 8}, {160, 120, 0}, {128, 72, 100}, {80, 32, 12}, {1280, 720, 24}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " level " << c.level);
        kernel_fixture fx(c.w, c.h);
        // Flat patches with small noise, and a few wide steps, so blocks fill, split and keep.
        uint32_t s = 99;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                s = s * 1664525u + 1013904223u;
                int n = static_cast<int>(s >> 28);
                int base = ((x / 11) * 53 + (y / 7) * 91) & 0xFF;
                fx.at(fx.frame, x, y) = make_pixel((base + n) & 0xFF, (x * 4 + n) & 0xFF, (y % 13 < 6 ? 10 : 240) + n % 4, 77);
            }
        uint32_t *expected = fx.new_frame();
        for (int i = 0; i < c.w * c.h; ++i)
            expected[i] = fx.frame[i];
        int tw = c.w >> 2, th = c.h >> 2;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                for (int b = 0; b < 3; ++b)
                    pixelate_quad_block(reinterpret_cast<uint8_t *>(expected + j * th * c.w + i * tw) + b, tw, th, c.level);
        pixelate_interpolate(fx.frame, c.level);
        for (int i = 0; i < c.w * c.h; ++i)
            ASSERT_EQ(fx.frame[i], expected[i]) << i;
    }
}
