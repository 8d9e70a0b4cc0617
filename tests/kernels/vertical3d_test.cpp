#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "kernels/vertical3d.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/lanes_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t white = 0xFFFFFFFFu;

} // namespace

TEST(Vertical3d, SizeZeroTouchesNothing)
{
    for (int type = 0; type < 5; ++type) {
        kernel_fixture fx(16, 16);
        fx.fill_random(fx.frame, 1);
        fx.fill(fx.work[0], 0x12345678u);
        uint32_t *in = fx.frame, *work = fx.work[0];
        auto before = fx.snapshot(in);
        uint32_t *frame = in;
        vertical3d_kernel_for_type(type)(&frame, &fx.work[0], 0);
        vertical3d_kernel_for_type(type)(&frame, &fx.work[0], 256); // low byte 0
        EXPECT_EQ(frame, in);
        EXPECT_EQ(fx.work[0], work);
        EXPECT_EQ(fx.snapshot(in), before);
        EXPECT_EQ(fx.work[0][0], 0x12345678u);
    }
    EXPECT_EQ(vertical3d_kernel_for_type(5), nullptr);
}

TEST(Vertical3d, BlackFrame)
{
    kernel_fixture fx(8, 12);
    fx.fill(fx.frame, black);
    // Type 0: a copy.
    {
        uint32_t *frame = fx.frame;
        fx.fill(fx.work[0], 0x11111111u);
        vertical3d_bars(&frame, &fx.work[0], 200);
        for (int i = 0; i < 96; ++i)
            ASSERT_EQ(frame[i], black);
        fx.work[0] = frame; // hand the buffers back
    }
    // Type 2: every fourth row moves up one row, the rest is black with alpha 0.
    {
        uint32_t *frame = fx.frame;
        uint32_t *w1 = fx.work[1];
        vertical3d_points(&frame, &fx.work[1], 200);
        ASSERT_EQ(frame, w1);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(fx.at(frame, x, y), y % 4 == 3 && y + 1 < 12 ? black : 0u) << x << "," << y;
        fx.work[1] = frame;
    }
    // Type 4 at size 1: every height is 0, so n = 1 and each pixel lands at full weight
    // (coltab row 127 of the built-in table is the identity) while the row above it keeps
    // its own at weight 127 over 0: the picture comes out upside down, alpha 0.
    {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x)
                fx.at(fx.frame, x, y) = make_pixel(10 * y, 100, x, 255);
        uint32_t *frame = fx.frame;
        vertical3d_bars_fade(&frame, &fx.work[2], 1);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(fx.at(frame, x, y), fx.at(fx.frame, x, 11 - y) & 0xFFFFFF) << x << "," << y;
    }
}

TEST(Vertical3d, SingleWhitePixelBars)
{
    struct { int y, s; int top; } cases[] = {{20, 10, 10}, {20, 30, 0}, {5, 255, 0}, {31, 1, 30}};
    for (auto c : cases) {
        kernel_fixture fx(6, 32);
        fx.fill(fx.frame, black);
        fx.at(fx.frame, 3, c.y) = white;
        uint32_t *frame = fx.frame;
        vertical3d_bars(&frame, &fx.work[0], c.s);
        for (int y = 0; y < 32; ++y) {
            ASSERT_EQ(fx.at(frame, 3, y), y >= c.top && y <= c.y ? white : black) << c.y << "/" << c.s << " row " << y;
            ASSERT_EQ(fx.at(frame, 2, y), black);
        }
        EXPECT_TRUE(fx.spare_row_intact(frame));
    }
}

TEST(Vertical3d, NearerBarsHideFartherOnes)
{
    kernel_fixture fx(1, 40);
    fx.fill(fx.frame, black);
    fx.at(fx.frame, 0, 20) = make_pixel(255, 255, 255, 1); // height 255 * 20 / 255 = 20: rows 0..20
    fx.at(fx.frame, 0, 30) = make_pixel(150, 150, 150, 2); // height 150 * 20 / 255 = 11: rows 19..30
    uint32_t *frame = fx.frame;
    vertical3d_bars(&frame, &fx.work[0], 20);
    for (int y = 0; y < 40; ++y) {
        uint32_t want = y > 30 ? black : y >= 19 ? make_pixel(150, 150, 150, 2) : make_pixel(255, 255, 255, 1);
        ASSERT_EQ(frame[y], want) << y;
    }
}

TEST(Vertical3d, PerByteBarsKeepWorkAlpha)
{
    kernel_fixture fx(2, 30);
    fx.fill(fx.frame, 0);
    fx.at(fx.frame, 1, 25) = make_pixel(255, 51, 0, 7); // heights 20, 4, 0 at size 20
    fx.fill(fx.work[0], 0xAB000000u);
    uint32_t *frame = fx.frame;
    vertical3d_bars_rgb(&frame, &fx.work[0], 20);
    for (int y = 0; y < 30; ++y) {
        uint32_t p = fx.at(frame, 1, y);
        EXPECT_EQ(pixel_byte(p, 0), y >= 5 && y <= 25 ? 255 : 0) << y;
        EXPECT_EQ(pixel_byte(p, 1), y >= 21 && y <= 25 ? 51 : 0) << y;
        EXPECT_EQ(pixel_byte(p, 2), 0);
        EXPECT_EQ(pixel_byte(p, 3), 0xAB);
    }
}

TEST(Vertical3d, PointsLandAboveOrDrop)
{
    struct { int y, s; int row; } cases[] = {{20, 10, 9}, {8, 10, -1}, {8, 7, 0}};
    for (auto c : cases) {
        kernel_fixture fx(4, 24);
        fx.fill(fx.frame, black);
        fx.at(fx.frame, 1, c.y) = white;
        uint32_t *frame = fx.frame;
        vertical3d_points(&frame, &fx.work[0], c.s);
        for (int y = 0; y < 24; ++y) {
            uint32_t want = y == c.row ? white : y % 4 == 3 && y + 1 < 24 && y + 1 != c.y ? black : 0u;
            ASSERT_EQ(fx.at(frame, 1, y), want) << c.y << "/" << c.s << " row " << y;
        }
    }
    // Per byte: B = 255 rises by 10 + 1, G = 0 by 1, alpha 0.
    kernel_fixture fx(1, 24);
    fx.at(fx.frame, 0, 20) = make_pixel(255, 0, 0, 255);
    fx.at(fx.frame, 0, 4) = make_pixel(0, 0, 0, 255);
    uint32_t *frame = fx.frame;
    vertical3d_points_rgb(&frame, &fx.work[0], 10);
    EXPECT_EQ(frame[9], make_pixel(255, 0, 0, 0));
    EXPECT_EQ(frame[19], make_pixel(0, 0, 0, 0));
}

TEST(Vertical3d, FadingBarOfASingleWhitePixel)
{
    // White at input row 0 is placed last, at row H - 1, with n = hl + 1 = 11 rows of fade
    // (size 10, step 127 / 11 = 11) over black.
    kernel_fixture fx(1, 30);
    fx.fill(fx.frame, black);
    fx.at(fx.frame, 0, 0) = white;
    uint32_t *frame = fx.frame;
    vertical3d_bars_fade(&frame, &fx.work[0], 10);
    for (int j = 0; j <= 11; ++j) {
        int v = coltab[127 - 11 * j][255]; // black beneath adds nothing
        EXPECT_EQ(frame[29 - j], make_pixel(v, v, v, 0)) << j;
    }
    EXPECT_EQ(frame[29 - 12], 0u);
}

// Solid bars: out(x, r) is the input pixel with the largest y >= r whose bar reaches row r
// (y - height <= r); per byte the same with each byte's own height. Checked on frames wider
// than the kernels' column strips, with bars shorter than the frame and as tall as 255 rows.
TEST(Vertical3d, BarsShowTheNearestBarReachingEachRow)
{
    struct {
        int w, h, size;
    } cases[] = {{150, 40, 30}, {37, 300, 255}, {5, 3, 200}, {19, 100, 60}};
    for (auto c : cases) {
        kernel_fixture fx(c.w, c.h);
        fx.fill_random(fx.frame, 17);
        fx.fill(fx.work[0], 0x5D000000u);
        fx.fill(fx.work[1], 0x5D000000u);
        uint32_t *in = fx.frame;
        uint32_t *luma = in, *rgb = in;
        vertical3d_bars(&luma, &fx.work[0], c.size);
        vertical3d_bars_rgb(&rgb, &fx.work[1], c.size);
        auto luma_height = [&](uint32_t p) {
            return ((pixel_byte(p, 0) + pixel_byte(p, 1) + pixel_byte(p, 2)) / 3) * c.size / 255;
        };
        for (int x = 0; x < c.w; ++x)
            for (int r = 0; r < c.h; ++r) {
                int y = c.h - 1;
                while (y - luma_height(fx.at(in, x, y)) > r)
                    --y;
                ASSERT_EQ(fx.at(luma, x, r), fx.at(in, x, y)) << c.w << "x" << c.h << " at " << x << "," << r;
                for (int b = 0; b < 3; ++b) {
                    int yb = c.h - 1;
                    while (yb - pixel_byte(fx.at(in, x, yb), b) * c.size / 255 > r)
                        --yb;
                    ASSERT_EQ(pixel_byte(fx.at(rgb, x, r), b), pixel_byte(fx.at(in, x, yb), b))
                        << c.w << "x" << c.h << " at " << x << "," << r;
                }
                ASSERT_EQ(pixel_byte(fx.at(rgb, x, r), 3), 0x5D);
            }
        EXPECT_TRUE(fx.spare_row_intact(luma));
        EXPECT_TRUE(fx.spare_row_intact(rgb));
    }
}

// The solid bars once more, in every vector body the processor has and in the column sweep,
// on widths around the bodies' vectors (8 and 16 pixels) and bands (64 pixels), at sizes
// either side of where the bodies hand over to the sweep, from 1 to 255, and on frames lower
// than the tallest bar. The frames hold noise, ramps, bytes at and one below the smallest
// value reaching d rows up (ceil(255 d / size)), in each byte and as grey, and (near) white
// rows whose bars reach the top.
TEST(Vertical3d, BarsFollowTheSweepRuleInEveryBody)
{
    struct {
        int w, h, size;
    } cases[] = {{70, 40, 32},   {150, 24, 32},  {83, 30, 1},    {37, 60, 36},   {37, 60, 37},  {64, 50, 40},
                 {64, 50, 41},   {70, 80, 48},   {70, 80, 49},   {70, 100, 72},  {70, 100, 73}, {70, 130, 112},
                 {70, 130, 113}, {70, 200, 192}, {70, 200, 193}, {21, 90, 56},   {21, 90, 57},  {19, 20, 255},
                 {16, 12, 200},  {128, 30, 255}, {8, 10, 30},    {9, 40, 5},     {5, 9, 20},    {3, 7, 4},
                 {17, 1, 9}};
    const test_lanes::widest_restored restore;
    for (auto c : cases) {
        kernel_fixture fx(c.w, c.h);
        fx.fill_random(fx.frame, 5);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                uint32_t &p = fx.at(fx.frame, x, y);
                const int d = (x / 2 + y) % (c.size + 1);
                const int edge = std::max((255 * d + c.size - 1) / c.size - x % 2, 0);
                switch (y % 4) {
                case 0: if (y % 8 == 4) p = make_pixel(edge, edge, edge, 3); break;
                case 1: p = make_pixel((x * 37 + y * 11) & 0xFF, (x * 5 + y * 3) & 0xFF, 255 - (x + y) % 256, 9); break;
                case 2: p = make_pixel(edge, std::min(edge + 1, 255), d, 200); break;
                case 3: if (y + 3 >= c.h) p = make_pixel(255 - x % 3, 255 - x % 4 / 2, 255 - x % 2, 1); break;
                }
            }
        auto luma_height = [&](uint32_t p) {
            return ((pixel_byte(p, 0) + pixel_byte(p, 1) + pixel_byte(p, 2)) / 3) * c.size / 255;
        };
        std::vector<uint32_t> luma_want(static_cast<size_t>(c.w) * c.h), rgb_want(luma_want.size());
        for (int x = 0; x < c.w; ++x)
            for (int r = 0; r < c.h; ++r) {
                int y = c.h - 1;
                while (y - luma_height(fx.at(fx.frame, x, y)) > r)
                    --y;
                luma_want[static_cast<size_t>(r) * c.w + x] = fx.at(fx.frame, x, y);
                int bytes[3];
                for (int b = 0; b < 3; ++b) {
                    int yb = c.h - 1;
                    while (yb - pixel_byte(fx.at(fx.frame, x, yb), b) * c.size / 255 > r)
                        --yb;
                    bytes[b] = pixel_byte(fx.at(fx.frame, x, yb), b);
                }
                rgb_want[static_cast<size_t>(r) * c.w + x] = make_pixel(bytes[0], bytes[1], bytes[2], 0x5D);
            }
        for (auto most : test_lanes::all) {
            vector_lanes::set_widest_lanes(most);
            fx.fill(fx.work[0], 0x5D000000u);
            fx.fill(fx.work[1], 0x5D000000u);
            uint32_t *luma = fx.frame, *rgb = fx.frame;
            uint32_t *luma_work = fx.work[0], *rgb_work = fx.work[1];
            vertical3d_bars(&luma, &luma_work, c.size);
            vertical3d_bars_rgb(&rgb, &rgb_work, c.size);
            ASSERT_EQ(luma, fx.work[0]);
            ASSERT_EQ(rgb, fx.work[1]);
            for (int r = 0; r < c.h; ++r)
                for (int x = 0; x < c.w; ++x) {
                    const size_t i = static_cast<size_t>(r) * c.w + x;
                    ASSERT_EQ(luma[i], luma_want[i]) << c.w << "x" << c.h << " size " << c.size << " lanes "
                                                     << static_cast<int>(most) << " at " << x << "," << r;
                    ASSERT_EQ(rgb[i], rgb_want[i]) << c.w << "x" << c.h << " size " << c.size << " lanes "
                                                   << static_cast<int>(most) << " at " << x << "," << r;
                }
            EXPECT_TRUE(fx.spare_row_intact(luma));
            EXPECT_TRUE(fx.spare_row_intact(rgb));
        }
    }
}

// Fading bars against the blend rule worked byte by byte through coltab: each input pixel p
// at row H - 1 - k blends into rows k - j, j = 0..n (n = luma height + 1, step 127 / n),
// as coltab[127 - j step][p] + coltab[j step][old], alpha 0. Checked with the built-in
// table and with a loaded table that differs from it, on widths that are not a multiple of
// the kernel's column groups, at sizes from the shortest to the tallest bars, on either side
// of size 62 (bars of up to 63 rows past their pixel) and 127, and on frames lower than the
// bars, whose bars all reach the top row. One tall grey bar per column over dark pixels
// (n = 1) at size 255, where hl is the grey value, shows every row of bars of length n = 1,
// 2, 17, 127 (whose last row keeps what it held, at weight 127 on the old value), 128 and more
// (step 0) and others; at size 62 the same bars are n = 1 .. 63 long. Every case runs with
// each widest vector body allowed in turn.
TEST(Vertical3d, FadingBarsFollowTheBlendRule)
{
    struct {
        int w, h, size;
        bool own_table, tall_bars;
    } cases[] = {{37, 50, 1, false, false},   {37, 50, 40, false, false},  {21, 300, 200, false, false},
                 {5, 20, 255, false, false},  {37, 50, 40, true, false},   {21, 300, 200, true, false},
                 {17, 300, 255, false, true}, {70, 40, 2, false, false},   {70, 40, 31, false, false},
                 {70, 40, 32, false, false},  {131, 40, 33, false, false}, {65, 90, 61, false, false},
                 {65, 90, 62, false, false},  {65, 90, 63, false, false},  {64, 140, 126, false, false},
                 {64, 140, 127, false, false}, {64, 140, 128, false, false}, {33, 3, 32, false, false},
                 {1, 50, 32, false, false},   {96, 1, 20, false, false},   {17, 120, 62, false, true}};
    const test_lanes::widest_restored restore;
    for (auto c : cases) {
        kernel_fixture fx(c.w, c.h);
        if (c.own_table) // a loaded table: every entry a little off the built-in one
            for (int r = 0; r < 256; ++r)
                for (int x = 0; x < 256; ++x)
                    coltab[r][x] = static_cast<uint8_t>(coltab[r][x] + (r + x) % 3);
        // Half noise, half smooth rows, so bars of neighbouring columns differ a lot and a little.
        fx.fill_random(fx.frame, 99);
        for (int y = c.h / 2; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                fx.at(fx.frame, x, y) = make_pixel(4 * x + y, 200 - y, x * y, 9);
        if (c.tall_bars) {
            const int grey[] = {0, 1, 2, 15, 16, 17, 31, 32, 63, 64, 125, 126, 127, 128, 200, 254, 255};
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    fx.at(fx.frame, x, y) = y == 19 + x ? make_pixel(grey[x], grey[x], grey[x], 9)
                                                        : make_pixel(1 + (x + y) % 2, 0, 0, 9);
        }
        std::vector<uint32_t> want(static_cast<size_t>(c.w) * c.h, 0);
        for (int k = 0; k < c.h; ++k)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t p = fx.at(fx.frame, x, c.h - 1 - k);
                const int n = ((pixel_byte(p, 0) + pixel_byte(p, 1) + pixel_byte(p, 2)) / 3) * c.size / 255 + 1;
                const int step = 127 / n;
                for (int j = 0; j <= n && k - j >= 0; ++j) {
                    uint32_t &o = want[static_cast<size_t>(k - j) * c.w + x];
                    int bytes[3];
                    for (int b = 0; b < 3; ++b)
                        bytes[b] = (coltab[127 - j * step][pixel_byte(p, b)] + coltab[j * step][pixel_byte(o, b)]) & 0xFF;
                    o = make_pixel(bytes[0], bytes[1], bytes[2], 0);
                }
            }
        for (auto most : test_lanes::all) {
            vector_lanes::set_widest_lanes(most);
            fx.fill(fx.work[0], 0x77777777u);
            uint32_t *frame = fx.frame, *work = fx.work[0];
            vertical3d_bars_fade(&frame, &work, c.size);
            ASSERT_EQ(frame, fx.work[0]);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(fx.at(frame, x, y), want[static_cast<size_t>(y) * c.w + x])
                        << c.w << "x" << c.h << " size " << c.size << (c.own_table ? " own table" : "") << " lanes "
                        << static_cast<int>(most) << " at " << x << "," << y;
            EXPECT_TRUE(fx.spare_row_intact(frame));
        }
        coltab_fill_default();
    }
}
