#include "kernels/emboss_blur.h"
#include "kernels/luma.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/lanes_scope.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr uint32_t white_pixel = 0xFFFFFFFFu;
constexpr uint32_t black_pixel = 0xFF000000u;
constexpr uint32_t stale_alpha = 0x3C000000u;
constexpr uint32_t stale_pixel = 0x3CA5A5A5u; // alpha to keep, colour bytes to overwrite

// A frame whose pixel (x, y) is distinct: B = x low byte, G = y low byte, R = (x + y) mix.
uint32_t position_pixel(int x, int y)
{
    return make_pixel(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF, 0x80);
}

} // namespace

TEST(LumaPixelate, CellFromOwnBrightness)
{
    kernel_fixture fx(320, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x)
            fx.at(fx.frame, x, y) = position_pixel(x, y);
    struct { int mode; uint32_t pixel; int sx, sy; } cases[] = {
        {0, black_pixel, 256, 256}, // cell 256
        {0, white_pixel, 300, 300}, // cell 1
        {1, white_pixel, 255, 255}, // cell 255
        {1, black_pixel, 300, 300},
    };
    for (auto c : cases) {
        fx.at(fx.frame, 300, 300) = c.pixel;
        fx.at(fx.frame, 0, 0) = c.pixel;
        uint32_t *in = fx.frame;
        uint32_t *frame = in;
        uint32_t *work = fx.work[1];
        luma_pixelate(&frame, &fx.work[1], c.mode, 255);
        ASSERT_EQ(frame, work);
        ASSERT_EQ(fx.work[1], in);
        EXPECT_EQ(fx.at(frame, 300, 300), fx.at(in, c.sx, c.sy)) << c.mode;
        EXPECT_EQ(fx.at(frame, 0, 0), c.pixel);
        fx.work[1] = work; // hand the buffers back for the next case
    }
}

TEST(LumaPixelate, PerByteCellsAndUntouchedAlpha)
{
    kernel_fixture fx(300, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            fx.at(fx.frame, x, y) = position_pixel(x, y);
    fx.at(fx.frame, 0, 0) = make_pixel(9, 8, 7, 6);
    fx.at(fx.frame, 200, 180) = make_pixel(255, 0, 200, 0x80);
    fx.fill(fx.work[0], stale_alpha);
    uint32_t *frame = fx.frame;
    luma_pixelate_rgb(&frame, &fx.work[0], 0, 255);
    uint32_t p = fx.at(frame, 200, 180);
    EXPECT_EQ(pixel_byte(p, 0), 255); // B = 255: cell 1, its own value
    EXPECT_EQ(pixel_byte(p, 1), 8);   // G = 0: cell 256, from (0, 0)
    EXPECT_EQ(pixel_byte(p, 2), pixel_byte(fx.at(fx.frame, 168, 168), 2)); // R = 200: cell 56
    for (int i = 0; i < 300 * 300; i += 97)
        ASSERT_EQ(pixel_byte(frame[i], 3), 0x3C);
}

TEST(LumaPixelate, LevelZeroCopies)
{
    kernel_fixture fx(16, 12);
    fx.fill_random(fx.frame, 4);
    fx.fill(fx.work[0], stale_alpha);
    fx.fill(fx.work[1], stale_alpha);
    uint32_t *a = fx.frame, *b = fx.frame;
    luma_pixelate(&a, &fx.work[0], 0, 0);
    luma_pixelate_rgb(&b, &fx.work[1], 1, 256); // low byte 0
    for (int i = 0; i < 16 * 12; ++i) {
        ASSERT_EQ(a[i], fx.frame[i]);
        ASSERT_EQ(b[i], (fx.frame[i] & 0xFFFFFF) | stale_alpha);
    }
}

TEST(LumaBlur, RingSamplesFallBackToOwnRowAndColumn)
{
    kernel_fixture fx(120, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 120; ++x)
            fx.at(fx.frame, x, y) = position_pixel(x, y) | 0x00F8F8F8u; // bright: radius 0 in mode 0
    // A black pixel at (10, 50), level 100: radius 100, left and up fall back.
    fx.at(fx.frame, 10, 50) = black_pixel;
    uint32_t *in = fx.frame;
    uint32_t *frame = in;
    luma_blur(&frame, &fx.work[0], 0, 100);
    auto b = [&](int x, int y, int c) { return pixel_byte(fx.at(in, x, y), c) >> 3; };
    for (int c = 0; c < 3; ++c) {
        int want = 3 * b(10, 50, c) + 2 * b(110, 50, c) + 2 * b(10, 150, c) + b(110, 150, c);
        EXPECT_EQ(pixel_byte(fx.at(frame, 10, 50), c), want) << c;
    }
}

TEST(LumaBlur, UniformFrameClearsLowBitsAndKeepsWorkAlpha)
{
    for (int mode : {0, 1})
        for (int level : {0, 1, 255}) {
            kernel_fixture fx(16, 12);
            fx.fill(fx.frame, make_pixel(255, 100, 7, 0x99));
            fx.fill(fx.work[0], stale_alpha);
            fx.fill(fx.work[1], stale_alpha);
            uint32_t *a = fx.frame, *b = fx.frame;
            luma_blur(&a, &fx.work[0], mode, level);
            luma_blur_rgb(&b, &fx.work[1], mode, level);
            for (int i = 0; i < 16 * 12; ++i) {
                ASSERT_EQ(a[i], make_pixel(248, 96, 0, 0x3C));
                ASSERT_EQ(b[i], make_pixel(248, 96, 0, 0x3C));
            }
            EXPECT_TRUE(fx.spare_row_intact(a));
        }
}

TEST(LumaBlur, PerByteRadiusFromOwnValue)
{
    kernel_fixture fx(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            fx.at(fx.frame, x, y) = position_pixel(x, y);
    // At (20, 20): B = 0 gives radius 10 (level 10, mode 0), G = 255 gives radius 0.
    fx.at(fx.frame, 20, 20) = make_pixel(0, 255, 128, 0);
    uint32_t *in = fx.frame;
    uint32_t *frame = in;
    luma_blur_rgb(&frame, &fx.work[0], 0, 10);
    auto b = [&](int x, int y, int c) { return pixel_byte(fx.at(in, x, y), c) >> 3; };
    int want_b = b(10, 20, 0) + b(30, 20, 0) + b(20, 10, 0) + b(20, 30, 0) + b(10, 10, 0) + b(30, 10, 0) + b(10, 30, 0) +
                 b(30, 30, 0);
    EXPECT_EQ(pixel_byte(fx.at(frame, 20, 20), 0), want_b);
    EXPECT_EQ(pixel_byte(fx.at(frame, 20, 20), 1), 8 * (255 >> 3));
    int r = (127 * 10) / 255; // R = 128: radius 4
    int want_r = b(20 - r, 20, 2) + b(20 + r, 20, 2) + b(20, 20 - r, 2) + b(20, 20 + r, 2) + b(20 - r, 20 - r, 2) +
                 b(20 + r, 20 - r, 2) + b(20 - r, 20 + r, 2) + b(20 + r, 20 + r, 2);
    EXPECT_EQ(pixel_byte(fx.at(frame, 20, 20), 2), want_r);
}

TEST(EmbossBlur, UniformFrameKeepsWorkBorderAndAlpha)
{
    kernel_fixture fx(10, 8);
    fx.fill(fx.frame, make_pixel(255, 100, 9, 0x77));
    fx.fill(fx.work[2], 0x3C123456u);
    uint32_t *in = fx.frame, *work = fx.work[2];
    uint32_t *frame = in;
    emboss_blur(&frame, &fx.work[2], 255);
    ASSERT_EQ(frame, work);
    ASSERT_EQ(fx.work[2], in);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            bool border = x == 0 || y == 0 || x == 9 || y == 7;
            ASSERT_EQ(fx.at(frame, x, y), border ? 0x3C123456u : make_pixel(248, 96, 8, 0x3C)) << x << "," << y;
        }
}

TEST(EmbossBlur, RadiusFromContrastWithTheNegativeSideOneShort)
{
    // Byte B of the pixel at (60, 60): left neighbour l, right neighbour r, up and down equal.
    struct { int level, left, right, radius; } cases[] = {
        {255, 200, 0, 100}, // f(200) = 200
        {255, 0, 200, 99},  // f(-200) = 199
        {255, 255, 0, 127}, // f(255) = 255
        {1, 255, 0, 0},     // level 1: f(255) = 1, halved to 0
        {1, 0, 254, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "/" << c.right << " level " << c.level);
        kernel_fixture fx(300, 300);
        const int p = 150;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                fx.at(fx.frame, x, y) = make_pixel((x * 5 + y * 3) & 0xFF, 0, 0, 0);
        fx.at(fx.frame, p - 1, p) = make_pixel(c.left, 0, 0, 0);
        fx.at(fx.frame, p + 1, p) = make_pixel(c.right, 0, 0, 0);
        fx.at(fx.frame, p, p - 1) = make_pixel(77, 0, 0, 0);
        fx.at(fx.frame, p, p + 1) = make_pixel(77, 0, 0, 0);
        uint32_t *in = fx.frame;
        uint32_t *frame = in;
        emboss_blur(&frame, &fx.work[0], c.level);
        auto b = [&](int x, int y) { return pixel_byte(fx.at(in, x, y), 0) >> 3; };
        int r = c.radius;
        int want = b(p - r, p) + b(p + r, p) + b(p, p - r) + b(p, p + r) + b(p - r, p - r) + b(p + r, p - r) +
                   b(p - r, p + r) + b(p + r, p + r);
        EXPECT_EQ(pixel_byte(fx.at(frame, p, p), 0), want);
    }
}

TEST(EmbossBlur, SamplesNearTheCornerFallBack)
{
    kernel_fixture fx(60, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            fx.at(fx.frame, x, y) = make_pixel(0, (x * 11 + y * 5) & 0xFF, 0, 0);
    // G at (1, 1): left 101, right 0, up and down 0: radius f(101) >> 1 = 50 at level 255,
    // so left and up fall back to the pixel's own column and row.
    fx.at(fx.frame, 0, 1) = make_pixel(0, 101, 0, 0);
    fx.at(fx.frame, 2, 1) = make_pixel(0, 0, 0, 0);
    fx.at(fx.frame, 1, 0) = make_pixel(0, 0, 0, 0);
    fx.at(fx.frame, 1, 2) = make_pixel(0, 0, 0, 0);
    uint32_t *in = fx.frame;
    uint32_t *frame = in;
    emboss_blur(&frame, &fx.work[0], 255);
    auto g = [&](int x, int y) { return pixel_byte(fx.at(in, x, y), 1) >> 3; };
    int want = 3 * g(1, 1) + 2 * g(51, 1) + 2 * g(1, 51) + g(51, 51);
    EXPECT_EQ(pixel_byte(fx.at(frame, 1, 1), 1), want);
}

TEST(EmbossBlur, FrameWithoutInteriorOnlyExchanges)
{
    kernel_fixture fx(2, 5);
    fx.fill(fx.work[0], 0x12345678u);
    uint32_t *in = fx.frame;
    uint32_t *frame = in;
    emboss_blur(&frame, &fx.work[0], 200);
    EXPECT_EQ(fx.work[0], in);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(frame[i], 0x12345678u);
}

// Every pixel against its cell's corner, for both kernels, modes and a few levels.
TEST(LumaPixelate, WholeFrameFollowsTheCellTables)
{
    for (int mode : {0, 1})
        for (int level : {1, 37, 200, 255}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " level " << level);
            kernel_fixture fx(300, 270);
            fx.fill_random(fx.frame, static_cast<uint32_t>(level + mode));
            uint32_t *in = fx.frame;
            uint32_t *luma = in, *rgb = in;
            luma_pixelate(&luma, &fx.work[0], mode, level);
            luma_pixelate_rgb(&rgb, &fx.work[1], mode, level);
            for (int y = 0; y < 270; ++y)
                for (int x = 0; x < 300; ++x) {
                    uint32_t p = fx.at(in, x, y);
                    int s = pixel_byte(p, 0) + pixel_byte(p, 1) + pixel_byte(p, 2);
                    int b = (mode == 0 ? (767 - s) * level : s * level) / 767 + 1;
                    ASSERT_EQ(fx.at(luma, x, y), fx.at(in, x - x % b, y - y % b)) << x << "," << y;
                    for (int c = 0; c < 3; ++c) {
                        int v = pixel_byte(p, c);
                        int bc = (mode == 0 ? (255 - v) * level : v * level) / 255 + 1;
                        ASSERT_EQ(pixel_byte(fx.at(rgb, x, y), c), pixel_byte(fx.at(in, x - x % bc, y - y % bc), c));
                    }
                }
        }
}

// A picture-like frame: gradients across, down and along the diagonal with a little noise,
// so that neighbouring pixels have a few radii between them and far ones others.
void fill_smooth(kernel_fixture &fx, uint32_t seed)
{
    for (int y = 0; y < fx.h; ++y)
        for (int x = 0; x < fx.w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = static_cast<int>(seed >> 28);
            fx.at(fx.frame, x, y) = make_pixel((x + n) & 0xFF, (2 * y + n) & 0xFF, ((x + y) / 2 + n) & 0xFF, 0x51);
        }
}

// A dark frame (B, G and R below 8, whose eighths are 0) with a small noisy patch: the
// pixels that the patch's rings cannot reach sum to 0.
void fill_spot(kernel_fixture &fx, uint32_t seed)
{
    for (int y = 0; y < fx.h; ++y)
        for (int x = 0; x < fx.w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool lit = x >= fx.w / 2 && x < fx.w / 2 + 5 && y >= fx.h / 3 && y < fx.h / 3 + 4;
            fx.at(fx.frame, x, y) = lit ? seed : seed & 0xFF070707u;
        }
}

enum class luma_picture { noise, smooth, spot };

// Every pixel against the eight ring samples, for both kernels and modes, in every vector
// body: on noise, where neighbours have radii far apart, on smooth frames wide enough for
// runs of pixels whose samples all lie inside the frame, with radii that reach past its edges
// too, and on dark frames with a small lit patch, whose rings reach the patch from some
// pixels and not from others; widths that leave a short run at the end of each row, and rows
// of one run of eight or less than one.
TEST(LumaBlur, WholeFrameFollowsTheRing)
{
    struct {
        int w, h;
        luma_picture kind;
    } frames[] = {{60, 50, luma_picture::noise}, {230, 70, luma_picture::smooth}, {97, 61, luma_picture::noise},
                  {301, 45, luma_picture::smooth}, {8, 20, luma_picture::noise},  {5, 30, luma_picture::smooth},
                  {600, 24, luma_picture::smooth}, {230, 90, luma_picture::spot}, {61, 33, luma_picture::spot}};
    const test_lanes::widest_restored restore;
    for (auto most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        for (auto f : frames)
            for (int mode : {0, 1})
                for (int level : {0, 9, 40, 255}) {
                    SCOPED_TRACE(testing::Message() << test_lanes::name(most) << " " << f.w << "x" << f.h << " mode "
                                                    << mode << " level " << level);
                    const int w = f.w, h = f.h;
                    kernel_fixture fx(w, h);
                    if (f.kind == luma_picture::smooth)
                        fill_smooth(fx, static_cast<uint32_t>(level + mode));
                    else if (f.kind == luma_picture::spot)
                        fill_spot(fx, static_cast<uint32_t>(level + mode));
                    else
                        fx.fill_random(fx.frame, static_cast<uint32_t>(3 * level + mode));
                    fx.fill(fx.work[0], stale_pixel);
                    fx.fill(fx.work[1], stale_pixel);
                    uint32_t *in = fx.frame;
                    uint32_t *luma = in, *rgb = in;
                    luma_blur(&luma, &fx.work[0], mode, level);
                    luma_blur_rgb(&rgb, &fx.work[1], mode, level);
                    auto ring_sum = [&](int x, int y, int r, int c) {
                        int l = x - r >= 0 ? r : 0, rt = x + r < w ? r : 0;
                        int u = y - r >= 0 ? r : 0, d = y + r < h ? r : 0;
                        int pts[8][2] = {{x - l, y},     {x + rt, y},     {x, y - u},      {x, y + d},
                                         {x - l, y - u}, {x + rt, y - u}, {x - l, y + d}, {x + rt, y + d}};
                        int sum = 0;
                        for (auto &p : pts)
                            sum += pixel_byte(fx.at(in, p[0], p[1]), c) >> 3;
                        return sum;
                    };
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            uint32_t p = fx.at(in, x, y);
                            int s = pixel_byte(p, 0) + pixel_byte(p, 1) + pixel_byte(p, 2);
                            int r = (mode == 0 ? (767 - s) * level : s * level) / 767;
                            for (int c = 0; c < 3; ++c) {
                                ASSERT_EQ(pixel_byte(fx.at(luma, x, y), c), ring_sum(x, y, r, c)) << x << "," << y;
                                int v = pixel_byte(p, c);
                                int rc = (mode == 0 ? (255 - v) * level : v * level) / 255;
                                ASSERT_EQ(pixel_byte(fx.at(rgb, x, y), c), ring_sum(x, y, rc, c)) << x << "," << y;
                            }
                            ASSERT_EQ(pixel_byte(fx.at(luma, x, y), 3), 0x3C);
                            ASSERT_EQ(pixel_byte(fx.at(rgb, x, y), 3), 0x3C);
                        }
                    EXPECT_TRUE(fx.spare_row_intact(luma));
                    EXPECT_TRUE(fx.spare_row_intact(rgb));
                }
    }
}

// Every interior byte against the contrast ring, in every vector body, on frames narrower and
// wider than the runs of pixels summed together; the work frame's border and alpha bytes stay
// as they were.
TEST(EmbossBlur, WholeFrameFollowsTheContrastRing)
{
    struct {
        int w, h;
    } frames[] = {{50, 40}, {230, 70}, {97, 61}, {600, 24}};
    const test_lanes::widest_restored restore;
    for (auto most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        for (auto fr : frames)
            for (int level : {3, 60, 255}) {
                SCOPED_TRACE(testing::Message() << test_lanes::name(most) << " " << fr.w << "x" << fr.h << " level "
                                                << level);
                const int w = fr.w, h = fr.h;
                kernel_fixture fx(w, h);
                // Smooth ramps with some sharp steps: radii from 0 up.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        fx.at(fx.frame, x, y) = make_pixel(x * 5, (y / 8) * 60, (x * y) & 0xFF, 0x11);
                fx.fill(fx.work[0], 0x3C000000u | static_cast<uint32_t>(level));
                uint32_t *in = fx.frame;
                uint32_t *frame = in;
                emboss_blur(&frame, &fx.work[0], level);
                auto f = [&](int d) { return d >= 0 ? d * level / 255 : (-d - 1) * level / 255; };
                auto b = [&](int x, int y, int c) { return pixel_byte(fx.at(in, x, y), c); };
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                            ASSERT_EQ(fx.at(frame, x, y), 0x3C000000u | static_cast<uint32_t>(level)) << x << "," << y;
                            continue;
                        }
                        for (int c = 0; c < 3; ++c) {
                            int r = (f(b(x - 1, y, c) - b(x + 1, y, c)) >> 1) +
                                    (f(b(x, y - 1, c) - b(x, y + 1, c)) >> 1);
                            int l = x - r >= 0 ? r : 0, rt = x + r < w ? r : 0;
                            int u = y - r >= 0 ? r : 0, d = y + r < h ? r : 0;
                            int sum = (b(x - l, y, c) >> 3) + (b(x + rt, y, c) >> 3) + (b(x, y - u, c) >> 3) +
                                      (b(x, y + d, c) >> 3) + (b(x - l, y - u, c) >> 3) + (b(x + rt, y - u, c) >> 3) +
                                      (b(x - l, y + d, c) >> 3) + (b(x + rt, y + d, c) >> 3);
                            ASSERT_EQ(pixel_byte(fx.at(frame, x, y), c), sum) << x << "," << y << " byte " << c;
                        }
                        ASSERT_EQ(pixel_byte(fx.at(frame, x, y), 3), 0x3C) << x << "," << y;
                    }
                EXPECT_TRUE(fx.spare_row_intact(frame));
            }
    }
}
