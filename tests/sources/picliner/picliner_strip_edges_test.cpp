// The end columns of a strip row: each blend of the list, in turn, over the lanes' columns it
// covers, as picliner_composite gives it count times pixel by pixel.
#include "tests/sources/picliner/picliner_fixture.h"

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_strip_edges.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PiclinerStripEdges : public PiclinerTest {};

constexpr int32_t edge_photo_width = 48, edge_frame_width = 40;

// Three photo rows: rows 0 and 2 all A 255, row 1 with A 0, 90 and 254 among its pixels.
std::vector<uint32_t> edge_photo()
{
    std::vector<uint32_t> p(3 * edge_photo_width);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < edge_photo_width; ++x) {
            const uint32_t a = y != 1 || x % 3 == 0 ? 255u : x % 3 == 1 ? (x % 2 ? 90u : 0u) : 254u;
            p[static_cast<size_t>(y * edge_photo_width + x)] =
                a << 24 | (uint32_t(x * 53 + y * 7) & 0xFFu) << 16 | (uint32_t(x * 11 ^ y * 90) & 0xFFu) << 8 |
                (uint32_t(255 - x * 5) & 0xFFu);
        }
    return p;
}

// The frame row: every colour value, A bytes near 0 and near 255 so that a lost rise or a
// missed cap shows.
std::vector<uint32_t> edge_row()
{
    std::vector<uint32_t> r(edge_frame_width);
    for (int32_t x = 0; x < edge_frame_width; ++x)
        r[static_cast<size_t>(x)] = uint32_t(x % 2 ? 250 + x % 6 : x * 3) << 24 | (uint32_t(x * 0x0709F3) & 0xFFFFFFu);
    return r;
}

// A blend as the row lists it, with the columns it covers.
struct listed_blend {
    int64_t at;
    int32_t x, end, count;
    uint8_t alpha, opaque;
};

// picliner_blend_edges_avx512 of the list: its blends and their columns apart, as the row keeps them.
void blend_edges_of(uint32_t *row, const picliner_edge_lanes &l, const std::vector<uint32_t> &photo,
                    const std::vector<listed_blend> &list, picliner_edge_window &window)
{
    std::vector<picliner_row_blend> blends;
    std::vector<picliner_edge_columns> columns;
    for (const listed_blend &b : list) {
        blends.push_back({b.at, b.count, b.alpha, b.opaque});
        columns.push_back({static_cast<int16_t>(b.x), static_cast<int16_t>(b.end)});
    }
    picliner_blend_edges_avx512(row, l, photo.data(), blends, columns, edge_photo_width, window);
}

// A blend of photo row `photo_row` shifted `shift` columns, over frame columns x .. end - 1.
listed_blend edge_blend_at(int32_t photo_row, int32_t shift, int32_t x, int32_t end, int32_t count, uint8_t alpha)
{
    return {int64_t{photo_row} * edge_photo_width + shift, x, end, count, alpha, static_cast<uint8_t>(photo_row != 1)};
}

// Each alpha that reaches another table row kind: 0 and 2 (row 0, the colour kept), 3 (row
// 1), 100, 254 (row 126) and 255 (row 127, the photo's colour taken), each a blend of its own
// over part of the runs.
std::vector<listed_blend> every_table_row(int32_t photo_row, int32_t count)
{
    std::vector<listed_blend> out;
    int32_t k = 0;
    for (const uint8_t alpha : {0, 2, 3, 100, 254, 255, 254, 3, 2})
        out.push_back(edge_blend_at(photo_row, 3 + k % 4, k % 3, edge_frame_width - k % 4, count, alpha)), ++k;
    return out;
}

// The list and the lanes' columns, blended by picliner_composite over each column each blend
// covers, count times, in the list's order.
std::vector<uint32_t> blended_by_composite(const std::vector<uint32_t> &photo, std::vector<uint32_t> row,
                                           const picliner_edge_lanes &l, const std::vector<listed_blend> &list)
{
    for (int32_t i = 0; i < l.a_n + l.b_n; ++i) {
        const int32_t x = i < l.a_n ? l.a + i : l.b + i - l.a_n;
        for (const listed_blend &b : list)
            if (x >= b.x && x < b.end)
                for (int32_t c = 0; c < b.count; ++c)
                    row[static_cast<size_t>(x)] =
                        picliner_composite(row[static_cast<size_t>(x)], photo[static_cast<size_t>(b.at + x)], b.alpha);
    }
    return row;
}

TEST_F(PiclinerStripEdges, EveryBlendOverTheLanesItCoversGivesTheCompositeOfEachPixel)
{
    if (!vector_lanes::avx512_lanes())
        GTEST_SKIP() << "no AVX-512 lanes";
    const std::vector<uint32_t> photo = edge_photo(), row = edge_row();
    std::vector<listed_blend> mixed_counts = every_table_row(0, 1);
    for (size_t i = 0; i < mixed_counts.size(); ++i)
        mixed_counts[i].count = static_cast<int32_t>(1 + i % 3);
    struct {
        const char *what;
        picliner_edge_lanes lanes;
        std::vector<listed_blend> list;
    } cases[] = {
        {"every kind of alpha once, both runs", {0, 4, 34, 5}, every_table_row(0, 1)},
        {"every kind of alpha, counts 1 to 3", {0, 4, 34, 5}, mixed_counts},
        {"every kind of alpha 40 times: the blends settle and stop, the A byte capped", {1, 6, 30, 10},
         every_table_row(2, 40)},
        {"over a row with translucent pixels, blended pixel by pixel", {0, 4, 34, 5}, every_table_row(1, 2)},
        {"the translucent row and opaque rows by turns",
         {2, 7, 28, 9},
         {edge_blend_at(0, 1, 0, 36, 1, 120), edge_blend_at(1, 2, 3, 40, 2, 200), edge_blend_at(2, 0, 0, 31, 1, 254),
          edge_blend_at(1, 5, 4, 33, 1, 255), edge_blend_at(0, 3, 2, 40, 3, 3), edge_blend_at(2, 6, 8, 29, 1, 60)}},
        {"faint and middling alphas twice and three times, the A bytes left short of the cap",
         {0, 4, 34, 5},
         {edge_blend_at(0, 1, 0, 40, 2, 30), edge_blend_at(2, 2, 3, 38, 3, 3), edge_blend_at(0, 4, 0, 40, 2, 60)}},
        {"one run alone, sixteen lanes", {10, 16, 26, 0}, every_table_row(0, 2)},
        {"blends covering none of the lanes between others",
         {0, 3, 37, 3},
         {edge_blend_at(0, 1, 0, 40, 1, 150), edge_blend_at(0, 2, 3, 37, 5, 90), edge_blend_at(2, 0, 0, 2, 1, 254), edge_blend_at(2, 3, 38, 40, 2, 3),
          edge_blend_at(0, 4, 0, 40, 1, 30)}},
    };
    for (const auto &c : cases) {
        std::vector<uint32_t> got = row;
        picliner_edge_window window;
        blend_edges_of(got.data(), c.lanes, photo, c.list, window);
        const std::vector<uint32_t> want = blended_by_composite(photo, row, c.lanes, c.list);
        for (int32_t x = 0; x < edge_frame_width; ++x)
            EXPECT_EQ(got[static_cast<size_t>(x)], want[static_cast<size_t>(x)]) << c.what << ", column " << x;
    }
}

// n blends over the opaque photo rows by turns, at the alphas given in turn, counts 1 to 3,
// the k-th over columns k % 5 .. edge_frame_width - 1 - k % 7: every lane covered by most of
// them.
std::vector<listed_blend> long_list(int32_t n, const std::vector<uint8_t> &alphas)
{
    std::vector<listed_blend> out;
    for (int32_t k = 0; k < n; ++k)
        out.push_back(edge_blend_at(2 * (k % 2), k % 6, k % 5, edge_frame_width - k % 7, 1 + k % 3,
                                    alphas[static_cast<size_t>(k) % alphas.size()]));
    return out;
}

// Lists long enough to be worked out from their last blends where those leave each pixel the
// same whatever it held before them, and lists whose last blends do not (faint ones, a column
// covered only by the first blends, A bytes short of the cap, a translucent photo pixel among
// them): the same pixels as the whole list gives either way, each case from the first window
// and from the window the cases before it left.
TEST_F(PiclinerStripEdges, LongListsGiveTheCompositeOfEachPixelWhateverTheirLastBlendsSettle)
{
    if (!vector_lanes::avx512_lanes())
        GTEST_SKIP() << "no AVX-512 lanes";
    const std::vector<uint32_t> photo = edge_photo(), row = edge_row();
    std::vector<listed_blend> last_at_255 = long_list(300, {3, 4, 5});
    last_at_255[296] = edge_blend_at(0, 2, 0, edge_frame_width, 1, 255);
    std::vector<listed_blend> right_end_early = long_list(300, {60, 120, 200, 90});
    for (size_t k = 12; k < right_end_early.size(); ++k)
        right_end_early[k].end = std::min(right_end_early[k].end, edge_frame_width - 1);
    std::vector<listed_blend> translucent_late = long_list(300, {60, 120, 200, 90});
    translucent_late[297] = edge_blend_at(1, 1, 0, edge_frame_width, 2, 200);
    // Colours taken whole by the last blend, the A bytes raised by it alone: those of the row
    // that were 0 reach 254, not the cap.
    std::vector<listed_blend> a_short = long_list(200, {0, 1});
    a_short.push_back(edge_blend_at(0, 0, 0, edge_frame_width, 1, 255));
    struct {
        const char *what;
        picliner_edge_lanes lanes;
        std::vector<listed_blend> list;
    } cases[] = {
        {"middling alphas, settled by the last few", {0, 5, 33, 7}, long_list(300, {60, 120, 200, 90})},
        {"the same again, from the number the call before needed", {1, 4, 35, 5}, long_list(120, {90, 150})},
        {"faint alphas, never settled within half the list", {0, 5, 33, 7}, long_list(300, {3, 4, 5})},
        {"faint alphas, then one at 255 among the last", {0, 5, 33, 7}, last_at_255},
        {"the last column covered by the first blends alone", {0, 5, 33, 7}, right_end_early},
        {"a translucent photo row among the last blends", {0, 5, 33, 7}, translucent_late},
        {"the A bytes short of the cap after the last blends", {0, 8, 32, 8}, a_short},
        {"one run of sixteen lanes", {12, 16, 28, 0}, long_list(64, {250, 30})},
    };
    picliner_edge_window carried;
    for (const auto &c : cases) {
        std::vector<uint32_t> got = row;
        picliner_edge_window fresh;
        blend_edges_of(got.data(), c.lanes, photo, c.list, fresh);
        // And from the window the cases before left.
        std::vector<uint32_t> carried_over = row;
        blend_edges_of(carried_over.data(), c.lanes, photo, c.list, carried);
        EXPECT_EQ(carried_over, got) << c.what;
        const std::vector<uint32_t> want = blended_by_composite(photo, row, c.lanes, c.list);
        for (int32_t x = 0; x < edge_frame_width; ++x)
            EXPECT_EQ(got[static_cast<size_t>(x)], want[static_cast<size_t>(x)]) << c.what << ", column " << x;
    }
}


// Row ends drawn with a wait, as the frame's rows draw them: each end whose lanes are left to its
// whole list waits for the next such end and runs beside it, or is drawn by the last call. The
// lists are written into the same two vectors for each end, as the rows list theirs, so a
// waiting end must keep its own. Each row end gets the pixels its own list gives.
TEST_F(PiclinerStripEdges, RowEndsWaitingForTheNextRunBesideItAndGiveTheCompositeOfEachPixel)
{
    if (!vector_lanes::avx512_lanes())
        GTEST_SKIP() << "no AVX-512 lanes";
    const std::vector<uint32_t> photo = edge_photo(), row = edge_row();
    std::vector<listed_blend> right_end_early = long_list(300, {60, 120, 200, 90});
    for (size_t k = 12; k < right_end_early.size(); ++k)
        right_end_early[k].end = std::min(right_end_early[k].end, edge_frame_width - 1);
    std::vector<listed_blend> translucent = long_list(20, {60, 200});
    translucent[7] = edge_blend_at(1, 1, 0, edge_frame_width, 2, 200);
    // The row ends in the order drawn: row, its lanes, its list. Short lists run whole at once;
    // the middling ones are settled by their last blends and never wait.
    struct end_case {
        int32_t row;
        picliner_edge_lanes lanes;
        std::vector<listed_blend> list;
    };
    struct {
        const char *what;
        std::vector<end_case> ends;
    } cases[] = {
        {"two ends, the first list the longer",
         {{0, {0, 5, 33, 7}, long_list(24, {30, 90})}, {1, {1, 4, 35, 5}, long_list(9, {200, 3})}}},
        {"two ends, the second list the longer",
         {{0, {0, 5, 33, 7}, long_list(6, {150})}, {1, {2, 6, 30, 10}, long_list(30, {4, 60, 250})}}},
        {"three ends: the last waits for the final call",
         {{0, {0, 5, 33, 7}, long_list(12, {90})},
          {1, {0, 5, 33, 7}, long_list(14, {20, 40})},
          {2, {3, 2, 36, 4}, long_list(10, {70})}}},
        {"an end settled by its last blends between two that wait",
         {{0, {0, 5, 33, 7}, long_list(20, {30})},
          {1, {0, 5, 33, 7}, long_list(300, {60, 120, 200, 90})},
          {2, {1, 4, 35, 5}, long_list(25, {9, 99})}}},
        {"an end with one lane left open waits, its other lanes taken from its last blends",
         {{0, {0, 5, 33, 7}, right_end_early}, {1, {0, 5, 33, 7}, long_list(18, {45, 180})}}},
        {"a translucent photo row in a list run beside another",
         {{0, {0, 5, 33, 7}, translucent}, {1, {0, 4, 34, 5}, every_table_row(1, 2)}}},
        {"two runs of one row, one waiting for the other",
         {{2, {0, 4, 4, 4}, long_list(16, {80, 10})}, {2, {30, 5, 35, 5}, long_list(21, {120})}}},
    };
    for (const auto &c : cases) {
        std::vector<uint32_t> frame;
        for (int32_t y = 0; y < 3; ++y)
            frame.insert(frame.end(), row.begin(), row.end());
        std::vector<uint32_t> want = frame;
        picliner_edge_window window;
        picliner_edge_wait wait;
        std::vector<picliner_row_blend> blends;
        std::vector<picliner_edge_columns> columns;
        for (const end_case &e : c.ends) {
            blends.clear(), columns.clear();
            for (const listed_blend &b : e.list) {
                blends.push_back({b.at, b.count, b.alpha, b.opaque});
                columns.push_back({static_cast<int16_t>(b.x), static_cast<int16_t>(b.end)});
            }
            uint32_t *at = frame.data() + e.row * edge_frame_width;
            picliner_blend_edges_avx512(at, e.lanes, photo.data(), blends, columns, edge_photo_width, window, wait);
            // The caller's lists written over, as the next row's listing does.
            std::fill(blends.begin(), blends.end(), picliner_row_blend{0, 1, 255, 1});
            std::fill(columns.begin(), columns.end(), picliner_edge_columns{0, edge_frame_width});
            const std::vector<uint32_t> own(want.begin() + e.row * edge_frame_width,
                                            want.begin() + (e.row + 1) * edge_frame_width);
            const std::vector<uint32_t> drawn = blended_by_composite(photo, own, e.lanes, e.list);
            std::copy(drawn.begin(), drawn.end(), want.begin() + e.row * edge_frame_width);
        }
        picliner_blend_waiting_edges_avx512(wait, photo.data());
        EXPECT_EQ(wait.row, nullptr) << c.what;
        for (size_t i = 0; i < frame.size(); ++i)
            EXPECT_EQ(frame[i], want[i]) << c.what << ", row " << i / edge_frame_width << ", column "
                                         << i % edge_frame_width;
    }
}

} // namespace
