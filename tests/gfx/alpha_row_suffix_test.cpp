// A row of overlapping segments with source rows of their own (alpha_row_suffixes) against
// img_draw_alpha drawing each segment from both pictures in turn.
#include "gfx/alpha.h"
#include "gfx/alpha_row_suffix.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct RowSuffixes : ::testing::Test {
    static constexpr int fw = 200;
    render_size_scope size{fw, 1};
    picture one{}, two{}, three{};

    void SetUp() override
    {
        // Picture one: opaque on its left, clear and every other alpha on its right; picture
        // two opaque, narrower than the frame by less; picture three opaque, as wide as one
        // and less tall.
        img_alloc_rgba(&one, 150, 6);
        img_alloc_rgba(&two, 180, 3);
        img_alloc_rgba(&three, 150, 4);
        for (picture *p : {&one, &two, &three}) {
            auto *px = reinterpret_cast<uint32_t *>(p->pixels);
            for (int y = 0; y < p->height; ++y)
                for (int x = 0; x < p->width; ++x) {
                    const uint32_t v = uint32_t(x * 31 + y * 977 + p->width) * 2654435761u;
                    px[y * p->width + x] =
                        p != &one || x < 60 ? v | 0xFF000000u : x % 7 == 0 ? v & 0x00FFFFFFu : v;
                }
        }
    }
    void TearDown() override
    {
        picture_free(&one);
        picture_free(&two);
        picture_free(&three);
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    }
};

// Segments as picwave lays them: steps of 0 to 4 columns, or mostly 0 (so that a block's lanes
// reach over more than 64 segments), each segment from 20 columns before its step to the step
// (so that a pixel lies under 20 or more), their source rows moving up and down, some above or
// below a picture; the frame's rows at alphas that take the table's rows 0, 1, 63, 126 and 127,
// with and without the pixels' own alpha, both pictures' columns shifted either way, and
// windows of one segment (grown until the pixels settle, past the steps whose pixels a longer
// window takes again) and of all of them. A second picture at alpha 0, which leaves the frame
// as it is, is left out of the call (a row of one picture). And pictures as wide (three, then
// one: the pixels' offsets taken again) whose source rows stay for some 40 segments at a time
// where only the second has them, or where both do. And steps of 1 throughout, where each
// pixel's last segment is one past its left neighbour's (the blocks' source rows read side by
// side), from a window of one and of all; and steps of 10 columns every fourth segment, where
// whole blocks share their last segment. And source rows by turns all along the row (rows 1
// and 5: the second picture takes every other segment, and each pixel's values come round to
// a pair of its own), or one row all along, at alphas whose runs from 0 and 255 end apart;
// and the rows by turns but for one segment amid the row. And source rows that stand for 35
// segments at a time (rows 1, 5, one past both pictures, 0), where a pixel's runs from 0 and
// 255 stand still apart within a stretch: at alphas that pull them together or hardly, in
// steps of 0 to 4 or mostly 0 (pixels under many stretches), one picture or two. And source
// rows that stand for 60 segments at a time (rows 1 and 5 in turn) with short stretches between:
// one segment past both pictures, two of row 0, 17 of row 2, so that a pixel's runs that stand
// still within a stretch go on at the next one's first segment, however short. And rows that
// stand with no segment over columns 90 .. 111, so that a block under no segment (96 .. 111)
// lies beside one under some (112 .. 127), whose windows run on alone. And rows that stand
// where each segment's last blend replaces the frame (alpha 255: table row 127), one picture or
// two, with the pixels' own alpha (picture one's clear pixels keep the frame, its others blend
// by their alpha, so that windows of one segment grow) or without, over stretches one past both
// pictures, in steps of 0 to 4 or mostly 0. And source rows that leap from segment to segment
// (every third segment's row 40, past both pictures), so that the rows a block's segments take
// span more than 32. And steps of 1 throughout where the pictures' first frame column lies amid
// a block (21, 37), so that a block's left lanes take neither picture and the rest do.
TEST_F(RowSuffixes, DrawsWhatTheSegmentsDrawInTurn)
{
    const auto short_stretches = [](size_t k) {
        const size_t at = k % 80;
        return at < 60 ? int(k / 80 % 2) * 4 + 1 : at == 60 ? 7 : at < 63 ? 0 : 2;
    };
    struct segment {
        int lo, hi, sy;
    };
    struct blend {
        int alpha, own;
    };
    struct {
        blend a, b;
        int window;
        int sparse_steps = 0; // steps of 1 only every this many segments (else 0 to 4)
        bool as_wide = false; // pictures three and one, source rows 5 and 1 by turns
        int sparse_step = 1;  // the columns of the sparse steps
        // source rows 1 and 5 by turns (1), row 2 all along (2), by turns but segment 37 (3),
        // standing for 35 segments at a time (4), for 60 with short stretches between (5),
        // every third row 40 (6)
        int turns = 0;
        bool gap = false; // no segment over some 25 columns amid the row
        int clip = 0;     // the pictures' first frame column, if right of the first they reach
    } cases[] = {
        {{128, 1}, {128, 0}, 1},  {{200, 1}, {55, 1}, 3},  {{255, 1}, {1, 0}, 1},   {{3, 0}, {252, 1}, 1},
        {{128, 0}, {128, 0}, 1000}, {{254, 1}, {130, 1}, 2}, {{90, 1}, {0, 0}, 1},  {{128, 1}, {128, 0}, 1, 5},
        {{200, 0}, {90, 1}, 1000, 6},
        {{3, 0}, {3, 1}, 1, 8}, // some 170 segments a pixel that hardly pull the runs together
        {{128, 1}, {100, 1}, 1, 0, true}, {{200, 1}, {60, 0}, 1000, 0, true},
        {{128, 1}, {100, 0}, 1, 1}, {{200, 0}, {90, 1}, 1000, 1},
        {{128, 1}, {100, 0}, 1, 4, false, 10}, // one segment the last over 10 columns at a time
        {{128, 1}, {127, 1}, 1, 0, false, 1, 1}, {{3, 0}, {252, 0}, 1000, 0, false, 1, 1},
        {{200, 0}, {40, 1}, 4, 2, false, 1, 1}, {{128, 0}, {128, 1}, 1, 0, false, 1, 2},
        {{60, 1}, {0, 0}, 1, 0, false, 1, 1}, {{128, 1}, {127, 1}, 1, 0, false, 1, 3},
        {{128, 1}, {127, 1}, 1, 0, false, 1, 4}, {{3, 0}, {252, 0}, 1000, 0, false, 1, 4},
        {{200, 0}, {40, 1}, 4, 8, false, 1, 4}, {{3, 0}, {3, 1}, 1, 8, false, 1, 4},
        {{20, 1}, {9, 0}, 2, 0, false, 1, 4}, {{60, 1}, {0, 0}, 1, 0, false, 1, 4},
        {{128, 1}, {127, 1}, 1, 0, false, 1, 5}, {{3, 0}, {252, 0}, 1000, 0, false, 1, 5},
        {{200, 0}, {40, 1}, 4, 8, false, 1, 5}, {{20, 1}, {9, 0}, 2, 0, false, 1, 5},
        {{60, 1}, {0, 0}, 1, 0, false, 1, 5},
        {{128, 1}, {127, 1}, 1, 0, false, 1, 4, true}, {{20, 1}, {9, 0}, 2, 0, false, 1, 4, true},
        {{3, 0}, {252, 0}, 1000, 0, false, 1, 5, true},
        {{128, 1}, {255, 0}, 1, 0, false, 1, 4}, {{255, 1}, {0, 0}, 1, 0, false, 1, 4},
        {{90, 0}, {255, 1}, 1, 8, false, 1, 5}, {{255, 0}, {0, 0}, 2, 8, false, 1, 4},
        {{255, 1}, {0, 0}, 1, 0, false, 1, 5, true},
        {{128, 1}, {127, 1}, 1, 0, false, 1, 6}, {{200, 0}, {40, 1}, 4, 8, false, 1, 6},
        {{128, 1}, {100, 0}, 1, 1, false, 1, 0, false, 21}, {{128, 0}, {128, 1}, 9, 1, false, 1, 0, false, 21},
        {{200, 0}, {90, 1}, 1000, 1, false, 1, 0, false, 37},
    };
    for (const int shift : {-3, 0, 7})
        for (const auto &c : cases) {
            std::vector<segment> segments;
            int col = 4, prev = 0;
            for (int k = 0; col < fw + 10; ++k) {
                const int lo = std::max({prev + shift, 0}), hi = std::min(col + 1 + shift, fw);
                if (lo < hi && !(c.gap && lo < 112 && hi > 90))
                    segments.push_back({lo, hi,
                                        c.turns == 4 ? std::array{1, 5, 7, 0}[segments.size() / 35 % 4]
                                        : c.turns == 5 ? short_stretches(segments.size())
                                        : c.turns == 3 && segments.size() == 37 ? 2
                                        : c.turns == 6 && segments.size() % 3 == 0 ? 40
                                        : c.turns % 2 == 1 ? 1 + 4 * int(segments.size() % 2)
                                        : c.turns == 2 ? 2
                                        : c.as_wide    ? k / 40 % 2 * 4 + 1
                                                       : (k * 5 / 3) % 9 - 1});
                prev = std::max(0, col - 20);
                col += c.sparse_steps ? (k % c.sparse_steps == 0) * c.sparse_step : k % 3 == 2 ? 0 : k % 5;
            }
            std::vector<uint32_t> want(fw);
            for (int x = 0; x < fw; ++x)
                want[x] = uint32_t(x) * 40503u * 40503u + 12345u;
            const std::vector<uint32_t> start = want;
            const picture *pics[] = {c.as_wide ? &three : &one, c.as_wide ? &one : &two};
            const blend blends[] = {c.a, c.b};
            alpha_row_picture pictures[2];
            for (int j = 0; j < 2; ++j)
                pictures[j] = {reinterpret_cast<const uint32_t *>(pics[j]->pixels), pics[j]->width, pics[j]->height,
                               std::max({shift, 0, c.clip}), std::min(fw, pics[j]->width + shift),
                               uint8_t(blends[j].alpha), uint8_t(blends[j].own)};
            std::vector<int32_t> sys, first(fw, 1), last(fw, 0); // none over a column: first > last
            for (const segment &s : segments) {
                for (int j = 0; j < 2; ++j) {
                    const alpha_row_picture &p = pictures[j];
                    const int lo = std::max(s.lo, p.lo), hi = std::min(s.hi, p.hi);
                    if (lo < hi && s.sy >= 0 && s.sy < p.height)
                        img_draw_alpha(want.data(), lo, 0, hi - lo, 1, pics[j], lo - shift, s.sy, p.own, 0, p.alpha);
                }
                const auto k = static_cast<int32_t>(sys.size());
                for (int x = s.lo; x < s.hi; ++x) {
                    if (first[x] > last[x])
                        first[x] = k;
                    last[x] = k;
                }
                sys.push_back(s.sy);
            }
            sys.shrink_to_fit(); // so that a read past the last segment's row leaves the buffer
            const int from = segments.front().lo, to = segments.back().hi;
            // The 16-pixel body, the 8-pixel one, and none without vector lanes (nor on a
            // processor without AVX2).
            for (const auto lanes :
                 {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
                vector_lanes::set_widest_lanes(lanes);
                std::vector<uint32_t> row = start;
                const bool drawn = alpha_row_suffixes(row.data(), from, to, shift, first.data(), last.data(),
                                                      sys, std::span(pictures, c.b.alpha == 0 ? 1 : 2),
                                                      c.window);
                if (!vector_lanes::avx2_lanes()) {
                    ASSERT_FALSE(drawn);
                    ASSERT_EQ(row, start);
                    continue;
                }
                ASSERT_TRUE(drawn);
                for (int x = 0; x < fw; ++x)
                    ASSERT_EQ(row[x], want[x]) << (vector_lanes::avx512_lanes() ? "16" : "8") << " lanes, shift "
                                               << shift << ", alphas " << c.a.alpha << " and " << c.b.alpha
                                               << ", window " << c.window << ", pixel " << x;
            }
        }
}

} // namespace
