/*
 * Runs whole-frame fills, rectangles, single pixels, warps, inversion and byte-plane helpers on
 * small buffers and compares the results with values worked out by hand. Frames carry a spare row
 * below the visible ones, which the changed-pixel lists include, so a write past the bottom shows
 * up. Operations that take no frame pointer, and frame_clear when given null, draw into the global
 * work_frame. Tests of those first point it at their own frame through a guard that puts the old
 * pointer back.
 */
#include "core/frames.h"
#include "gfx/fill.h"
#include "gfx/picture.h"
#include "tests/support/bgra.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

// Points work_frame at a frame for the lifetime of a test.
struct work_frame_guard {
    // This initializer runs before the constructor body, so it captures the old pointer before
    // work_frame is replaced.
    uint32_t *saved = work_frame;
    explicit work_frame_guard(uint32_t *f) { work_frame = f; }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
    ~work_frame_guard() { work_frame = saved; }
};

TEST(Fill, FillsAndClearsWholeFrames)
{
    test_frame fr(7, 5, 0xDEADBEEFu);
    const uint8_t rgb[3] = {1, 2, 3};
    frame_fill(fr.data(), rgb);
    // The colour array is in R, G, B order, and R lands in bits 16 to 23. The fill also replaces
    // the top byte, so 0xDE becomes 0.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            ASSERT_EQ(fr.at(x, y), 0x00010203u);
    EXPECT_EQ(fr.at(0, 5), 0xDEADBEEFu) << "the spare row is not part of the frame";

    frame_clear(fr.data());
    EXPECT_EQ(fr.changed(0).size(), 7u) << "only the spare row keeps its value";

    test_frame other(7, 5, 0x11111111u);
    // Declared after the frame, the guard is destroyed first, so work_frame is restored before the
    // frame's buffer goes away.
    work_frame_guard g(other.data());
    frame_clear(nullptr);
    EXPECT_EQ(other.changed(0).size(), 7u);
}

TEST(Fill, RectanglesAreInclusiveAndCutToTheFrame)
{
    const int32_t W = 9, H = 6;
    struct rect_case {
        const char *name;
        int32_t x1, y1, x2, y2;
    } cases[] = {
        {"one pixel", 3, 2, 3, 2},      {"empty when x1 = x2 + 1", 4, 1, 3, 4},
        {"empty when y1 > y2", 1, 4, 5, 3}, {"inside", 1, 1, 6, 4},
        {"over every edge", -5, -3, 20, 11}, {"over the right edge", 6, 2, 12, 3},
        {"over the top-left", -4, -4, 1, 1}, {"wholly right", 9, 0, 12, 5},
        {"wholly above", 0, -9, 8, -1},
    };
    const uint8_t rgb[3] = {0x12, 0x34, 0x56};
    for (const auto &c : cases) {
        // The non-zero top byte tells the two operations apart: the fill clears it, while xor
        // keeps it, giving 0xFF0F0F0F ^ 0x00123456 = 0xFF1D3B59.
        const uint32_t bg = 0xFF000000u | 0x0F0F0F;
        test_frame fill(W, H, bg), xr(W, H, bg);
        draw_rect_fill(fill.data(), c.x1, c.y1, c.x2, c.y2, rgb);
        draw_rect_xor(xr.data(), c.x1, c.y1, c.x2, c.y2, rgb);
        // Running to y = H takes in the spare row, where in is false for every case, so rectangles
        // reaching below the frame must leave it alone.
        for (int32_t y = 0; y <= H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                bool in = y < H && x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                ASSERT_EQ(fill.at(x, y), in ? 0x00123456u : bg) << c.name << " " << x << "," << y;
                ASSERT_EQ(xr.at(x, y), in ? (bg ^ 0x00123456u) : bg) << c.name << " " << x << "," << y;
            }
        draw_rect_xor(xr.data(), c.x1, c.y1, c.x2, c.y2, rgb);
        EXPECT_TRUE(xr.changed(bg).empty()) << c.name << ": xor twice restores";
    }
}

TEST(Fill, OutlinesDrawTheFourSidesClipped)
{
    const uint8_t rgb[3] = {9, 8, 7};
    test_frame fr(8, 6);
    draw_rect_outline(fr.data(), 1, 1, 4, 3, rgb);
    // The vectors are compared in order, so the border is listed row by row, as changed() reports
    // it. The box is 4 by 3 with two interior pixels, which leaves ten.
    std::vector<std::pair<int32_t, int32_t>> border = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2},
                                                       {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}};
    EXPECT_EQ(fr.changed(0), border);

    test_frame out(8, 6);
    // The left, right and bottom sides lie at x = -3, x = 20 and y = 40, all outside the frame, so
    // only the top side at y = 2 can leave pixels.
    draw_rect_outline(out.data(), -3, 2, 20, 40, rgb);
    for (auto [x, y] : out.changed(0))
        EXPECT_TRUE(y == 2 && x >= 0 && x < 8) << x << "," << y;

    test_frame aa(8, 6);
    draw_rect_outline_aa(aa.data(), 1, 1, 4, 3, rgb, 255);
    // At full weight a byte c becomes (c * 255) >> 8, so 9, 8, 7 give 8, 7, 6; a further blend at
    // weight 0 multiplies by 255 and shifts again, giving 7, 6, 5.
    EXPECT_EQ(aa.at(3, 1), bgra(6, 7, 8, 0)); // opaque line_aa: colour less one
    EXPECT_EQ(aa.at(2, 1), bgra(5, 6, 7, 0)); // also the left side's second pixel: one step less
    EXPECT_EQ(aa.at(3, 2), 0u);
}

TEST(Fill, PixelsOutsideTheFrameAreIgnored)
{
    test_frame fr(5, 4, 0x01010101u);
    // Each near miss is one step past an edge. Without a column check (5, 0) would land on (0, 1),
    // and (0, 4) is the spare row.
    const int32_t outside[][2] = {{5, 0}, {0, -1}, {-1, 0}, {0, 4}, {-100000, 100000}};
    for (auto &p : outside) {
        draw_pixel(fr.data(), p[0], p[1], 0xFFFFFFFFu);
        draw_pixel_alpha(fr.data(), p[0], p[1], 0xFFFFFF, 200);
    }
    EXPECT_TRUE(fr.changed(0x01010101u).empty());
    draw_pixel(fr.data(), 4, 3, 0xA1B2C3D4u);
    EXPECT_EQ(fr.at(4, 3), 0xA1B2C3D4u);
}

TEST(Fill, PixelAlphaBlendsShiftingEachProduct)
{
    // Each byte becomes ((colour * alpha) >> 8) + ((old * (255 - alpha)) >> 8), and the top byte
    // is kept. In the last case 200 * 64 >> 8 = 50 and 100 * 191 >> 8 = 74. Alpha 0 still costs
    // each non-zero byte one step, as 200 becomes 199.
    struct alpha_case {
        uint32_t old, colour;
        uint8_t alpha;
        uint32_t expected;
    } cases[] = {
        {bgra(0, 0, 0, 0x5A), 0xFF0000, 128, bgra(0, 0, 127, 0x5A)},
        {bgra(0, 0, 0, 0), 0xFFFFFF, 255, bgra(254, 254, 254, 0)},
        {bgra(200, 100, 1, 7), 0x000000, 0, bgra(199, 99, 0, 7)},
        {bgra(100, 100, 100, 1), 0xC8C8C8, 64, bgra(50 + 74, 50 + 74, 50 + 74, 1)},
    };
    for (const auto &c : cases) {
        test_frame fr(3, 3, c.old);
        draw_pixel_alpha(fr.data(), 1, 2, c.colour, c.alpha);
        EXPECT_EQ(fr.at(1, 2), c.expected) << std::hex << c.colour << " " << int(c.alpha);
    }
}

TEST(Fill, WarpsReduceModulo255AndKeyOnZeroTexels)
{
    std::vector<uint32_t> tex(256 * 256);
    // Each texel stores its own u in the low byte and v in the next, so a warped pixel shows which
    // texel was sampled.
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t u = 0; u < 256; ++u)
            tex[v * 256 + u] = 0xFF000000u | (v << 8) | u;
    tex[7 * 256 + 45] = 0;              // a keyed-out texel
    tex[8 * 256 + 45] = 0xFF000000u;    // black but opaque: still written
    test_frame fr(4, 2, 0x12345678u);
    work_frame_guard g(fr.data());
    // Entries 4 and 5 are the start of row 1. With the u offset of 200 both sample u = 45, at v =
    // 7 and v = 8, the two special texels set above.
    std::vector<uint8_t> mu = {100, 0, 254, 255, 100, 100, 54, 1};
    std::vector<uint8_t> mv = {10, 0, 0, 0, 7, 8, 200, 254};
    map_warp_frame(mu.data(), mv.data(), tex.data(), 200, 0);
    // u = (mapu + 200) mod 255, so 100 gives 45, 0 gives 200, 254 gives 199, 255 gives 200.
    EXPECT_EQ(fr.at(0, 0), 0xFF000000u | (10 << 8) | 45);
    EXPECT_EQ(fr.at(1, 0), 0xFF000000u | 200);
    EXPECT_EQ(fr.at(2, 0), 0xFF000000u | 199);
    EXPECT_EQ(fr.at(3, 0), 0xFF000000u | 200);
    // The plain warp copies the zero texel like any other; only the keyed warp below skips it.
    EXPECT_EQ(fr.at(0, 1), 0u);
    EXPECT_EQ(fr.at(2, 1), 0xFF000000u | (200 << 8) | 254);

    // The keyed warp leaves some pixels as they were, so the frame gets a known colour first. The
    // key compares the whole word with zero, which is why 0xFF000000 is still written.
    frame_fill(fr.data(), std::array<uint8_t, 3>{0x12, 0x34, 0x56}.data());
    map_warp_frame_keyed(mu.data(), mv.data(), tex.data(), 200, 0);
    EXPECT_EQ(fr.at(0, 1), 0x00123456u) << "zero texel leaves the pixel";
    EXPECT_EQ(fr.at(1, 1), 0xFF000000u) << "opaque black texel is written";
    EXPECT_EQ(fr.at(0, 0), 0xFF000000u | (10 << 8) | 45);

    // These maps are the identity, u from the column and v from the row, so the results show only
    // the offsets 1 and 2 and the wrap at 255.
    std::vector<uint8_t> mu256(65536), mv256(65536);
    for (int i = 0; i < 65536; ++i) {
        mu256[i] = static_cast<uint8_t>(i);
        mv256[i] = static_cast<uint8_t>(i >> 8);
    }
    std::vector<uint32_t> dst(65536);
    map_warp_256(dst.data(), mu256.data(), mv256.data(), tex.data(), 1, 2);
    EXPECT_EQ(dst[0], 0xFF000000u | (2 << 8) | 1);
    EXPECT_EQ(dst[254], 0xFF000000u | (2 << 8) | 0);   // 254 + 1 wraps to 0
    EXPECT_EQ(dst[253 * 256 + 3], 0xFF000000u | 4);    // row 253 + 2 wraps to row 0
}

TEST(Fill, InvertsColourBytesAndKeepsAlpha)
{
    test_frame fr(3, 2, bgra(48, 32, 16, 255));
    work_frame_guard g(fr.data());
    frame_invert();
    // Each colour byte becomes 255 minus itself: 48, 32, 16 give 207, 223, 239.
    EXPECT_EQ(fr.at(2, 1), bgra(207, 223, 239, 255));
    EXPECT_EQ(fr.at(0, 2), bgra(48, 32, 16, 255)) << "spare row untouched";

    picture pic{};
    // ASSERT stops the test if allocation fails, before pic.pixels is used.
    ASSERT_EQ(img_alloc_rgba(&pic, 2, 3), 1);
    auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
    px[5] = bgra(0, 255, 1, 9);
    img_invert(&pic);
    EXPECT_EQ(px[5], bgra(255, 0, 254, 9));
    // This pixel was never written, so the expected value also relies on the new picture starting
    // out zeroed.
    EXPECT_EQ(px[0], bgra(255, 255, 255, 0));
    picture_free(&pic);
}

TEST(Fill, PlanesSplitExtractAndFill)
{
    // planes_from_rgb24_256 takes ownership of this block and frees it, so it comes from malloc; a
    // vector's buffer would be released twice.
    auto *src = static_cast<uint8_t *>(std::malloc(196608));
    for (int i = 0; i < 196608; ++i)
        src[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> expect(196608);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 65536; ++i)
            expect[k * 65536 + i] = static_cast<uint8_t>((3 * i + k) * 7 + 3);
    std::vector<uint8_t> planes(196608);
    planes_from_rgb24_256(src, planes.data()); // src is released (ASan checks the free)
    EXPECT_EQ(planes, expect);

    test_frame fr(3, 2, bgra(1, 2, 3, 255));
    fr.at(1, 1) = bgra(4, 5, 6, 255);
    std::vector<uint8_t> plane(6, 0);
    pix_extract_channel(plane.data(), fr.data(), 3);
    EXPECT_EQ(plane, std::vector<uint8_t>(6, 255));
    // Channels count bytes from the low end of the pixel, so 2 is red and 3 the top byte. Pixel
    // (1, 1) is index 4, where the 6 appears.
    pix_extract_channel(plane.data(), fr.data(), 2);
    EXPECT_EQ(plane, (std::vector<uint8_t>{3, 3, 3, 3, 6, 3}));

    std::vector<uint8_t> buf(8, 0);
    // A zero dimension writes nothing, and 3 by 2 fills exactly six bytes, leaving the last two at
    // 0.
    plane_fill_255(buf.data(), 0, 5);
    EXPECT_EQ(buf, std::vector<uint8_t>(8, 0));
    plane_fill_255(buf.data(), 3, 2);
    EXPECT_EQ(buf, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 0, 0}));
}

} // namespace
