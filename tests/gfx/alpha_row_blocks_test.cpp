// A row's blends walked in blocks (alpha_row_blends, alpha_row_repeats) against img_draw_alpha
// drawing the same blends one after another.
#include "gfx/alpha.h"
#include "gfx/alpha_row_blocks.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int fw = 600, pw = 580;

struct RowBlocks : ::testing::Test {
    render_size_scope size{fw, 1};
    picture pic{};
    const uint32_t *source = nullptr;

    void SetUp() override
    {
        // Opaque on the left (whole blocks of it), clear and every other alpha on the right.
        img_alloc_rgba(&pic, pw, 1);
        auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int x = 0; x < pw; ++x) {
            const uint32_t v = uint32_t(x + 7) * 2654435761u;
            px[x] = x < 200 ? v | 0xFF000000u : x % 7 == 0 ? v & 0x00FFFFFFu : v;
        }
        source = px;
    }
    void TearDown() override
    {
        picture_free(&pic);
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    }

    static std::vector<uint32_t> start_row()
    {
        std::vector<uint32_t> row(fw);
        for (int i = 0; i < fw; ++i)
            row[i] = uint32_t(i) * 40503u * 40503u + 12345u;
        return row;
    }
};

constexpr vector_lanes::lanes widths[] = {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2};

// Blends long (across hundreds of pixels, past 256 from a block's start) and short, over the
// opaque and the mixed part, through the own alpha and not, at alphas that take the table's
// rows 0, 1, 126 and 127, with the source shifted either way.
TEST_F(RowBlocks, BlendsAsDrawnOneAfterAnother)
{
    struct blend {
        int lo, hi, alpha, own;
    };
    const std::vector<blend> blends = {{0, 590, 128, 1}, {3, 20, 255, 1}, {3, 540, 3, 0},  {10, 11, 254, 1},
                                       {40, 599, 200, 1}, {41, 90, 255, 0}, {250, 520, 1, 1}, {260, 600, 77, 0},
                                       {300, 301, 255, 1}, {512, 600, 128, 1}};
    for (const int shift : {-5, 0, 13})
        for (const auto most : widths) {
            vector_lanes::set_widest_lanes(most);
            std::vector<uint32_t> want = start_row(), row = want;
            std::vector<alpha_row_blend> list;
            for (const blend &b : blends) {
                // The blit's clip: source columns 0 .. pw - 1.
                const int lo = std::max({b.lo, 0, shift}), hi = std::min({b.hi, fw, pw + shift});
                img_draw_alpha(want.data(), lo, 0, hi - lo, 1, &pic, lo - shift, 0, uint8_t(b.own), 0, uint8_t(b.alpha));
                list.push_back(alpha_row_blend_of(source, lo, hi, uint8_t(b.alpha), uint8_t(b.own)));
            }
            ASSERT_TRUE(alpha_row_blends(row.data(), fw, shift, list));
            for (int x = 0; x < fw; ++x)
                ASSERT_EQ(row[x], want[x]) << "shift " << shift << ", lanes " << int(most) << ", pixel " << x;
        }
}

// Each pixel's blends of two layers repeated as often as its count says: counts of 0 between
// runs, up to a few hundred, over a range that starts and ends inside blocks; the layers with
// and without the own alpha, one of them narrower than the range.
TEST_F(RowBlocks, RepeatsAsDrawnOneAfterAnother)
{
    std::vector<int32_t> counts(fw + 1, 0);
    const int from = 5, to = 590;
    for (int x = from; x < to; ++x)
        counts[x] = x % 37 == 0 ? 0 : (x * 13) % 120;
    for (const int shift : {0, 20})
        for (const auto most : widths) {
            // Clipped as the blits clip: source columns 0 .. pw - 1.
            auto clipped = [&](int lo, int hi, uint8_t alpha, uint8_t own) {
                return alpha_row_layer{source, std::max(lo, shift), std::min(hi, pw + shift), alpha, own};
            };
            const alpha_row_layer layers[] = {clipped(0, 570, 200, 1), clipped(30, 600, 90, 0)};
            vector_lanes::set_widest_lanes(most);
            std::vector<uint32_t> want = start_row(), row = want;
            for (int x = from; x < to; ++x)
                for (int k = 0; k < counts[x]; ++k)
                    for (const alpha_row_layer &l : layers)
                        if (x >= l.lo && x < l.hi)
                            img_draw_alpha(want.data(), x, 0, 1, 1, &pic, x - shift, 0, l.own, 0, l.alpha);
            ASSERT_TRUE(alpha_row_repeats(row.data(), from, to, shift, counts.data(), layers));
            for (int x = 0; x < fw; ++x)
                ASSERT_EQ(row[x], want[x]) << "shift " << shift << ", lanes " << int(most) << ", pixel " << x;
        }
}

} // namespace
