// The blend rows gathered down each frame column, against each strip's edges pushed in the
// strips' order.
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

} // namespace
