/*
 * Checks two in-place repairs of a frame: mirroring the interior into the border, and rebuilding
 * odd pixels and rows from their even neighbours. Both overwrite the frame they read, so the tests
 * take a snapshot first and compute the expected pixels from it. The spare row behind the frame
 * reveals writes past its end.
 */
#include "kernels/border.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

namespace {

// Distinct pixel per position, alpha included.
void fill_positions(kernel_fixture &fx, uint32_t *f)
{
    // The first two bytes hold x and y, which keeps pixels distinct as long as both sides stay
    // within 256.
    for (int y = 0; y < fx.h; ++y)
        for (int x = 0; x < fx.w; ++x)
            fx.at(f, x, y) = make_pixel(x, y, x ^ y, 200 + ((x + y) & 31));
}

} // namespace

TEST(BorderMirror, EveryBorderPixelTakesItsMirrorAndTheInteriorStays)
{
    for (int b = 1; b <= 4; ++b) {
        SCOPED_TRACE(b);
        kernel_fixture fx(20, 16);
        fill_positions(fx, fx.frame);
        auto before = fx.snapshot(fx.frame);
        frame_border_mirror(fx.frame, b);
        // Reflects about the line between border and interior, so the nearest interior pixel is
        // repeated. With b 4 and n 20, 3 maps to 4, 0 to 7 and 19 to 2 x 16 - 1 - 19 = 12. Corners
        // are reflected in both directions.
        auto mirror = [&](int v, int n) { return v < b ? 2 * b - 1 - v : v >= n - b ? 2 * (n - b) - 1 - v : v; };
        for (int y = 0; y < fx.h; ++y)
            for (int x = 0; x < fx.w; ++x)
                ASSERT_EQ(fx.at(fx.frame, x, y), before[mirror(y, fx.h) * fx.w + mirror(x, fx.w)]) << x << "," << y;
        EXPECT_TRUE(fx.spare_row_intact(fx.frame));
    }
}

TEST(BorderMirror, TellingPixels)
{
    kernel_fixture fx(16, 16);
    fill_positions(fx, fx.frame);
    auto p = [&](int x, int y) { return fx.at(fx.frame, x, y); };
    uint32_t *f = fx.frame;
    auto in = fx.snapshot(f);
    auto q = [&](int x, int y) { return in[y * 16 + x]; };

    frame_border_mirror(f, 4);
    EXPECT_EQ(p(0, 0), q(7, 7));
    EXPECT_EQ(p(15, 15), q(8, 8));
    EXPECT_EQ(p(3, 12), q(4, 11));

    // The first mirror changed the border, so the frame is filled again to match the snapshot that
    // q reads.
    fill_positions(fx, f);
    frame_border_mirror(f, 2);
    EXPECT_EQ(p(0, 0), q(3, 3));
    EXPECT_EQ(p(1, 0), q(2, 3));
    EXPECT_EQ(p(5, 15), q(5, 12));
    EXPECT_EQ(p(5, 14), q(5, 13));
}

TEST(BorderMirror, NonPositiveWidthOrTooSmallFrameChangesNothing)
{
    // Width 5 is the too-small case: two borders of 5 need 10 pixels and the frame has 8.
    for (int b : {0, -1, -100, 5}) {
        kernel_fixture fx(8, 8);
        fill_positions(fx, fx.frame);
        auto before = fx.snapshot(fx.frame);
        frame_border_mirror(fx.frame, b);
        EXPECT_EQ(fx.snapshot(fx.frame), before) << b;
    }
}

TEST(BorderMirror, WidthAboveFourMirrorsRowsOnly)
{
    kernel_fixture fx(16, 16);
    fill_positions(fx, fx.frame);
    auto in = fx.snapshot(fx.frame);
    frame_border_mirror(fx.frame, 5);
    // Row 0 takes row 2 x 5 - 1 - 0 = 9, while column 0 keeps its pixels, the corner included.
    EXPECT_EQ(fx.at(fx.frame, 5, 0), in[9 * 16 + 5]);
    EXPECT_EQ(fx.at(fx.frame, 0, 0), in[0]);
    EXPECT_EQ(fx.at(fx.frame, 0, 8), in[8 * 16]);
}

TEST(OddLineFill, RebuildsOddPixelsAndRowsFromNeighbours)
{
    kernel_fixture fx(8, 6);
    fx.fill_random(fx.frame, 11);
    auto in = fx.snapshot(fx.frame);
    frame_fill_odd_lines(fx.frame);
    auto half = [](uint32_t p, uint32_t q, int c) { return (pixel_byte(p, c) >> 1) + (pixel_byte(q, c) >> 1); };
    // Follows the two passes: odd rows average the even rows after their odd pixels were rebuilt,
    // so the expected values must come from this updated copy and not from the input.
    std::vector<uint32_t> even_done = in;
    for (int y = 0; y < 6; y += 2)
        for (int x = 1; x < 7; x += 2)
            for (int c = 0; c < 3; ++c) {
                int v = half(in[y * 8 + x - 1], in[y * 8 + x + 1], c);
                ASSERT_EQ(pixel_byte(fx.at(fx.frame, x, y), c), v);
                even_done[y * 8 + x] = (even_done[y * 8 + x] & ~(0xFFu << 8 * c)) | v << 8 * c;
            }
    for (int y = 1; y < 5; y += 2)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(pixel_byte(fx.at(fx.frame, x, y), c), half(even_done[(y - 1) * 8 + x], even_done[(y + 1) * 8 + x], c));
    // Only the three colour bytes are averaged; alpha stays as it was throughout.
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(pixel_byte(fx.frame[i], 3), pixel_byte(in[i], 3));
    // Even pixels of even rows are the sources and stay. Column 7 has no right neighbour and row 5
    // no row below, so they stay as well.
    for (int y = 0; y < 6; y += 2) {
        EXPECT_EQ(fx.at(fx.frame, 7, y), in[y * 8 + 7]);
        for (int x = 0; x < 8; x += 2)
            EXPECT_EQ(fx.at(fx.frame, x, y), in[y * 8 + x]);
    }
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(fx.at(fx.frame, x, 5), in[5 * 8 + x]);
}

// Each byte is halved before the addition, so the low bits are lost separately: 255 and 255 give
// 127 + 127 = 254, and 1 and 1 give 0.
TEST(OddLineFill, HalvesBeforeAdding)
{
    struct { int p, q, mean; } cases[] = {{255, 255, 254}, {1, 1, 0}, {3, 1, 1}, {0, 255, 127}};
    for (auto c : cases) {
        kernel_fixture fx(4, 4);
        fx.fill(fx.frame, make_pixel(c.p, c.p, c.p, 9));
        // Pixel (1, 0) now lies between p at x 0 and q at x 2.
        fx.at(fx.frame, 2, 0) = make_pixel(c.q, c.q, c.q, 9);
        frame_fill_odd_lines(fx.frame);
        EXPECT_EQ(fx.at(fx.frame, 1, 0), make_pixel(c.mean, c.mean, c.mean, 9)) << c.p << "+" << c.q;
    }
}

// Covers frames where a neighbour to the right or below is missing altogether, down to a single
// pixel.
TEST(OddLineFill, OddAndTinySizesStayInside)
{
    for (auto [w, h] : {std::pair{5, 7}, {1, 1}, {2, 3}, {3, 2}}) {
        kernel_fixture fx(w, h);
        fx.fill_random(fx.frame, 1);
        frame_fill_odd_lines(fx.frame);
        EXPECT_TRUE(fx.spare_row_intact(fx.frame));
    }
}
