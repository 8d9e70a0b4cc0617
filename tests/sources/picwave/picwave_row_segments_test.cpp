// One row of picwave's segments (picwave_row_segments) against each segment drawn in turn
// through img_draw_alpha, picture 2 at the row's alpha and then picture 1 at its complement.
#include "sources/picwave/picwave_segments.h"

#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace {

struct PicwaveRowSegments : ::testing::Test {
    static constexpr int fw = 64, fh = 3;
    render_size_scope size{fw, fh};
    picture one{}, two{};

    void SetUp() override
    {
        coltab_fill_default();
        // Picture 1 as wide as the frame, picture 2 narrower and taller; mixed alphas, and
        // columns 28 .. 49 nearly clear, so that a frame pixel there takes something of every
        // segment over it.
        img_alloc_rgba(&one, fw, 4);
        img_alloc_rgba(&two, 50, 9);
        for (picture *p : {&one, &two}) {
            auto *px = reinterpret_cast<uint32_t *>(p->pixels);
            for (int i = 0; i < p->width * p->height; ++i) {
                const uint32_t v = uint32_t(i * 7 + p->width) * 2654435761u;
                const int x = i % p->width;
                px[i] = x >= 28 && x < 50 ? (v & 0x00FFFFFFu) | 0x10000000u : i % 5 == 0 ? v : v | 0xFF000000u;
            }
        }
    }
    void TearDown() override
    {
        picture_free(&one);
        picture_free(&two);
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    }
};

// Rows of many short segments whose source rows move: the row's first segment starting right
// of its second (reaching back from where the row before ended) and in line with it, segments
// clipped away at either end by the shift, source rows past either picture's height. Steps of
// 0 and 1 mixed, or in runs: 24 steps of 1 (their segments clipped or not at the row's ends)
// and 37 of 0 by turns, and 30 of 0 at the row's end. The scan hands a row's steps as the
// front of a longer array: behind the row's last step of 0 there lie (not drawn) a step to the
// same column and then one to another, so that a run looked for past the row's end is seen.
// And source rows 7 and 3 by turns (the second past picture 1's height), as a swing at half its
// period gives them, with steps behind the row that take other rows. And source rows 7 and 3
// that stand for 35 segments at a time, as a swing of a long period gives them, and for 64 at a
// time with short stretches of rows 5 (two segments) and 0 (one) between them.
TEST_F(PicwaveRowSegments, MovingSourceRowsAsDrawnInTurn)
{
    struct {
        int first_prev, first_col, shift;
        bool runs = false, behind = false, turns = false, standing = false, short_between = false;
    } cases[] = {{25, 30, 0},       {0, 4, 0},        {25, 30, 9},        {0, 4, -12},       {12, 30, 30},
                 {25, 30, 0, true}, {0, 4, 0, true},  {12, 30, 9, true},  {0, 4, -12, true}, {0, 4, 20, true},
                 {10, 30, 0, true, true}, {25, 30, 0, false, false, true}, {0, 4, -12, true, false, true},
                 {10, 30, 0, true, true, true}, {25, 30, 0, false, false, false, true},
                 {0, 4, -12, true, false, false, true}, {10, 30, 9, true, true, false, true},
                 {25, 30, 0, false, false, false, true, true}, {0, 4, -12, true, false, false, true, true}};
    for (const auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2})
        for (const auto &c : cases) {
            std::vector<int32_t> cols{c.first_col}, sys{7};
            int k = 1;
            for (; cols.back() < fw - 1; ++k) {
                cols.push_back(std::min(fw - 1, cols.back() + (c.runs ? (k - 1) % 61 < 24 : k % 3 / 2)));
                sys.push_back(k * 5 % 11);
            }
            for (const int end = k + 30; c.runs && k < end; ++k) {
                cols.push_back(fw - 1);
                sys.push_back(k * 5 % 11);
            }
            // Seven steps behind the row (so that eight steps of the last run's last block reach
            // two past the row): the first to the row's last column, the next back to 0.
            const size_t drawn = c.behind ? cols.size() - 7 : cols.size();
            if (c.behind)
                cols[drawn + 1] = 0;
            for (size_t j = 0; c.turns && j < sys.size(); ++j)
                sys[j] = j >= drawn ? 0 : j % 2 == 0 ? 7 : 3;
            for (size_t j = 0; c.standing && j < sys.size(); ++j)
                sys[j] = !c.short_between ? (j / 35 % 2 == 0 ? 7 : 3)
                         : j % 67 < 64    ? (j / 67 % 2 == 0 ? 7 : 3)
                         : j % 67 < 66    ? 5
                                          : 0;
            std::vector<uint32_t> want(fw * fh);
            for (int i = 0; i < fw * fh; ++i)
                want[i] = uint32_t(i) * 40503u + 0x00406080u;
            std::vector<uint32_t> frame = want;
            const int row = 1, alpha = 150;
            int prev = c.first_prev;
            for (size_t k = 0; k < drawn; ++k) {
                const int n = cols[k] - prev + 1;
                if (n > 0)
                    for (const auto &[p, a] : {std::pair{&two, alpha}, std::pair{&one, 255 - alpha}}) {
                        // The blit's clip, source rows and columns inside the picture.
                        const int lo = std::max({prev + c.shift, 0, c.shift});
                        const int hi = std::min({prev + c.shift + n, fw, p->width + c.shift});
                        if (lo < hi && sys[k] < p->height)
                            img_draw_alpha(want.data(), lo, row, hi - lo, 1, p, lo - c.shift, sys[k], 1, 0, uint8_t(a));
                    }
                prev = std::max(0, cols[k] - 20);
            }
            vector_lanes::set_widest_lanes(lanes);
            const alpha_table table = alpha_table_check(); // held by reference
            picwave_row_segments segments(table, alpha_row_block_lanes(), frame.data(), one, two, 1, 1, c.shift);
            segments.draw_row(row, alpha, c.first_prev, std::span(cols).first(drawn), std::span(sys).first(drawn));
            for (int i = 0; i < fw * fh; ++i)
                ASSERT_EQ(frame[i], want[i]) << "lanes " << int(lanes) << ", first segment from " << c.first_prev
                                             << ", shift " << c.shift << ", pixel " << i % fw << "," << i / fw;
        }
}

} // namespace
