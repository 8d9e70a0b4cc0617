// Every column's least bytes walked back together, against each column's run walked back pair
// by pair.
#include "sources/picslicer/picslicer_compose_walks.h"

#include "tests/sources/picslicer/picslicer_widths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

picslicer_sequence rows_repeated(std::initializer_list<std::pair<uint8_t, int>> runs)
{
    picslicer_sequence out;
    for (const auto &[h, n] : runs)
        out.append(static_cast<size_t>(n), static_cast<char>(h));
    return out;
}

// A fading ramp of n edges, rows falling from 63 as the edges of a wide shade do.
picslicer_sequence fading_rows(int32_t n)
{
    picslicer_sequence out;
    for (int32_t j = 0; j < n; ++j)
        out.push_back(static_cast<char>(255 * (128 - j * 128 / 720) >> 9));
    return out;
}

struct walked_columns_case {
    const char *what;
    std::vector<picslicer_sequence> columns;
    size_t count;
};

} // namespace

TEST(PicslicerComposeBands, ColumnsWalkedTogetherAgainstEachWalkedByItself)
{
    picslicer_sequence every_row;
    for (int h = 1; h < 128; ++h)
        every_row.push_back(static_cast<char>(h));
    const walked_columns_case cases[] = {
        {"one column of one vector: the other slots idle from the start", {fading_rows(300)}, 5},
        // Slots ending their walks at different blends of a look's 16, columns of no blends
        // taken between others, and pairs in three vectors, the last partial.
        {"columns of many lengths",
         {"", fading_rows(1), fading_rows(15), "", "", fading_rows(16), fading_rows(17), every_row, fading_rows(33),
          rows_repeated({{127, 2}, {1, 30}}), rows_repeated({{5, 3}, {127, 1}, {126, 4}, {1, 200}}), ""},
         70},
        // Faint rows, which keep most levels walking, one vector a column: each slot's walk
        // ends between two looks while the others walk on.
        {"faint columns ending between looks",
         {rows_repeated({{1, 300}}), rows_repeated({{1, 290}}), rows_repeated({{1, 280}}), rows_repeated({{1, 20}}),
          rows_repeated({{1, 45}}), rows_repeated({{1, 7}}), rows_repeated({{1, 33}}), rows_repeated({{1, 100}}),
          rows_repeated({{1, 18}}), rows_repeated({{1, 260}})},
         32},
        // Faint rows move a level a little a blend, so some lanes walk all 600 while others
        // settle within a few: walks hand on at every look.
        {"lanes settling far apart, every lane of 8 vectors",
         {rows_repeated({{1, 600}}), fading_rows(700), rows_repeated({{2, 50}, {60, 3}, {1, 400}}), fading_rows(5),
          rows_repeated({{126, 1}, {40, 2}, {126, 3}})},
         256},
        // More pairs than 256: ten vectors a column, the last partial.
        {"ten vectors a column",
         {rows_repeated({{127, 2}, {1, 30}}), fading_rows(700), "", rows_repeated({{60, 40}}), every_row},
         300},
    };
    for (const picslicer_width lanes : picslicer_widths_here()) {
        for (const walked_columns_case &c : cases) {
            std::vector<uint32_t> s(c.count), t(c.count);
            for (size_t p = 0; p < c.count; ++p) {
                s[p] = static_cast<uint32_t>(p * 37 % 256);
                t[p] = static_cast<uint32_t>(p * 53 % 257);
            }
            const size_t width = c.columns.size();
            std::vector<uint16_t> out(c.count * width, 0xFFFF);
            picslicer_walk_columns(lanes, c.columns, s.data(), t.data(), c.count, out.data());
            for (size_t x = 0; x < width; ++x) {
                const picslicer_sequence &column = c.columns[x];
                for (size_t p = 0; p < c.count; ++p)
                    ASSERT_EQ(out[p * width + x],
                              picslicer_least_reaching(reinterpret_cast<const uint8_t *>(column.data()), column.size(),
                                                       s[p], t[p]))
                        << c.what << ", " << picslicer_width_name(lanes) << ": column " << x << ", pair " << p << ", s "
                        << s[p] << ", level " << t[p];
            }
        }
    }
}
