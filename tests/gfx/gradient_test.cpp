/*
 * Checks the gradient drawers against factors in 256ths: one drawer fills a run of pixels from a
 * single colour, the other scales a whole source row into successive rows. Mode 0 copies, mode 1
 * ramps up from 0 and mode 2 ramps down from 255. Expected pixels are either written out or
 * computed by scaled(), and guard pixels round the output show writes past the run.
 */
#include "gfx/gradient.h"
#include "tests/support/bgra.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Each byte of p times factor, shifted right by 8.
uint32_t scaled(uint32_t p, uint32_t factor)
{
    // The shift truncates, so factor 255 still darkens (255 becomes 254) and it takes 256 to keep
    // a byte unchanged.
    return bgra(((p & 255) * factor) >> 8, (((p >> 8) & 255) * factor) >> 8, (((p >> 16) & 255) * factor) >> 8,
                ((p >> 24) * factor) >> 8);
}

TEST(GradientRow, RampsMatchTheWorkedExample)
{
    const uint32_t colour = bgra(32, 64, 128, 255);
    struct row {
        int mode;
        std::array<uint32_t, 4> want;
    };
    // With n = 4 the factors rise 0, 63, 127, 191: a step of 0xFF00 / 4 = 16320, with the top byte
    // of each sum as the factor. Blue 32 at factor 63 gives 2016 >> 8 = 7. Mode 0x101 has to draw
    // like mode 1, so the bits above the low byte do not count.
    const row rows[] = {
        {0, {colour, colour, colour, colour}},
        {1, {bgra(0, 0, 0, 0), bgra(7, 15, 31, 62), bgra(15, 31, 63, 126), bgra(23, 47, 95, 190)}},
        {2, {bgra(31, 63, 127, 254), bgra(23, 47, 95, 190), bgra(15, 31, 63, 126), bgra(7, 15, 31, 62)}},
        {0x101, {bgra(0, 0, 0, 0), bgra(7, 15, 31, 62), bgra(15, 31, 63, 126), bgra(23, 47, 95, 190)}},
    };
    for (const row &r : rows) {
        std::array<uint32_t, 6> px;
        px.fill(0xDEADBEEF);
        draw_gradient_row(px.data() + 1, colour, 4, r.mode);
        EXPECT_EQ(px[0], 0xDEADBEEFu);
        EXPECT_EQ(px[5], 0xDEADBEEFu) << "only n pixels";
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(px[j + 1], r.want[j]) << "mode " << r.mode << " pixel " << j;
    }
}

TEST(GradientRow, EndFactorsFollowTheIntegerStep)
{
    const uint32_t white = 0xFFFFFFFF;
    struct row {
        int32_t n;
        int mode;
        uint32_t first_factor, last_factor;
    };
    // The step is 0xFF00 / n, rounded down. For n = 100 it is 652, and 99 steps down from 65280
    // leave 732, whose top byte is 2, so a ramp need not reach 0. Once n exceeds 0xFF00 the step
    // is 0.
    const row rows[] = {
        {1, 1, 0, 0},
        {1, 2, 255, 255},
        {256, 1, 0, 254},
        {256, 2, 255, 0},
        {100, 2, 255, 2},
        {0xFF01, 1, 0, 0},    // step 0: black throughout
        {0xFF01, 2, 255, 255}, // step 0: factor 255 throughout
    };
    for (const row &r : rows) {
        std::vector<uint32_t> px(r.n);
        draw_gradient_row(px.data(), white, r.n, r.mode);
        EXPECT_EQ(px.front(), scaled(white, r.first_factor)) << r.n << " mode " << r.mode;
        EXPECT_EQ(px.back(), scaled(white, r.last_factor)) << r.n << " mode " << r.mode;
    }
    // n = 1 ramp down writes each byte as (byte * 255) >> 8.
    uint32_t one = 0;
    draw_gradient_row(&one, bgra(0, 1, 100, 255), 1, 2);
    EXPECT_EQ(one, bgra(0, 0, 99, 254));
}

TEST(GradientRow, OtherModesAndEmptyRunsDrawNothing)
{
    // The first two pairs have a positive length but an unknown mode; the last two have a known
    // mode but a length of zero or less.
    for (auto [n, mode] : {std::pair{4, 3}, {4, 255}, {0, 0}, {-2, 1}}) {
        std::array<uint32_t, 4> px;
        px.fill(7);
        draw_gradient_row(px.data(), 0xFFFFFFFF, n, mode);
        for (uint32_t p : px)
            EXPECT_EQ(p, 7u) << n << " mode " << mode;
    }
}

TEST(GradientRows, EveryRowScalesTheSourceRow)
{
    for (int32_t w : {6, 5}) {
        // draw_gradient_rows is given no width; it takes the row length from the render size set
        // here.
        render_size_scope size(w, 10);
        std::vector<uint32_t> src(w);
        for (int32_t x = 0; x < w; ++x)
            src[x] = bgra(10 * x, 200, 255 - x, 128);
        for (int mode : {0, 1, 2, 3}) {
            std::vector<uint32_t> dst(w * 5, 0x01020304);
            draw_gradient_rows(dst.data(), src.data(), 4, mode);
            const uint32_t factors[3][4] = {{256, 256, 256, 256}, {0, 63, 127, 191}, {255, 191, 127, 63}};
            for (int32_t k = 0; k < 4; ++k)
                for (int32_t x = 0; x < w; ++x) {
                    // Mode 3 must be picked out first, because factors has rows for modes 0 to 2
                    // only.
                    const uint32_t want = mode == 3   ? 0x01020304u
                                          : mode == 0 ? src[x]
                                                      : scaled(src[x], factors[mode][k]);
                    ASSERT_EQ(dst[k * w + x], want) << "w " << w << " mode " << mode << " row " << k << " x " << x;
                }
            for (int32_t x = 0; x < w; ++x)
                EXPECT_EQ(dst[4 * w + x], 0x01020304u) << "only n rows";
        }
    }
}

} // namespace
