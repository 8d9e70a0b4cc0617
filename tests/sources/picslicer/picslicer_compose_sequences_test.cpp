// The blend rows gathered down each frame column and across each frame row, against each
// strip's blends pushed in the strips' order.
#include "sources/picslicer/picslicer_compose_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Strip after strip, its edges column by column: edge j on column s.x - j and on column
// s.x + s.size + j, each within the frame, row 0 left out; left[x] the length of column x's
// sequence after its last edge past a strip's end.
void each_strip_edges_pushed(const std::vector<picslicer_column> &columns, int32_t width, const std::vector<uint8_t> &edges,
                       std::vector<picslicer_sequence> &seq, std::vector<int32_t> &left)
{
    seq.assign(static_cast<size_t>(width), {});
    left.assign(static_cast<size_t>(width), 0);
    for (const picslicer_column &s : columns) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t before = s.x - x, after = x - (s.x + s.size);
            if (before >= 0 && before < static_cast<int32_t>(edges.size()) && edges[static_cast<size_t>(before)] != 0)
                seq[static_cast<size_t>(x)].push_back(static_cast<char>(edges[static_cast<size_t>(before)]));
            if (after >= 0 && after < static_cast<int32_t>(edges.size()) && edges[static_cast<size_t>(after)] != 0) {
                seq[static_cast<size_t>(x)].push_back(static_cast<char>(edges[static_cast<size_t>(after)]));
                left[static_cast<size_t>(x)] = static_cast<int32_t>(seq[static_cast<size_t>(x)].size());
            }
        }
    }
}

struct gathered_case {
    const char *what;
    int32_t width;
    std::vector<uint8_t> edges;
    std::vector<picslicer_column> columns;
};

std::vector<picslicer_column> strips_sized(std::initializer_list<int32_t> sizes, int32_t gap = 0)
{
    std::vector<picslicer_column> out;
    int32_t x = 0;
    for (const int32_t size : sizes) {
        out.push_back({x, size, 0});
        x += size + gap;
    }
    return out;
}

TEST(PicslicerCompose, ColumnSequencesAsEachStripGivesItsEdgesInTurn)
{
    std::vector<uint8_t> wide(40);
    for (size_t j = 0; j < wide.size(); ++j)
        wide[j] = static_cast<uint8_t>(63 - j);
    const gathered_case cases[] = {
        {"1-pixel strips, edges wider than the frame", 12, wide, strips_sized({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"strips of sizes 1 to 5, edges of 3 with row 0 inside", 20, {9, 0, 7}, strips_sized({1, 3, 2, 5, 1, 4, 4})},
        {"strips with gaps between (skipped ones), edges of 6", 30, {50, 40, 30, 20, 10, 5}, strips_sized({2, 1, 3}, 4)},
        {"one strip as wide as the frame", 8, {20, 10}, strips_sized({8})},
        {"strips out of order, overlapping", 16, {30, 20, 10}, {{9, 2, 0}, {3, 5, 0}, {5, 1, 0}}},
        {"no edges", 6, {}, strips_sized({2, 2, 2})},
    };
    // Kept from case to case, as the render keeps them: longer sequences and more columns
    // before must not show through.
    std::vector<picslicer_sequence> seq(40, picslicer_sequence(50, 'x'));
    std::vector<int32_t> left(40, 7);
    for (const gathered_case &c : cases) {
        std::vector<picslicer_sequence> want_seq;
        std::vector<int32_t> want_left;
        each_strip_edges_pushed(c.columns, c.width, c.edges, want_seq, want_left);
        ASSERT_TRUE(picslicer_column_sequences(c.columns, c.width, c.edges, INT64_MAX, seq, left)) << c.what;
        EXPECT_EQ(seq, want_seq) << c.what;
        EXPECT_EQ(left, want_left) << c.what;
    }
}

// Drawn strip after drawn strip: its own rows at strip_row, then for each edge j the row
// s.y - j and the row s.y + s.size + j, each within the frame, row 0 left out; above[y] the
// length of row y's sequence after its last blend from a strip that starts at or above it.
void each_strip_rows_pushed(const std::vector<picslicer_row> &rows, int32_t height, uint8_t strip_row,
                            const std::vector<uint8_t> &edges, std::vector<picslicer_sequence> &seq,
                            std::vector<int32_t> &above)
{
    seq.assign(static_cast<size_t>(height), {});
    above.assign(static_cast<size_t>(height), 0);
    auto push = [&](int32_t y, uint8_t h, bool from_above) {
        if (y < 0 || y >= height || h == 0)
            return;
        seq[static_cast<size_t>(y)].push_back(static_cast<char>(h));
        if (from_above)
            above[static_cast<size_t>(y)] = static_cast<int32_t>(seq[static_cast<size_t>(y)].size());
    };
    for (const picslicer_row &s : rows) {
        if (!s.drawn)
            continue;
        for (int32_t y = s.y; y < s.y + s.size; ++y)
            push(y, strip_row, true);
        for (int32_t j = 0; j < static_cast<int32_t>(edges.size()); ++j) {
            push(s.y - j, edges[static_cast<size_t>(j)], j == 0);
            push(s.y + s.size + j, edges[static_cast<size_t>(j)], true);
        }
    }
}

struct across_case {
    const char *what;
    int32_t height;
    uint8_t strip_row;
    std::vector<uint8_t> edges;
    std::vector<picslicer_row> rows;
};

// Rows of the given sizes down from row 0, every skip-th drawn (0: all).
std::vector<picslicer_row> rows_sized(std::initializer_list<int32_t> sizes, int32_t skip = 0)
{
    std::vector<picslicer_row> out;
    int32_t y = 0, k = 0;
    for (const int32_t size : sizes) {
        out.push_back({y, size, 0, skip == 0 || k % skip == 0});
        y += size;
        ++k;
    }
    return out;
}

TEST(PicslicerCompose, RowSequencesAsEachDrawnStripGivesItsBlendsInTurn)
{
    std::vector<uint8_t> wide(30);
    for (size_t j = 0; j < wide.size(); ++j)
        wide[j] = static_cast<uint8_t>(63 - j);
    const across_case cases[] = {
        {"1-pixel strips, edges taller than the frame", 10, 40, wide, rows_sized({1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"strips of sizes 1 to 5, every second drawn, edges of 4 with row 0 inside", 24, 40, {9, 7, 0, 5},
         rows_sized({1, 3, 2, 5, 1, 4, 4, 2, 2}, 2)},
        {"first edge of row 0, strips of row 0", 20, 0, {0, 12, 11}, rows_sized({2, 3, 1, 4, 5, 5})},
        {"the last strip past the frame's bottom, every third drawn", 16, 33, {20, 10, 5}, rows_sized({3, 3, 3, 3, 3, 3}, 3)},
        {"strips out of order, overlapping", 16, 25, {30, 20, 10}, {{9, 2, 0, true}, {3, 5, 0, true}, {5, 1, 0, true}}},
        {"no edges", 6, 50, {}, rows_sized({2, 2, 2})},
    };
    // Kept from case to case, as the render keeps them.
    std::vector<picslicer_sequence> seq(40, picslicer_sequence(50, 'x'));
    std::vector<int32_t> above(40, 7);
    for (const across_case &c : cases) {
        std::vector<picslicer_sequence> want_seq;
        std::vector<int32_t> want_above;
        each_strip_rows_pushed(c.rows, c.height, c.strip_row, c.edges, want_seq, want_above);
        ASSERT_TRUE(picslicer_row_sequences(c.rows, c.height, c.strip_row, c.edges, INT64_MAX, seq, above)) << c.what;
        EXPECT_EQ(seq, want_seq) << c.what;
        EXPECT_EQ(above, want_above) << c.what;
    }
}

} // namespace
