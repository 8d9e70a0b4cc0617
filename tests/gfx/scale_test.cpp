/*
 * Checks the picture scalers by exact pixels, by the block a picture points at and by the running
 * memory total. Most tests set a frame size with render_size_scope, fill a small source whose
 * pixels tell their own position or a flat value, run one scaler and compare bytes against
 * arithmetic done in the test. The frame and width fits change the picture they are given, so
 * sizes and totals needed later are read before the call. The weight table has to be filled before
 * a test uses it: the Scale fixture does that, while the weight cell test does it itself.
 */
#include "core/memory.h"
#include "gfx/resample.h"
#include "gfx/scale.h"

#include "tests/support/bgra.h"
#include "tests/support/lanes_scope.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The fill runs before each test of the fixture, so none of them depends on another test having
// filled the table first.
struct Scale : ::testing::Test {
    void SetUp() override { gfxlib_bilinear_weights_fill(); }
};

// Indexes count pixels here, not bytes, so this fits four-byte pictures (type 2) only; grey ones
// are read through pixels directly.
uint32_t *px32(picture &p)
{
    return reinterpret_cast<uint32_t *>(p.pixels);
}

} // namespace

// A cell is found at (j * 16 + i) * 4, with j the sixteenths down and i the sixteenths across; its
// four weights belong to the upper left, upper right, lower left and lower right pixel.
TEST(ScaleTables, BilinearWeightCells)
{
    gfxlib_bilinear_weights_fill();
    struct cell {
        int j, i;
        uint8_t w[4];
    };
    // The values are the four areas out of 256, times 255 / 256, rounded down. For j = 5, i = 3
    // the areas are 13 * 11 = 143, 3 * 11 = 33, 13 * 5 = 65 and 3 * 5 = 15, giving 142, 32, 64 and
    // 14. Rounding makes the sum 252 here, which is why scaled flat colours come out slightly
    // darker.
    const cell cells[] = {
        {0, 0, {255, 0, 0, 0}},   {0, 1, {239, 15, 0, 0}},    {1, 1, {224, 14, 14, 0}},
        {8, 8, {63, 63, 63, 63}}, {15, 15, {0, 14, 14, 224}}, {5, 3, {142, 32, 64, 14}},
    };
    for (const cell &c : cells)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(gfxlib_bilinear_weights[(c.j * 16 + c.i) * 4 + k], c.w[k]) << c.j << "," << c.i << " #" << k;
    // The kernels keep their own table in the same layout.
    bilinear_weights_init();
    // 1024 bytes are 16 * 16 cells of four one-byte weights.
    EXPECT_EQ(std::memcmp(gfxlib_bilinear_weights, bilinear_weights, 1024), 0);
}

TEST(ScaleTables, ThumbSampleGrid)
{
    int64_t before = mem_usage.load();
    // The grid outlives the test that builds it, so an earlier test in the same process may have
    // made it already; the total grows only when it is built here.
    bool had = thumb_sample_grid != nullptr;
    ASSERT_EQ(thumb_sample_grid_build(), 1);
    if (!had) {
        // 3888 is 36 * 27 entries of four bytes.
        EXPECT_EQ(mem_usage.load(), before + 3888);
    }
    EXPECT_EQ(thumb_sample_grid[0], 0);
    // Entries are pixel indexes into an 80-wide picture: 162 is row 2, column 2, and 4799 is row
    // 59, column 79, so the grid's last corner lands on the source's last pixel.
    EXPECT_EQ(thumb_sample_grid[1 * 36 + 1], 162);
    EXPECT_EQ(thumb_sample_grid[26 * 36 + 35], 4799);

    picture src{}, dst{};
    ASSERT_EQ(img_alloc_rgba(&src, 80, 60), 1);
    ASSERT_EQ(img_alloc_rgba(&dst, 36, 27), 1);
    // Each source pixel holds its own index, so a thumbnail pixel names the sample it was taken
    // from and must equal the grid entry at the same place.
    for (uint32_t k = 0; k < 4800; ++k)
        px32(src)[k] = k;
    img_thumb_36x27_from_80x60(&dst, &src);
    EXPECT_EQ(px32(dst)[37], 162u);
    EXPECT_EQ(px32(dst)[971], 4799u);
    picture_free(&src);
    picture_free(&dst);
}

TEST_F(Scale, FitFrameCropsALargerPictureAroundItsCentre)
{
    render_size_scope rs(640, 480);
    picture pic{};
    ASSERT_EQ(img_alloc_rgba(&pic, 1280, 720), 1);
    // The column needs 11 bits (1279 < 2048) and the row sits above it. The largest value stays
    // below 1 << 24, so the alpha byte is 0 and the comparison can be exact.
    for (int r = 0; r < 720; ++r)
        for (int c = 0; c < 1280; ++c)
            px32(pic)[r * 1280 + c] = static_cast<uint32_t>(r << 11 | c);
    log_capture log;
    img_fit_frame(&pic);
    EXPECT_TRUE(log.has("fit640480"));
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 480);
    EXPECT_EQ(pic.type, 2);
    // The crop drops (1280 - 640) / 2 = 320 columns and (720 - 480) / 2 = 120 rows on each side,
    // so output (0, 0) is source column 320, row 120.
    for (int y : {0, 239, 479})
        for (int x : {0, 320, 639})
            EXPECT_EQ(px32(pic)[y * 640 + x], static_cast<uint32_t>((y + 120) << 11 | (x + 320)));
    picture_free(&pic);
}

TEST_F(Scale, FitFramePadsASmallerGreyPictureWithBlack)
{
    render_size_scope rs(1280, 720);
    picture pic{};
    ASSERT_EQ(img_alloc_grey(&pic, 500, 501), 1);
    // Values run from 1 to 200 and are never 0, so a picture pixel can't be mistaken for the black
    // padding.
    for (int r = 0; r < 501; ++r)
        for (int c = 0; c < 500; ++c)
            pic.pixels[r * 500 + c] = static_cast<uint8_t>(1 + (r + c) % 200);
    int64_t before = mem_usage.load();
    img_fit_frame(&pic);
    // The new block is counted; the old one leaves the total unchanged.
    EXPECT_EQ(mem_usage.load(), before + 1280 * 720 * 4);
    ASSERT_EQ(pic.type, 2);
    ASSERT_EQ(pic.width, 1280);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            uint32_t p = px32(pic)[y * 1280 + x];
            // Half the picture is taken from half the frame, each rounded down: 640 - 250 = 390
            // across and 360 - 250 = 110 down. With 501 rows that leaves 110 black rows above and
            // 109 below.
            bool inside = x >= 390 && x <= 889 && y >= 110 && y <= 610;
            uint32_t want = inside ? (1 + (y - 110 + x - 390) % 200) * 0x010101u : 0;
            if (p != want) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << p << " not " << want;
                // Ends the outer loop as well, so a wrong result reports one pixel rather than
                // hundreds of thousands.
                y = 720;
                break;
            }
        }
    picture_free(&pic);
}

// A picture already of frame size is not even converted: it stays 8-bit, although the padding case
// turns grey into type 2, and nothing is logged.
TEST_F(Scale, FitFrameLeavesAFramePictureAlone)
{
    render_size_scope rs(64, 48);
    picture pic{};
    ASSERT_EQ(img_alloc_grey(&pic, 64, 48), 1);
    uint8_t *block = pic.pixels;
    log_capture log;
    img_fit_frame(&pic);
    EXPECT_EQ(pic.pixels, block);
    EXPECT_EQ(pic.type, 1);
    EXPECT_TRUE(log.lines().empty());
    picture_free(&pic);
}

TEST_F(Scale, FitWidthBandsAndSizes)
{
    render_size_scope rs(1280, 720);
    struct fit_case {
        int pw, ph;
        uint8_t type;
        int height, band;
    };
    // 640 x 200 doubles to 1280 x 400, lower than the 720-row frame, so (720 - 400) / 2 = 160
    // black rows go above and below. 320 x 240 grows fourfold to 960 rows, which is taller than
    // the frame and is kept whole, not cropped.
    const fit_case cases[] = {
        {640, 200, 1, 720, 160},
        {640, 200, 2, 720, 160},
        {320, 240, 2, 960, 0},
        {320, 240, 1, 960, 0},
    };
    for (const fit_case &fc : cases) {
        SCOPED_TRACE(testing::Message() << fc.pw << "x" << fc.ph << " type " << int(fc.type));
        picture pic{};
        if (fc.type == 2) {
            ASSERT_EQ(img_alloc_rgba(&pic, fc.pw, fc.ph), 1);
            // Alpha starts at 99 so that the 0 expected after the fit is known to come from the
            // fit.
            for (int k = 0; k < fc.pw * fc.ph; ++k)
                px32(pic)[k] = bgra(200, 200, 200, 99);
        } else {
            ASSERT_EQ(img_alloc_grey(&pic, fc.pw, fc.ph), 1);
            std::memset(pic.pixels, 200, fc.pw * fc.ph);
        }
        // Both palette fields point at a stack array, so the fit may only clear them; releasing
        // them would free memory that was never allocated.
        uint8_t fake_palette[768] = {};
        pic.palette_planes = pic.palette_rgb = fake_palette;
        pic.alpha_kind = 2;
        int64_t before = mem_usage.load();
        img_fit_width(&pic);
        const int bpp = fc.type == 2 ? 4 : 1;
        // Here the old block does leave the total, unlike in img_fit_frame. For 640 x 200 grey
        // that is -128000 + 921600.
        EXPECT_EQ(mem_usage.load(), before - fc.pw * fc.ph * bpp + 1280 * fc.height * bpp);
        ASSERT_EQ(pic.width, 1280);
        ASSERT_EQ(pic.height, fc.height);
        EXPECT_EQ(pic.type, fc.type);
        EXPECT_EQ(pic.palette_planes, nullptr);
        EXPECT_EQ(pic.palette_rgb, nullptr);
        EXPECT_EQ(pic.alpha_kind, 0);
        for (int y = 0; y < fc.height; ++y) {
            bool band = y < fc.band || y >= fc.height - fc.band;
            for (int x : {0, 640, 1279}) {
                uint32_t v = fc.type == 2 ? px32(pic)[y * 1280 + x] : pic.pixels[y * 1280 + x];
                // A flat 200 comes back as 200 * weight sum >> 8 (199, 198 or 196), A = 0.
                if (band ? v != 0 : (v & 0xFF) < 196 || (fc.type == 2 && (v >> 24) != 0)) {
                    ADD_FAILURE() << "row " << y << " column " << x << " value " << v;
                    y = fc.height;
                    break;
                }
            }
        }
        picture_free(&pic);
    }
}

// Fitting into a block that a released picture leaves behind, whatever it holds, gives the
// bytes of a fit into a new block: black bands, alpha 0, no change of the memory total.
TEST_F(Scale, FitWidthIntoAUsedBlockGivesTheBytesOfANewBlock)
{
    render_size_scope rs(64, 36);
    struct fit_case {
        int pw, ph;
        uint8_t type;
    };
    // Lower than the frame (bands), taller, and an 8-bit one.
    const fit_case cases[] = {{40, 12, 2}, {16, 30, 2}, {40, 12, 1}};
    for (const fit_case &fc : cases) {
        SCOPED_TRACE(testing::Message() << fc.pw << "x" << fc.ph << " type " << int(fc.type));
        const int bpp = fc.type == 2 ? 4 : 1;
        picture fresh{}, reused{};
        // Both pictures get the same bytes, so any later difference comes from the block the
        // result was written to.
        for (picture *pic : {&fresh, &reused}) {
            ASSERT_EQ(fc.type == 2 ? img_alloc_rgba(pic, fc.pw, fc.ph) : img_alloc_grey(pic, fc.pw, fc.ph), 1);
            for (int k = 0; k < fc.pw * fc.ph * bpp; ++k)
                pic->pixels[k] = static_cast<uint8_t>(k * 37 + k / 5);
        }
        img_fit_width(&fresh);
        const int64_t bytes = img_fit_width_bytes(&reused);
        // 40 x 12 would be about 19 rows at width 64, so bands fill it up to the frame's 36: 64 *
        // 36 * 4 = 9216 bytes in colour. 16 x 30 becomes 120 rows.
        ASSERT_EQ(bytes, int64_t{64} * fresh.height * bpp);
        uint8_t *block = nullptr;
        ASSERT_EQ(alloc_mem(&block, static_cast<int32_t>(bytes), 1), 1);
        std::memset(block, 0xA5, static_cast<size_t>(bytes)); // what a shown picture left
        // Read after alloc_mem has counted the new block, so the only change left to see is the
        // release of the source's old one.
        const int64_t before = mem_usage.load();
        // The picture takes the block over: it becomes its pixels, and picture_free below is the
        // only release of it.
        img_fit_width_into(&reused, block);
        EXPECT_EQ(mem_usage.load(), before - fc.pw * fc.ph * bpp);
        EXPECT_EQ(reused.pixels, block);
        EXPECT_EQ(reused.type, fresh.type);
        EXPECT_EQ(reused.width, 64);
        ASSERT_EQ(reused.height, fresh.height);
        EXPECT_EQ(std::memcmp(reused.pixels, fresh.pixels, static_cast<size_t>(bytes)), 0);
        picture_free(&fresh);
        picture_free(&reused);
    }
}

TEST_F(Scale, FitWidthLeavesAFramePictureAlone)
{
    render_size_scope rs(32, 24);
    picture pic{};
    ASSERT_EQ(img_alloc_grey(&pic, 32, 24), 1);
    uint8_t *block = pic.pixels;
    img_fit_width(&pic);
    EXPECT_EQ(pic.pixels, block);
    EXPECT_EQ(pic.type, 1);
    picture_free(&pic);
}

TEST_F(Scale, PointSampledThumbnails)
{
    {
        render_size_scope rs(640, 480);
        std::vector<uint8_t> plane(640 * 480);
        // Without the row term every second row would be alike, since 640 * 7 is 128 modulo 256; k
        // / 640 makes a sample from a wrong row show.
        for (size_t k = 0; k < plane.size(); ++k)
            plane[k] = static_cast<uint8_t>(k * 7 + k / 640);
        uint8_t thumb[768];
        // The step is 640 / 32 = 20 across and 480 / 24 = 20 down, taken from the first pixel of
        // each cell, so the last sample is row 460, column 620.
        img_thumb_grey_32x24(plane.data(), thumb);
        EXPECT_EQ(thumb[0], plane[0]);
        EXPECT_EQ(thumb[1], plane[20]);
        EXPECT_EQ(thumb[23 * 32 + 31], plane[460 * 640 + 620]);
    }
    {
        render_size_scope rs(1280, 720);
        std::vector<uint32_t> frame(1280 * 720);
        for (size_t k = 0; k < frame.size(); ++k)
            frame[k] = static_cast<uint32_t>(k);
        std::vector<uint32_t> thumb(4800);
        // Steps of 1280 / 80 = 16 columns and 720 / 60 = 12 rows; the last sample is row 59 * 12 =
        // 708, column 79 * 16 = 1264.
        img_thumb_80x60(thumb.data(), frame.data());
        EXPECT_EQ(thumb[1], 16u);
        EXPECT_EQ(thumb[80], 12u * 1280);
        EXPECT_EQ(thumb[59 * 80 + 79], 708u * 1280 + 1264);
    }
}

TEST_F(Scale, Thumb36x27ReplacesTheBlockAndFlips)
{
    bilinear_weights_init();
    std::vector<uint32_t> src(100 * 80);
    // One byte follows the column and another the row, both within 255. The row part is what makes
    // a missing flip visible.
    for (int r = 0; r < 80; ++r)
        for (int c = 0; c < 100; ++c)
            src[r * 100 + c] = bgra(c * 2, r * 3, 0);
    picture upright{}, flipped{};
    ASSERT_EQ(img_alloc_rgba(&upright, 36, 27), 1);
    // upright already owns a 36 x 27 block, so replacing it must leave the total as it was;
    // flipped starts with none.
    int64_t before = mem_usage.load();
    img_thumb_36x27(src.data(), 100, 80, &upright, 0);
    EXPECT_EQ(mem_usage.load(), before);
    img_thumb_36x27(src.data(), 100, 80, &flipped, 1);
    EXPECT_EQ(flipped.width, 36);
    EXPECT_EQ(flipped.height, 27);
    EXPECT_EQ(flipped.type, 2);
    EXPECT_EQ(px32(upright)[0], bgra(0, 0, 0, 255));
    for (int r = 0; r < 27; ++r)
        EXPECT_EQ(std::memcmp(px32(upright) + r * 36, px32(flipped) + (26 - r) * 36, 36 * 4), 0) << r;
    picture_free(&upright);
    picture_free(&flipped);
}

TEST_F(Scale, ScaleDownAverages)
{
    std::vector<uint32_t> src(640 * 480, bgra(0, 0, 0));
    // Columns 0 to 5 of row 0 hold 10, 50, 90, 130, 170 and 210, and row 1 is black. Output 1 is
    // (50 + 90) / 2 = 70; had row 1 been mixed in it would be 35, so the row above the first is
    // read as the first.
    for (int c = 0; c < 6; ++c)
        src[c] = bgra(10 + 40 * c, 0, 0);
    // The destination's alpha is preset because the averaging writes the three colour bytes only.
    std::vector<uint32_t> dst(320 * 240, 0x5A000000u);
    img_scale_down_avg(dst.data(), 320, 240, src.data(), 640, 480);
    EXPECT_EQ(dst[0], bgra(10, 0, 0, 0x5A)); // source (0, 0) four times
    EXPECT_EQ(dst[1], bgra(70, 0, 0, 0x5A)); // columns 1 and 2 of row 0

    std::vector<uint8_t> grey(64 * 48, 77);
    std::vector<uint32_t> out(16 * 12, 0x11000000u);
    img_scale_down_grey_to_rgba(out.data(), 16, 12, grey.data(), 64, 48);
    for (uint32_t p : out)
        EXPECT_EQ(p, bgra(77, 77, 77, 0x11));
}

// The step is (100 - 2) / 50 = 1.96, so output 49 samples at 96.04. Its fraction is below one
// sixteenth, which selects the cell that gives pixel 96 weight 255 and its neighbours 0.
TEST_F(Scale, BilinearNeverReadsTheLastTwoColumnsAndRows)
{
    // 100 x 100 to 50 x 50: the last sample sits at 96.04, whose neighbour is 97; poison from
    // column and row 98 never shows, poison from 96 does.
    auto poisoned = [](int from) {
        std::vector<uint32_t> src(100 * 100, 0);
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 100; ++c)
                if (r >= from || c >= from)
                    src[r * 100 + c] = bgra(255, 255, 255, 255);
        return src;
    };
    std::vector<uint32_t> far = poisoned(98), near = poisoned(96);
    std::vector<uint32_t> dst(50 * 50, 0);
    img_scale_bilinear(dst.data(), 50, 50, far.data(), 100, 100, 0, 0);
    for (uint32_t p : dst)
        ASSERT_EQ(p, 0u);
    img_scale_bilinear_rgba(dst.data(), 50, 50, far.data(), 100, 100, 0, 0);
    for (uint32_t p : dst)
        ASSERT_EQ(p, 0u);
    img_scale_bilinear(dst.data(), 50, 50, near.data(), 100, 100, 0, 0);
    EXPECT_NE(dst[49 * 50 + 49] & 0xFFFFFF, 0u);
    EXPECT_EQ(dst[49 * 50 + 49] >> 24, 0u); // A not written

    std::vector<uint8_t> grey_far(100 * 100, 0), grey_dst(50 * 50, 0);
    for (int k = 0; k < 100 * 100; ++k)
        grey_far[k] = far[k] & 0xFF;
    img_scale_bilinear_grey(grey_dst.data(), 50, 50, grey_far.data(), 100, 100, 0, 0);
    for (uint8_t p : grey_dst)
        ASSERT_EQ(p, 0);
}

TEST_F(Scale, BilinearMixesEveryByteOnItsOwn)
{
    // Pixels with unrelated bytes: each output byte is the weighted sum of that byte alone.
    // Reductions and enlargements with fractional steps both ways, widths that leave a tail
    // after groups of four output pixels; and a picture with black stretches, some of them
    // with alpha (black for the three-byte form only), some wholly 0. In every vector body, whose
    // steps of eight and four pixels leave tails of their own.
    struct shape {
        int sw, sh, dw, dh;
        bool stretches;
    };
    const test_lanes::widest_restored restore;
    for (auto most : test_lanes::all) {
        for (shape s : {shape{7, 6, 4, 3, false}, shape{5, 4, 11, 9, false}, shape{3, 3, 13, 5, false},
                        shape{64, 48, 130, 70, false}, shape{64, 48, 130, 70, true}, shape{40, 30, 29, 7, true}}) {
            vector_lanes::set_widest_lanes(most);
            SCOPED_TRACE(test_lanes::name(most));
            const int sw = s.sw, sh = s.sh, dw = s.dw, dh = s.dh;
            std::vector<uint32_t> src(sw * sh);
            uint32_t seed = 12345;
            // The seed restarts for each shape, so all vector widths scale the same pixels. With
            // stretches, of every 21 pixels the first 7 stay random and the other 14 turn black:
            // wholly 0 for k = 7 to 20, alpha kept for k = 28 to 41, and so on in turn.
            for (size_t k = 0; k < src.size(); ++k) {
                src[k] = seed = seed * 1664525u + 1013904223u;
                if (s.stretches && (k / 7) % 3 != 0)
                    src[k] &= (k / 21) % 2 ? 0xFF000000u : 0;
            }
            std::vector<uint32_t> all(dw * dh, 0), colour(dw * dh, 0xA5000000u);
            img_scale_bilinear_rgba(all.data(), dw, dh, src.data(), sw, sh, 0, 0);
            img_scale_bilinear(colour.data(), dw, dh, src.data(), sw, sh, 0, 0);
            // Positions are 16.16 fixed point and 131072 is two pixels. For 7 to 4 columns the
            // step is 5 / 4 = 1.25, the last sample 3.75. As x stays below sw - 2, the right and
            // lower neighbours read below are inside the source.
            const int64_t xstep = ((int64_t(sw) << 16) - 131072) / dw, ystep = ((int64_t(sh) << 16) - 131072) / dh;
            for (int i = 0; i < dh; ++i)
                for (int j = 0; j < dw; ++j) {
                    const int64_t x = j * xstep, y = i * ystep;
                    // Bits 12 to 15 are the fraction in sixteenths: x = 1.25 is 81920, and 81920
                    // >> 12 & 15 is 4.
                    const uint8_t *w = gfxlib_bilinear_weights + (((y >> 12) & 15) * 16 + ((x >> 12) & 15)) * 4;
                    const uint32_t *p = src.data() + (y >> 16) * sw + (x >> 16);
                    uint32_t want = 0;
                    for (int k = 0; k < 4; ++k) {
                        auto byte = [&](uint32_t v) { return (v >> (8 * k)) & 0xFF; };
                        // The products are summed before the shift; shifting each one first would
                        // lose more. A byte of 200 under weights 142, 32, 64 and 14 gives 50400 >>
                        // 8 = 196.
                        const uint32_t sum =
                            byte(p[0]) * w[0] + byte(p[1]) * w[1] + byte(p[sw]) * w[2] + byte(p[sw + 1]) * w[3];
                        want |= (sum >> 8) << (8 * k);
                    }
                    ASSERT_EQ(all[i * dw + j], want)
                        << sw << "x" << sh << " to " << dw << "x" << dh << " at " << i << "," << j;
                    // The three-byte form must match in colour and leave the preset alpha 0xA5 in
                    // place.
                    ASSERT_EQ(colour[i * dw + j], (want & 0xFFFFFFu) | 0xA5000000u) << i << "," << j;
                }
        }
    }
}

TEST_F(Scale, BilinearPitchesCutAndPlaceWindows)
{
    // Source window 4 x 4 at the left of a 10-wide buffer whose other columns are poison;
    // output 3 x 2 into the left of a 7-wide buffer whose other columns must stay.
    std::vector<uint32_t> src(10 * 4, bgra(255, 255, 255));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            src[r * 10 + c] = bgra(100, 100, 100);
    std::vector<uint32_t> dst(7 * 2, 0xDEADBEEFu);
    // The last two arguments are the source and the destination row lengths in pixels, 10 and 7;
    // the calls passing 0 for both use tightly packed rows.
    img_scale_bilinear_rgba(dst.data(), 3, 2, src.data(), 4, 4, 10, 7);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 7; ++c) {
            uint32_t p = dst[r * 7 + c];
            if (c < 3)
                EXPECT_LE(p & 0xFF, 100u) << r << "," << c;
            else
                EXPECT_EQ(p, 0xDEADBEEFu) << r << "," << c;
        }
}

TEST_F(Scale, BilinearOfTinySourcesStaysInside)
{
    // Sources below two pixels a side read their edge (exact-size blocks for the sanitizer).
    struct shape {
        int sw, sh;
    };
    // With a side of one pixel the usual step, (1 << 16) - 131072, would be negative, so such
    // sides can't follow the formula used for larger ones.
    for (shape s : {shape{1, 1}, shape{1, 4}, shape{4, 1}}) {
        std::vector<uint8_t> src(s.sw * s.sh, 200);
        std::vector<uint8_t> dst(8 * 6, 0);
        img_scale_bilinear_grey(dst.data(), 8, 6, src.data(), s.sw, s.sh, 0, 0);
        // A flat 200 under the full weight of 255 gives 51000 >> 8 = 199. The last output pixel is
        // checked, being the farthest from the source's start.
        EXPECT_NEAR(dst[47], 199, 1) << s.sw << "x" << s.sh;
    }
}

TEST_F(Scale, DoubleVideoFrame)
{
    std::vector<uint32_t> src(320 * 240, 0);
    for (int k = 0; k < 320; ++k)
        src[239 * 320 + k] = bgra(255, 255, 255); // the picture's top row, stored last
    std::vector<uint32_t> dst(640 * 480, 0);
    pix_double_320x240(dst.data(), src.data());
    for (int x = 0; x < 640; ++x) {
        // Odd columns lie between two source pixels, and 254 is two halves of 255 each rounded
        // down, 127 + 127. Column 639 has no right neighbour and repeats the last pixel.
        uint32_t want = (x % 2 == 0 || x == 639) ? bgra(255, 255, 255) : bgra(254, 254, 254);
        ASSERT_EQ(dst[x], want) << x;
        // Output row 1 lies between the white row and the black one stored before it, so it gets
        // half of 255, rounded down.
        ASSERT_EQ(dst[640 + x], bgra(127, 127, 127)) << x;
    }
    for (int k = 2 * 640; k < 640 * 480; ++k)
        ASSERT_EQ(dst[k], 0u) << k;
}
