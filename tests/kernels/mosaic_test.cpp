/*
 * Checks the mosaic kernels pixel by pixel against small models that compute the expected frame
 * from a snapshot taken before the call. The repeat and plain kernels change the frame in place,
 * so the snapshot is the only record of their input. The bilinear kernels write into a work buffer
 * and hand the result back through the frame pointer, and their results are compared with blend()
 * fed by weights16(). Those tests call mosaic_weight_tables_init() first, since the kernels share
 * one global set of weight tables.
 */
#include "kernels/mosaic.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Integer weights of position (i, k) of a 16x16 cell, straight from their definition.
std::array<int, 4> weights16(int i, int k)
{
    // Each product is at most 256, so 255 * p / 256 truncates to p - 1 for any nonzero p and to 0
    // for p = 0. Position (7, 3): 9 * 13 = 117 gives 116, 9 * 3 = 27 gives 26, 7 * 13 = 91 gives
    // 90, 7 * 3 = 21 gives 20.
    return {255 * (16 - i) * (16 - k) / 256, 255 * (16 - i) * k / 256, 255 * i * (16 - k) / 256, 255 * i * k / 256};
}

// Only the three low bytes are mixed; the top byte comes from alpha_from and the corners' own
// alpha is ignored. The weights sum to at most 255, so a channel ends at 255 * 255 >> 8 = 254 at
// most and cannot spill into the next byte.
uint32_t blend(std::array<uint32_t, 4> corner, std::array<int, 4> wt, uint32_t alpha_from)
{
    uint32_t out = alpha_from & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        int v = 0;
        for (int j = 0; j < 4; ++j)
            v += pixel_byte(corner[j], c) * wt[j];
        out |= static_cast<uint32_t>(v >> 8) << (8 * c);
    }
    return out;
}

// A nonzero alpha put into the work buffer beforehand, so that a kernel overwriting alpha, or
// taking it from the input, would fail the comparison.
constexpr uint32_t work_alpha = 0x5B000000u;

} // namespace

TEST(MosaicWeights, TellingEntriesAndSums)
{
    mosaic_weight_tables_init();
    const mosaic_weights &t = mosaic_weight_tables;
    struct { int i, k, tl, tr, bl, br; } cases[] = {
        {0, 0, 255, 0, 0, 0},    {0, 1, 239, 15, 0, 0},   {1, 1, 224, 14, 14, 0},
        {7, 3, 116, 26, 90, 20}, {8, 8, 63, 63, 63, 63}, {15, 15, 0, 14, 14, 224},
    };
    for (auto c : cases) {
        int at = c.i * 16 + c.k;
        EXPECT_EQ(t.tl[at], c.tl);
        EXPECT_EQ(t.tr[at], c.tr);
        EXPECT_EQ(t.bl[at], c.bl);
        EXPECT_EQ(t.br[at], c.br);
    }
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) {
            int at = i * 16 + k;
            auto wt = weights16(i, k);
            ASSERT_EQ(t.tl[at], wt[0]);
            ASSERT_EQ(t.tr[at], wt[1]);
            ASSERT_EQ(t.bl[at], wt[2]);
            ASSERT_EQ(t.br[at], wt[3]);
            int sum = t.tl[at] + t.tr[at] + t.bl[at] + t.br[at];
            // The four products add up to 256 and each nonzero one loses 1 to truncation: one term
            // leaves 255, two on the top or left edge leave 254, four inside leave 252.
            ASSERT_EQ(sum, i == 0 && k == 0 ? 255 : i == 0 || k == 0 ? 254 : 252);
        }
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(t.tl[k], 255 - 16 * k);
}

TEST(MosaicRepeat, RunsAlongRowsColumnsOrBoth)
{
    // Type 0 repeats in both directions, 1 only along x, 2 only along y. Runs of 16 and 40 exceed
    // the frame's size, so the first row or column fills everything.
    struct { int type, n; } cases[] = {{0, 3}, {1, 3}, {2, 3}, {0, 1}, {1, 7}, {2, 16}, {1, 40}};
    for (auto c : cases) {
        kernel_fixture fx(10, 9); // not a multiple of the runs: shorter last runs
        fx.fill_random(fx.frame, 8);
        auto in = fx.snapshot(fx.frame);
        uint32_t *frame = fx.frame;
        mosaic_repeat(&frame, c.type, c.n);
        ASSERT_EQ(frame, fx.frame);
        int nx = c.type == 2 ? 1 : c.n, ny = c.type == 1 ? 1 : c.n;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(fx.at(frame, x, y), in[(y - y % ny) * 10 + x - x % nx]) << c.type << "/" << c.n;
        EXPECT_TRUE(fx.spare_row_intact(frame));
    }
    kernel_fixture fx(10, 9);
    fx.fill_random(fx.frame, 9);
    auto in = fx.snapshot(fx.frame);
    uint32_t *frame = fx.frame;
    mosaic_repeat(&frame, 0, 3);
    EXPECT_EQ(fx.at(frame, 4, 7), in[6 * 10 + 3]);
    // Unknown types and counts of zero or less must leave the frame as it was.
    for (auto [type, n] : {std::pair{3, 4}, {-1, 4}, {0, 0}, {1, -5}}) {
        fx.fill_random(fx.frame, 10);
        auto before = fx.snapshot(fx.frame);
        mosaic_repeat(&frame, type, n);
        EXPECT_EQ(fx.snapshot(fx.frame), before) << type << "/" << n;
    }
}

TEST(MosaicPlain, CellsTakeTheirTopLeftPixelAndPartialCellsStay)
{
    for (int s : {8, 16}) {
        kernel_fixture fx(40, 36); // 8: 5 x 4 whole cells; 16: 2 x 2
        fx.fill_random(fx.frame, s);
        auto in = fx.snapshot(fx.frame);
        uint32_t *frame = fx.frame;
        (s == 8 ? mosaic8_plain : mosaic16_plain)(&frame);
        // Limits of the whole cells: 40 and 32 for size 8, 32 and 32 for size 16. Pixels past them
        // keep their input value.
        int cw = 40 - 40 % s, ch = 36 - 36 % s;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 40; ++x) {
                uint32_t want = x < cw && y < ch ? in[(y - y % s) * 40 + x - x % s] : in[y * 40 + x];
                ASSERT_EQ(fx.at(frame, x, y), want) << s << ": " << x << "," << y;
            }
        EXPECT_TRUE(fx.spare_row_intact(frame));
    }
}

TEST(MosaicBilinear, CornerSamplesWrapToNextRowAndSpareRow)
{
    mosaic_weight_tables_init();
    for (int s : {8, 16}) {
        SCOPED_TRACE(s);
        kernel_fixture fx(48, 32);
        fx.fill_random(fx.frame, 20 + s);
        for (int x = 0; x < 48; ++x)
            fx.at(fx.frame, x, 32) = make_pixel(x * 5, 255 - x, 3 * x, 1); // the spare row
        fx.fill(fx.work[1], work_alpha);
        // Both pointers are saved before the call because the kernel swaps them: frame then points
        // to the old work buffer, and work[1] to the old input.
        uint32_t *in = fx.frame, *work = fx.work[1];
        auto input = fx.snapshot(in);
        uint32_t *frame = in;
        (s == 8 ? mosaic8_bilinear : mosaic16_bilinear)(&frame, &fx.work[1]);
        ASSERT_EQ(frame, work);
        ASSERT_EQ(fx.work[1], in);
        const size_t last = 48 * 33 - 1;
        auto sample = [&](int x, int y) {
            // Addressing is linear, so x = 48 lands on column 0 of the next row. The bottom right
            // cell asks for (48, 32), index 1584, one past the spare row, and is held at 1583.
            size_t at = static_cast<size_t>(y) * 48 + x;
            return input[at > last ? last : at];
        };
        // Size 8 cells use every second entry of the 16x16 weights: column 3 of a cell takes k =
        // 6.
        int step = 16 / s;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                int x0 = x - x % s, y0 = y - y % s;
                std::array<uint32_t, 4> corner = {sample(x0, y0), sample(x0 + s, y0), sample(x0, y0 + s),
                                                  sample(x0 + s, y0 + s)};
                ASSERT_EQ(fx.at(frame, x, y), blend(corner, weights16((y % s) * step, (x % s) * step), work_alpha))
                    << x << "," << y;
            }
    }
}

TEST(MosaicBilinear, UniformWhiteDarkensSlightly)
{
    mosaic_weight_tables_init();
    using kernel = void (*)(uint32_t **, uint32_t **);
    struct { kernel k; int s; bool reads_spare_row; } cases[] = {
        {mosaic8_bilinear, 8, true}, {mosaic16_bilinear, 16, true},
        {mosaic8_bilinear_avg, 8, false}, {mosaic16_bilinear_avg, 16, false},
    };
    for (auto c : cases) {
        kernel_fixture fx(32, 32);
        fx.fill(fx.frame, 0xFFFFFFFFu);
        uint32_t *frame = fx.frame;
        c.k(&frame, &fx.work[0]);
        // The last row of cells takes its lower corners from the spare row, which is not filled
        // white here, so those kernels are checked only above it.
        int rows = c.reads_spare_row ? 32 - c.s : 32;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 32; ++x) {
                // White times the weight sums 255, 254 and 252, shifted right by 8, gives 254, 253
                // and 251. The input's alpha of 255 does not carry over.
                int v = x % c.s == 0 && y % c.s == 0 ? 254 : x % c.s == 0 || y % c.s == 0 ? 253 : 251;
                ASSERT_EQ(fx.at(frame, x, y), make_pixel(v, v, v, 0)) << c.s << ": " << x << "," << y;
            }
    }
}

TEST(MosaicBilinearAvg, QuadrantMeansStayInsideTheirCell)
{
    mosaic_weight_tables_init();
    for (int s : {8, 16}) {
        SCOPED_TRACE(s);
        kernel_fixture fx(40, 40); // partial cells on the right and bottom for both sizes
        fx.fill_random(fx.frame, 40 + s);
        fx.fill(fx.work[3], work_alpha);
        uint32_t *in = fx.frame;
        auto input = fx.snapshot(in);
        uint32_t *frame = in;
        (s == 8 ? mosaic8_bilinear_avg : mosaic16_bilinear_avg)(&frame, &fx.work[3]);
        int q = s / 2, step = 16 / s;
        // Truncated mean of one q x q quadrant, per colour channel; the alpha of 0 is never read
        // by blend().
        auto mean = [&](int x0, int y0) {
            int sum[3] = {0, 0, 0};
            for (int y = y0; y < y0 + q; ++y)
                for (int x = x0; x < x0 + q; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += pixel_byte(input[y * 40 + x], c);
            return make_pixel(sum[0] / (q * q), sum[1] / (q * q), sum[2] / (q * q), 0);
        };
        // The frame is square, so one limit serves both axes: 32 for size 16, leaving 8 columns
        // and rows to be copied with their alpha, and 40 for size 8.
        int cw = 40 - 40 % s;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                if (x >= cw || y >= cw) {
                    ASSERT_EQ(fx.at(frame, x, y), input[y * 40 + x]); // outside whole cells: copied
                    continue;
                }
                int x0 = x - x % s, y0 = y - y % s;
                std::array<uint32_t, 4> corner = {mean(x0, y0), mean(x0 + q, y0), mean(x0, y0 + q), mean(x0 + q, y0 + q)};
                ASSERT_EQ(fx.at(frame, x, y), blend(corner, weights16((y % s) * step, (x % s) * step), work_alpha));
            }
        EXPECT_TRUE(fx.spare_row_intact(frame));
    }
}
