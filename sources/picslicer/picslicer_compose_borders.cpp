// The columns and rows left out of the composed tables (picslicer_compose_borders.h).
#include "sources/picslicer/picslicer_compose_borders.h"

#include "sources/picslicer/picslicer_edges.h"
#include "sources/picslicer/picslicer_rows.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int32_t block_columns = 16;

// Marks (in left_out) and empties the sequences of seq that fewer than least share.
void leave_out_rare(std::vector<picslicer_sequence> &seq, int32_t least, std::vector<uint8_t> &left_out)
{
    std::unordered_map<std::string_view, int32_t> count;
    for (const picslicer_sequence &s : seq)
        if (!s.empty())
            ++count[s];
    left_out.assign(seq.size(), 0);
    for (size_t i = 0; i < seq.size(); ++i)
        if (!seq[i].empty() && count[seq[i]] < least)
            left_out[i] = 1;
    // Emptied only once all are counted: the counts' keys view the sequences.
    for (size_t i = 0; i < seq.size(); ++i)
        if (left_out[i] != 0)
            seq[i].clear();
}

} // namespace

void picslicer_borders_split(std::vector<picslicer_sequence> &column_seq, std::vector<picslicer_sequence> &row_seq,
                             int32_t least, picslicer_borders &borders)
{
    std::vector<uint8_t> columns;
    leave_out_rare(column_seq, least, columns);
    borders.column_blocks.assign((column_seq.size() + block_columns - 1) / block_columns, 0);
    for (size_t x = 0; x < columns.size(); ++x)
        if (columns[x] != 0)
            borders.column_blocks[x / block_columns] = 1;
    borders.any_columns = false;
    for (size_t b = 0; b < borders.column_blocks.size(); ++b) {
        if (borders.column_blocks[b] == 0)
            continue;
        borders.any_columns = true;
        for (size_t x = b * block_columns; x < std::min(column_seq.size(), (b + 1) * block_columns); ++x)
            column_seq[x].clear();
    }
    leave_out_rare(row_seq, least, borders.rows);
    borders.any_rows = std::find(borders.rows.begin(), borders.rows.end(), 1) != borders.rows.end();
}

bool picslicer_draw_border_columns(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                                   const picture &photo, std::span<const picslicer_column> columns,
                                   int32_t column_edges, const picslicer_borders &borders)
{
    std::vector<uint8_t> alphas(static_cast<size_t>(std::max(column_edges, 0)));
    for (int32_t j = 0; j < column_edges; ++j)
        alphas[static_cast<size_t>(j)] = picslicer_edge_alpha(st, j);
    return picslicer_draw_edge_columns(frame, width, height, photo, columns, alphas, borders.column_blocks);
}

bool picslicer_draw_border_rows(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                                const picture &photo, std::span<const picslicer_row> rows, int32_t row_edges,
                                const picslicer_borders &borders)
{
    thread_local std::vector<picslicer_row_blend> blends;
    blends.clear();
    auto add = [&](int64_t y, int32_t sx, uint8_t alpha) {
        if (y >= 0 && y < height && borders.rows[static_cast<size_t>(y)] != 0)
            blends.push_back({static_cast<int32_t>(y), static_cast<int32_t>(y), sx, alpha});
    };
    for (const picslicer_row &s : rows) {
        if (!s.drawn)
            continue;
        const int64_t after = int64_t{s.y} + s.size;
        for (int64_t y = s.y; y < std::min<int64_t>(height, after); ++y)
            add(y, s.sx, static_cast<uint8_t>(st.photo_alfa));
        for (int32_t j = 0; j < row_edges; ++j) {
            const uint8_t a = picslicer_edge_alpha(st, j);
            add(int64_t{s.y} - j, s.sx, a);
            add(after + j, s.sx, a);
        }
    }
    return picslicer_draw_row_blends(frame, width, height, photo, blends);
}
