#include "kernels/contour.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
const uint32_t white = make_pixel(255, 255, 255, 255), black = make_pixel(0, 0, 0, 255);

// The anaglyph painted span by span as the rule reads: a cleared picture; each pixel in row
// order writes its luma e = (B + G + R) / 3 into the blue byte of columns left .. x and the
// red byte of columns x + 1 .. right - 1, with f = level * e / 255, left = x - f (0 when
// that is <= 0), right = x + f (W - 1 when that is past it), nothing when left = right.
std::vector<uint32_t> anaglyph_painted(const std::vector<uint32_t> &src, int w, int h, int level)
{
    std::vector<uint32_t> out(src.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[y * w + x];
            const int e = static_cast<int>((p & 255) + (p >> 8 & 255) + (p >> 16 & 255)) / 3;
            const int f = level * e / 255;
            const int left = x - f <= 0 ? 0 : x - f, right = x + f > w - 1 ? w - 1 : x + f;
            if (left == right)
                continue;
            for (int k = left; k < right; ++k) {
                uint8_t *bytes = reinterpret_cast<uint8_t *>(&out[y * w + k]);
                bytes[k <= x ? 0 : 2] = static_cast<uint8_t>(e);
            }
        }
    return out;
}

// Pictures that give the spans different shapes: any bytes; black with rare bright pixels
// (long spans over empty stretches); lumas 0 .. 5, so f is mostly 0, 1 or 2 (spans that are
// empty or end at once); a brightness ramp along the row with noise (spans whose reach
// rises and falls a little from pixel to pixel).
enum class anaglyph_picture { any, sparse_bright, near_black, noisy_ramp };

uint32_t anaglyph_pixel(anaglyph_picture kind, int x, int w, uint32_t random)
{
    const int r = static_cast<int>(random >> 8);
    switch (kind) {
    case anaglyph_picture::any:
        return random;
    case anaglyph_picture::sparse_bright:
        return r % 23 == 0 ? make_pixel(r & 255, 255, 200, 255) : make_pixel(0, 0, 0, 255);
    case anaglyph_picture::near_black: {
        const int v = r % 6;
        return make_pixel(v, v, v, r & 255);
    }
    case anaglyph_picture::noisy_ramp: {
        const int v = std::min(255, std::max(0, x * 255 / std::max(1, w - 1) + r % 9 - 4));
        return make_pixel(v, 255 - v, v, 255);
    }
    }
    return 0;
}
} // namespace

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

TEST(Anaglyph, EqualsTheSpansPaintedOneByOne)
{
    struct size_case {
        int w, h;
    };
    const size_case sizes[] = {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {40, 3}, {333, 4}, {700, 2}};
    const anaglyph_picture pictures[] = {anaglyph_picture::any, anaglyph_picture::sparse_bright,
                                         anaglyph_picture::near_black, anaglyph_picture::noisy_ramp};
    const int levels[] = {0, 1, 2, 13, 160, 255, 320};
    uint32_t seed = 1;
    for (const size_case &size : sizes)
        for (anaglyph_picture picture : pictures)
            for (int level : levels) {
                SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + ", picture " +
                             std::to_string(static_cast<int>(picture)) + ", level " + std::to_string(level));
                kernel_fixture f(size.w, size.h);
                f.fill_random(f.work[0], seed); // every pixel of the result must be written
                std::vector<uint32_t> src(static_cast<size_t>(size.w) * size.h);
                for (size_t i = 0; i < src.size(); ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    src[i] = f.at(f.frame, static_cast<int>(i % size.w), static_cast<int>(i / size.w)) =
                        anaglyph_pixel(picture, static_cast<int>(i % size.w), size.w, seed);
                }
                uint32_t *frame = f.frame, *work = f.work[0];
                anaglyph_luma_depth(&frame, &work, f.aux[1], level);
                ASSERT_EQ(std::vector<uint32_t>(frame, frame + src.size()),
                          anaglyph_painted(src, size.w, size.h, level));
                EXPECT_TRUE(f.spare_row_intact(frame));
                for (size_t i = 0; i < src.size(); ++i)
                    ASSERT_EQ(f.aux[1][i], ((src[i] & 255) + (src[i] >> 8 & 255) + (src[i] >> 16 & 255)) / 3) << i;
            }
}
