#include "gfx/picture.h"
#include "gfx/vector_lanes.h"
#include "kernels/font_cells.h"
#include "kernels/modulo.h"
#include "kernels/rotate_scale.h"
#include "kernels/small.h"
#include "kernels/tile_seam.h"
#include "platform/platform.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

TEST(ModuloRamps, RampShapesAndRemainders)
{
    kernel_fixture f(640, 480);
    // Green = column ramp mod 255 reads the column ramp back except 255 -> 0; blue likewise
    // the row ramp.
    auto ramps = [&](int type) {
        f.fill(f.frame, make_pixel(255, 255, 0, 9));
        modulo_ramps(f.frame, type);
    };
    ramps(0);
    struct col { int x, v; };
    for (col c : {col{0, 0}, {1, 0}, {2, 1}, {318, 254}, {319, 0}, {320, 0}, {321, 254}, {639, 0}})
        EXPECT_EQ(pixel_byte(f.at(f.frame, c.x, 0), 1), c.v) << c.x;
    for (col c : {col{1, 1}, {238, 253}, {239, 0}, {240, 0}})
        EXPECT_EQ(pixel_byte(f.at(f.frame, 0, c.x), 0), c.v) << c.x;
    EXPECT_EQ(pixel_byte(f.at(f.frame, 5, 5), 3), 9) << "alpha kept";
    EXPECT_EQ(pixel_byte(f.at(f.frame, 5, 5), 2), 0) << "red 0 stays 0";
    ramps(1);
    for (col c : {col{0, 0}, {1, 254}, {638, 0}, {639, 0}}) // 255 mod 255 = 0
        EXPECT_EQ(pixel_byte(f.at(f.frame, c.x, 0), 1), c.v) << c.x;
    // The worked pixel: (blue 100, green 7, red 200) where R[y] = 250 and C[x] = 30.
    // Type 2, H = 480: R[y] = 255 * (479 - y) / 479 = 250 at y = 9; W = 640: C[x] = 30 at x = 563.
    f.fill(f.frame, make_pixel(100, 7, 200, 0));
    modulo_ramps(f.frame, 2);
    EXPECT_EQ(f.at(f.frame, 563, 9), make_pixel(50, 2, 80, 0));
    f.fill(f.frame, make_pixel(1, 1, 1, 1));
    modulo_ramps(f.frame, 7);
    EXPECT_EQ(f.at(f.frame, 3, 3), make_pixel(1, 1, 1, 1)) << "unknown types change nothing";
    EXPECT_TRUE(f.spare_row_intact(f.frame));
}

TEST(TileSeam, EdgeBandsFadeIntoEachOther)
{
    kernel_fixture f(64, 48);
    f.fill(f.frame, make_pixel(255, 255, 255, 77));
    tile_seam_blend(f.frame, 8);
    EXPECT_EQ(pixel_byte(f.at(f.frame, 0, 20), 0), 253);
    EXPECT_EQ(pixel_byte(f.at(f.frame, 63, 20), 0), 254);
    EXPECT_EQ(pixel_byte(f.at(f.frame, 20, 0), 0), 254);
    EXPECT_EQ(pixel_byte(f.at(f.frame, 20, 47), 0), 253);
    EXPECT_EQ(f.at(f.frame, 20, 20), make_pixel(255, 255, 255, 77));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(pixel_byte(f.at(f.frame, x, y), 3), 77);
    // n = 1 on a middle row: 200 in column 0 gives 199 on the right, then 198 on the left.
    f.fill(f.frame, 0);
    f.at(f.frame, 0, 10) = make_pixel(200, 0, 0, 0);
    f.at(f.frame, 63, 10) = make_pixel(90, 0, 0, 0);
    tile_seam_blend(f.frame, 1);
    EXPECT_EQ(pixel_byte(f.at(f.frame, 63, 10), 0), 199);
    EXPECT_EQ(pixel_byte(f.at(f.frame, 0, 10), 0), 198);
    // Too wide a band is cut to the frame, too narrow does nothing.
    tile_seam_blend(f.frame, 1000);
    tile_seam_blend(f.frame, 0);
    EXPECT_TRUE(f.spare_row_intact(f.frame));
}

TEST(RotateScale, MirroredAtAngleZeroAndOneTexelAtScaleZero)
{
    kernel_fixture f(7, 5); // odd width
    picture pic{};
    ASSERT_EQ(img_alloc_rgba(&pic, 6, 4), 1);
    auto *tex = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < 24; ++i)
        tex[i] = 0x01000000u * i + i;
    rotate_scale_blit(f.frame, &pic, 0, 0, 0.0f, 1.0f);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(f.at(f.frame, x, y), tex[((2 + x) % 4) * 6 + (3 + y) % 6]) << x << "," << y;
    rotate_scale_blit(f.frame, &pic, 13, -4, 1.3f, 0.0f);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(f.at(f.frame, x, y), tex[2 * 6 + 3]);
    // A scale that would step past a whole period in one go draws nothing.
    f.fill(f.frame, 1);
    rotate_scale_blit(f.frame, &pic, 0, 0, 0.0f, 9.0f);
    EXPECT_EQ(f.at(f.frame, 3, 3), 1u);
    EXPECT_TRUE(f.spare_row_intact(f.frame));
    picture_free(&pic);
}

// Every pixel (x, y) takes the texel at u = (u_start + x A + y C) mod (pw x 65536) and
// v = (v_start + x B + y D) mod (ph x 65536), the steps and the start worked out as the blit
// states them, by every body the processor has: rows shorter and longer than the eight pixels
// of the vector body, with tails; steps that wrap inside a group of eight; pictures of one
// pixel and of odd sizes; steps of whole texels (angles 0 and a quarter turn at the integer
// scales), whose coordinates land exactly on the period's end and must wrap to 0; and steps
// of a whole period or more, which draw nothing.
TEST(RotateScale, EveryPixelTakesTheTexelOfItsCoordinatesByEveryBody)
{
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    const int sizes[][2] = {{1, 1}, {6, 4}, {37, 23}, {5, 300}};
    const float angles[] = {0.0f, 0.3f, -2.1f, 3.0f, 1.5707964f};
    const float scales[] = {0.0f, 0.7f, 1.0f, 2.0f, 3.3f, 5.5f};
    for (const int fw : {1, 7, 8, 9, 19, 40}) {
        kernel_fixture f(fw, 5);
        for (const auto &size : sizes) {
            const int pw = size[0], ph = size[1];
            picture pic{};
            ASSERT_EQ(img_alloc_rgba(&pic, pw, ph), 1);
            auto *tex = reinterpret_cast<uint32_t *>(pic.pixels);
            for (int i = 0; i < pw * ph; ++i)
                tex[i] = 0x9E3779B9u * uint32_t(i + 1);
            for (const float angle : angles)
                for (const float scale : scales) {
                    const int32_t cx = 13, cy = -4;
                    const auto A = int32_t(std::sin(angle) * 65536.0f * scale);
                    const auto B = int32_t(std::cos(angle) * 65536.0f * scale);
                    const double a2 = double(angle) + 1.5707963265;
                    const auto C = int32_t(std::sin(a2) * 65536.0 * scale);
                    const auto D = int32_t(std::cos(a2) * 65536.0 * scale);
                    const int64_t up = int64_t{pw} * 65536, vp = int64_t{ph} * 65536;
                    const bool draws = std::abs(A) < up && std::abs(C) < up && std::abs(B) < vp && std::abs(D) < vp;
                    const int64_t us = int64_t{pw & ~1} * 32768 - int64_t{cx} * A - int64_t{cx} * C;
                    const int64_t vs = int64_t{ph & ~1} * 32768 - int64_t{cy} * B - int64_t{cy} * D;
                    auto mod = [](int64_t v, int64_t m) { return (v % m + m) % m; };
                    for (const auto most : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2,
                                            vector_lanes::lanes::sse2}) {
                        vector_lanes::set_widest_lanes(most);
                        f.fill(f.frame, 7);
                        rotate_scale_blit(f.frame, &pic, cx, cy, angle, scale);
                        for (int y = 0; y < 5; ++y)
                            for (int x = 0; x < fw; ++x) {
                                const int64_t u = mod(us + int64_t{x} * A + int64_t{y} * C, up);
                                const int64_t v = mod(vs + int64_t{x} * B + int64_t{y} * D, vp);
                                const uint32_t want = draws ? tex[(v >> 16) * pw + (u >> 16)] : 7u;
                                ASSERT_EQ(f.at(f.frame, x, y), want)
                                    << fw << " wide, picture " << pw << "x" << ph << ", angle " << angle << ", scale "
                                    << scale << ", lanes " << int(most) << ", at " << x << "," << y;
                            }
                        ASSERT_TRUE(f.spare_row_intact(f.frame));
                    }
                }
            picture_free(&pic);
        }
    }
}

TEST(SmallKernels, NegateShufflePageFlip)
{
    EXPECT_EQ(sin_f(0.0f), 0.0f);
    EXPECT_EQ(cos_f(0.0f), 1.0f);
    kernel_fixture f(642, 8);
    f.fill_random(f.frame, 3);
    auto before = f.snapshot(f.frame);
    frame_negate(f.frame);
    EXPECT_EQ(f.at(f.frame, 0, 0), before[0] ^ 0x00FFFFFFu);
    frame_negate(f.frame);
    EXPECT_EQ(f.snapshot(f.frame), before);

    uint32_t *dst = f.new_frame();
    f.fill(dst, 0xABCDEFu);
    sys_srand(5);
    pixel_shuffle_4x4(dst, f.frame);
    // Every whole block holds its own 16 pixels, rearranged; columns 640, 641 are untouched.
    for (int bx : {0, 40, 159}) {
        std::multiset<uint32_t> in, out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                in.insert(f.at(f.frame, 4 * bx + c, r));
                out.insert(f.at(dst, 4 * bx + c, r));
            }
        EXPECT_EQ(in, out);
    }
    EXPECT_EQ(f.at(dst, 640, 2), 0xABCDEFu);
    EXPECT_EQ(f.at(dst, 641, 7), 0xABCDEFu);
}

TEST(SmallKernels, ShuffleBlocksOfOtherEdgesAndFramesWithoutAWholeBlock)
{
    struct shuffle_case {
        int w, h, edge;
        bool shuffles;
    };
    const shuffle_case cases[] = {
        {17, 9, 8, true},
        {8, 8, 1, false}, // one cell a block: the only permutation keeps every pixel
        {3, 9, 4, false}, // narrower than a block
        {9, 7, 8, false}, // lower than a block
        {8, 8, 17, false},
    };
    for (const shuffle_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " edge " + std::to_string(c.edge));
        kernel_fixture f(c.w, c.h);
        f.fill_random(f.frame, 11);
        uint32_t *dst = f.new_frame();
        f.fill(dst, 0xABCDEFu);
        sys_srand(3);
        pixel_shuffle_blocks(dst, f.frame, c.edge);
        if (!c.shuffles) {
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (c.edge == 1)
                        ASSERT_EQ(f.at(dst, x, y), f.at(f.frame, x, y));
                    else
                        ASSERT_EQ(f.at(dst, x, y), 0xABCDEFu);
            continue;
        }
        // Both 8 x 8 blocks hold their own 64 pixels; column 16 and row 8 are not written.
        for (int bx : {0, 1}) {
            std::multiset<uint32_t> in, out;
            for (int r = 0; r < 8; ++r)
                for (int k = 0; k < 8; ++k) {
                    in.insert(f.at(f.frame, 8 * bx + k, r));
                    out.insert(f.at(dst, 8 * bx + k, r));
                }
            EXPECT_EQ(in, out);
        }
        EXPECT_EQ(f.at(dst, 16, 3), 0xABCDEFu);
        EXPECT_EQ(f.at(dst, 5, 8), 0xABCDEFu);
    }
}

TEST(SmallKernels, PageFlipRows)
{
    kernel_fixture f(640, 4);
    uint32_t *first = f.new_frame(), *second = f.new_frame(), *dst = f.new_frame();
    for (int x = 0; x < 640; ++x) {
        first[x] = static_cast<uint32_t>(x);
        second[x] = 0x10000u + x;
    }
    page_flip_row(dst, first, second, 0);
    EXPECT_EQ(std::vector<uint32_t>(dst, dst + 640), std::vector<uint32_t>(first, first + 640));
    page_flip_row(dst, first, second, 160);
    EXPECT_EQ(dst[159], 0u);
    EXPECT_EQ(dst[160], 0u);
    EXPECT_EQ(dst[161], 0u);
    EXPECT_EQ(dst[162], 1u);
    EXPECT_EQ(dst[479], 159u);
    EXPECT_EQ(dst[480], 0u);
    page_flip_row(dst, first, second, 320);
    for (int x = 0; x < 640; ++x)
        ASSERT_EQ(dst[x], 0u);
    page_flip_row(dst, first, second, 640);
    EXPECT_EQ(std::vector<uint32_t>(dst, dst + 640), std::vector<uint32_t>(second, second + 640));
    page_flip_row(dst, first, second, 9000); // bounded to the width
    EXPECT_EQ(dst[0], second[0]);
    // Phase 0 reproduces the first frame.
    for (int i = 0; i < 640 * 4; ++i)
        first[i] = 3u * i;
    page_flip_frame(dst, first, second, 0);
    EXPECT_EQ(std::vector<uint32_t>(dst, dst + 640 * 4), std::vector<uint32_t>(first, first + 640 * 4));
    page_flip_frame(dst, first, second, 5000);
    EXPECT_TRUE(f.spare_row_intact(dst));
}

TEST(FontCells, GlyphsInTheCellColour)
{
    // Glyph 0 empty, glyph 1 the left column only (bit 7 of every row).
    uint8_t glyphs8[2 * 8] = {};
    for (int r = 0; r < 8; ++r)
        glyphs8[8 + r] = 0x80;
    uint8_t levels[256];
    for (int i = 0; i < 256; ++i)
        levels[i] = i >= 100 ? 1 : 0;
    levels[255] = 200; // names a glyph the font does not have

    kernel_fixture f(20, 17);
    f.fill(f.frame, make_pixel(100, 100, 100, 50));
    font_cells_8x8(f.frame, glyphs8, 2, levels);
    EXPECT_EQ(f.at(f.frame, 0, 0), make_pixel(100, 100, 100, 0));
    EXPECT_EQ(f.at(f.frame, 1, 0), 0u);
    EXPECT_EQ(f.at(f.frame, 8, 7), make_pixel(100, 100, 100, 0));
    EXPECT_EQ(f.at(f.frame, 16, 3), make_pixel(100, 100, 100, 50)) << "columns past the last cell";
    EXPECT_EQ(f.at(f.frame, 3, 16), make_pixel(100, 100, 100, 50)) << "rows past the last cell";

    f.fill(f.frame, make_pixel(100, 99, 255, 50));
    font_cells_8x8_rgb(f.frame, glyphs8, 2, levels);
    EXPECT_EQ(f.at(f.frame, 0, 0), make_pixel(100, 0, 0, 50)) << "blue glyph 1, green glyph 0, red glyph 200 (missing)";
    EXPECT_EQ(f.at(f.frame, 1, 0), make_pixel(0, 0, 0, 50));

    // Means are truncated: 232 pixels of 201 and 24 of 190 average 199.97, giving 199.
    kernel_fixture g(16, 16);
    for (int i = 0; i < 256; ++i)
        g.frame[i] = i < 232 ? make_pixel(201, 201, 201, 0) : make_pixel(190, 190, 190, 0);
    uint8_t glyphs16[2 * 32] = {};
    for (int r = 0; r < 16; ++r)
        glyphs16[32 + 2 * r] = 0x80;
    font_cells_16x16(g.frame, glyphs16, 2, levels);
    EXPECT_EQ(g.at(g.frame, 0, 0), make_pixel(199, 199, 199, 0));
    uint8_t glyphs816[2 * 16] = {};
    kernel_fixture h(8, 16);
    h.fill(h.frame, make_pixel(10, 20, 30, 40));
    font_cells_8x16(h.frame, glyphs816, 2, levels);
    EXPECT_EQ(h.at(h.frame, 4, 9), 0u);
}
