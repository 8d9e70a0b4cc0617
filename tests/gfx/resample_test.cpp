/*
 * Checks the resamplers: the bilinear one against its table of cell weights, and the 2 x 2 and 4 x
 * 4 means for averaging, stride, alpha and rejected sizes. Bilinear calls depend on the global
 * bilinear_weights table, so bilinear_weights_init has to run before them. The WeightsReady
 * fixture does this for its tests, and two plain tests call it themselves. Source positions are
 * 16.16 fixed-point steps, from which the expected pixels are worked out.
 */
#include "gfx/resample.h"
#include "tests/support/bgra.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// SetUp runs before each TEST_F body, so none of these tests relies on another having filled the
// table.
struct WeightsReady : ::testing::Test {
    void SetUp() override { bilinear_weights_init(); }
};

} // namespace

TEST(ResampleWeights, CellsAndSums)
{
    bilinear_weights_init();
    struct cell {
        int jx, jy;
        uint8_t w[4];
    };
    // The values match the products of the two distances in sixteenths, times 255 / 256 and
    // rounded down: cell (3, 5) has products 143, 33, 65 and 15, giving 142, 32, 64 and 14.
    const cell cells[] = {
        {0, 0, {255, 0, 0, 0}},   {1, 0, {239, 15, 0, 0}},   {1, 1, {224, 14, 14, 0}},
        {8, 8, {63, 63, 63, 63}}, {15, 15, {0, 14, 14, 224}}, {3, 5, {142, 32, 64, 14}},
    };
    for (const cell &c : cells) {
        // Each cell takes four bytes, with jx running fastest, in the order top left, top right,
        // bottom left, bottom right.
        const uint8_t *w = bilinear_weights + (c.jy * 16 + c.jx) * 4;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w[k], c.w[k]) << "cell " << c.jx << "," << c.jy << " weight " << k;
    }
    for (int jy = 0; jy < 16; ++jy)
        for (int jx = 0; jx < 16; ++jx) {
            const uint8_t *w = bilinear_weights + (jy * 16 + jx) * 4;
            int sum = w[0] + w[1] + w[2] + w[3];
            // Each non-zero product loses one to rounding, so the sum is 256 less their number:
            // one at (0, 0), two along an edge and four elsewhere.
            int expected = (jx == 0 && jy == 0) ? 255 : (jx == 0 || jy == 0) ? 254 : 252;
            EXPECT_EQ(sum, expected) << jx << "," << jy;
        }
}

TEST_F(WeightsReady, BilinearOfAFlatSourceScalesByTheWeightSum)
{
    // 3 x 3 to 4 x 4: steps of 0.5 pixel, so outputs fall on cells (0,0), (8,0), (0,8), (8,8).
    for (uint32_t v : {0u, 255u, 100u}) {
        // Byte 3 is 7 in the source but 255 is expected, so it is set rather than blended.
        std::vector<uint32_t> src(9, bgra(v, v, v, 7));
        std::vector<uint32_t> dst(16, 0);
        resample_bilinear32(dst.data(), 4, 4, src.data(), 3, 3, 0);
        auto expect = [&](int x, int y, uint32_t sum) {
            // The weights sum to less than 256, so a flat colour darkens: 255 with a sum of 252
            // gives 251.
            uint32_t c = v * sum / 256;
            EXPECT_EQ(dst[y * 4 + x], bgra(c, c, c, 255)) << "v " << v << " at " << x << "," << y;
        };
        expect(0, 0, 255);
        expect(1, 0, 254);
        expect(0, 1, 254);
        expect(1, 1, 252);
    }
}

TEST_F(WeightsReady, BilinearSameSizeIsNotAnIdentity)
{
    const uint32_t src[2] = {bgra(0, 0, 0), bgra(200, 100, 50)};
    uint32_t dst[2] = {};
    // The step is (2 - 1) / 2 = 0.5 source pixel, so output 1 lies half way between the pixels,
    // not on the second.
    resample_bilinear32(dst, 2, 1, src, 2, 1, 0);
    EXPECT_EQ(dst[0], bgra(0, 0, 0, 255));
    // x = 0.5: weights 127 and 127 (sum 254) over 0 and the second pixel.
    EXPECT_EQ(dst[1], bgra(200 * 127 / 256, 100 * 127 / 256, 50 * 127 / 256, 255));
}

TEST_F(WeightsReady, BilinearOfOnePixelWideOrHighSourcesStaysInside)
{
    // Exact-size sources: a read past the block would be caught by the address sanitizer.
    struct shape {
        int sw, sh;
    };
    for (shape s : {shape{1, 1}, shape{1, 5}, shape{5, 1}}) {
        std::vector<uint32_t> src(s.sw * s.sh, bgra(255, 255, 255));
        std::vector<uint32_t> dst(6 * 4, 0);
        resample_bilinear32(dst.data(), 6, 4, src.data(), s.sw, s.sh, 0);
        // This output falls on cell (0, 0) with weight 255, and 255 * 255 / 256 gives 254.
        EXPECT_EQ(dst[0], bgra(254, 254, 254, 255)) << s.sw << "x" << s.sh;
    }
}

TEST_F(WeightsReady, StepsOfALargeReduction)
{
    // 1920 x 1080 to 30 x 17: output (x, y) samples column x*sx >> 16, row y*sy >> 16.
    const int sw = 1920, sh = 1080;
    std::vector<uint32_t> src(static_cast<size_t>(sw) * sh);
    // Blue follows the column, green the row and red both, so mixed-up axes or neighbours show in
    // some channel.
    for (int r = 0; r < sh; ++r)
        for (int c = 0; c < sw; ++c)
            src[static_cast<size_t>(r) * sw + c] = bgra(c & 255, r & 255, (c * 3 + r) & 255);
    std::vector<uint32_t> dst(30 * 17);
    resample_bilinear32(dst.data(), 30, 17, src.data(), sw, sh, 0);
    // The step is rounded down before it is multiplied by x or y, so its error grows with the
    // position; dividing after the multiply could pick other positions.
    const int64_t sx = 1919LL * 65536 / 30, sy = 1079LL * 65536 / 17;
    for (int y : {0, 7, 16})
        for (int x : {0, 13, 29}) {
            int64_t fx = x * sx, fy = y * sy;
            // The top four fraction bits choose the cell: for x = 13 the column is 831 and jx is
            // 9.
            const uint8_t *w = bilinear_weights + (((fy >> 12) & 15) * 16 + ((fx >> 12) & 15)) * 4;
            int c = static_cast<int>(fx >> 16), r = static_cast<int>(fy >> 16);
            // Each neighbour wraps before it is weighted, as the source stores it: column 256
            // holds 0, not 256.
            uint32_t b = ((c & 255) * w[0] + ((c + 1) & 255) * w[1] + (c & 255) * w[2] + ((c + 1) & 255) * w[3]) >> 8;
            uint32_t g = ((r & 255) * w[0] + (r & 255) * w[1] + ((r + 1) & 255) * w[2] + ((r + 1) & 255) * w[3]) >> 8;
            auto red = [](int cc, int rr) { return static_cast<uint32_t>((cc * 3 + rr) & 255); };
            uint32_t rd = (red(c, r) * w[0] + red(c + 1, r) * w[1] + red(c, r + 1) * w[2] + red(c + 1, r + 1) * w[3]) >> 8;
            EXPECT_EQ(dst[y * 30 + x], bgra(b, g, rd, 255)) << x << "," << y;
        }
}

TEST(ResampleMeans, FlatSourcesComeBackUnchanged)
{
    std::vector<uint32_t> src(10 * 8, bgra(90, 91, 92, 93));
    std::vector<uint8_t> grey(10 * 8, 77);
    // Byte 3 starts at 0xAB to show that the rgb32 form keeps it. This check has to come first, as
    // the rgba32 call overwrites that byte with 93.
    std::vector<uint32_t> d32(4 * 3, 0xAB000000u);
    std::vector<uint8_t> d8(4 * 3, 0);

    resample_avg2x2_rgb32(d32.data(), 4, 3, src.data(), 10, 8, 0);
    for (uint32_t p : d32)
        EXPECT_EQ(p, bgra(90, 91, 92, 0xAB)); // the destination's alpha stays
    resample_avg2x2_rgba32(d32.data(), 4, 3, src.data(), 10, 8, 0);
    for (uint32_t p : d32)
        EXPECT_EQ(p, bgra(90, 91, 92, 93));
    resample_box4x4_rgb32(d32.data(), 4, 3, src.data(), 10, 8, 0);
    for (uint32_t p : d32)
        EXPECT_EQ(p, bgra(90, 91, 92, 255));
    resample_avg2x2_gray8(d8.data(), 4, 3, grey.data(), 10, 8, 0);
    for (uint8_t p : d8)
        EXPECT_EQ(p, 77);
    // Cleared because d8 still holds 77 from the call above, which would hide a call that wrote
    // nothing.
    std::fill(d8.begin(), d8.end(), 0);
    resample_box4x4_gray8(d8.data(), 4, 3, grey.data(), 10, 8, 0);
    for (uint8_t p : d8)
        EXPECT_EQ(p, 77);
}

TEST(ResampleMeans, GreyAndColourFormsPickTheirOwnSecondColumn)
{
    // A 4-pixel row to 2: hx = 49152; output 1 sits at 1.5 and averages columns 1 and 2 in
    // the 32-bit form but 1 and 1 in the grey form (whole part of the half step is 0).
    const uint8_t grey[4] = {0, 40, 80, 120};
    const uint32_t colour[4] = {bgra(0, 0, 0), bgra(40, 0, 0), bgra(80, 0, 0), bgra(120, 0, 0)};
    uint8_t g[2] = {};
    uint32_t c[2] = {};
    resample_avg2x2_gray8(g, 2, 1, grey, 4, 1, 0);
    // This form adds before dropping the fraction: 1.5 + 0.75 = 2.25 gives column 2, and (40 + 80)
    // / 2 = 60.
    resample_avg2x2_rgb32(c, 2, 1, colour, 4, 1, 0);
    EXPECT_EQ(g[1], 40);
    EXPECT_EQ(c[1] & 0xFF, 60u);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(c[0] & 0xFF, 0u);
}

TEST(ResampleMeans, StrideReadsAWindowOfAWiderBuffer)
{
    // A 3 x 3 window at the left of a 5-pixel-wide buffer; one output pixel averages the
    // window's pixels (0,0), (1,0), (0,1), (1,1); everything else is poison.
    std::vector<uint32_t> wide(5 * 3, bgra(255, 255, 255));
    // Indexes 5 and 6 start the second row at a stride of 5. With a stride of 3 that row would
    // start at index 3, which holds 255, and the mean would exceed 8.
    wide[0] = wide[1] = wide[5] = wide[6] = bgra(8, 8, 8);
    uint32_t out[1] = {};
    resample_avg2x2_rgba32(out, 1, 1, wide.data(), 3, 3, 5);
    EXPECT_EQ(out[0], bgra(8, 8, 8, 0));
}

TEST(ResampleMeans, EmptyOrTooSmallSizesWriteNothing)
{
    bilinear_weights_init();
    const uint32_t src[4] = {1, 2, 3, 4};
    const uint8_t grey[4] = {1, 2, 3, 4};
    struct size_case {
        int dw, dh, sw, sh;
    };
    // Each case has one zero or negative dimension and three valid ones.
    for (size_case s : {size_case{0, 2, 2, 2}, size_case{2, -1, 2, 2}, size_case{2, 2, 0, 2}, size_case{2, 2, 2, -3}}) {
        // Refilled for each case, so a stray write is tied to the sizes that caused it.
        uint32_t d32[4] = {9, 9, 9, 9};
        uint8_t d8[4] = {9, 9, 9, 9};
        resample_avg2x2_rgb32(d32, s.dw, s.dh, src, s.sw, s.sh, 0);
        resample_avg2x2_rgba32(d32, s.dw, s.dh, src, s.sw, s.sh, 0);
        resample_bilinear32(d32, s.dw, s.dh, src, s.sw, s.sh, 0);
        resample_avg2x2_gray8(d8, s.dw, s.dh, grey, s.sw, s.sh, 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(d32[k], 9u);
            EXPECT_EQ(d8[k], 9);
        }
    }
    // The 4 x 4 means need a source of at least 3 x 3.
    uint32_t d32[1] = {9};
    uint8_t d8[1] = {9};
    resample_box4x4_rgb32(d32, 1, 1, src, 2, 2, 0);
    resample_box4x4_gray8(d8, 1, 1, grey, 2, 2, 0);
    EXPECT_EQ(d32[0], 9u);
    EXPECT_EQ(d8[0], 9);
}
