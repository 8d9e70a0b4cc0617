// The columns and rows left out of the composed tables (picslicer_compose_borders.h).
#include "sources/picslicer/picslicer_compose_borders.h"
#include "sources/picslicer/picslicer_work.h"

#include "sources/picslicer/picslicer_edges.h"
#include "sources/picslicer/picslicer_rows.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// Columns are left out by whole blocks of this many, so one rare column takes up to 15 neighbours
// with it. The count of blocks rounds up: 40 columns make (40 + 15) / 16 = 3 blocks, the last
// holding 8.
constexpr int32_t block_columns = 16;

// Marks (in left_out) the sequences of seq that fewer than least share.
void mark_rare(const std::vector<picslicer_sequence> &seq, int32_t least, std::vector<uint8_t> &left_out)
{
    // The keys are views of the sequences' bytes, not copies, so seq must stay as it is while this
    // map lives; callers cut or clear sequences only after the marking is done.
    std::unordered_map<std::string_view, int32_t> count;
    for (const picslicer_sequence &s : seq)
        if (!s.empty())
            ++count[s];
    left_out.assign(seq.size(), 0);
    // With least = 3, a sequence that two entries share marks both of them, and one that three
    // share marks none. Empty sequences hold no blends and are never marked, however few there
    // are.
    for (size_t i = 0; i < seq.size(); ++i)
        if (!seq[i].empty() && count[seq[i]] < least)
            left_out[i] = 1;
}

// The rows' sequences left out or cut where too few share them.
void split_rows(std::vector<picslicer_sequence> &seq, std::span<const int32_t> above, int32_t least,
                picslicer_borders &borders)
{
    std::vector<uint8_t> rare;
    mark_rare(seq, least, rare);
    // Each sequence is cut at above[y], which must not exceed its length: with above[y] = 2, a
    // sequence of 5 gives a first part of 2 and a second of 3.
    std::vector<picslicer_sequence> first(seq.size()), second(seq.size());
    for (size_t y = 0; y < seq.size(); ++y) {
        first[y] = seq[y].substr(0, static_cast<size_t>(above[y]));
        second[y] = seq[y].substr(static_cast<size_t>(above[y]));
    }
    // The parts are counted over all rows, those with a shared whole sequence included, so a rare
    // row can still share one of its parts with them.
    std::vector<uint8_t> rare_first, rare_second;
    mark_rare(first, least, rare_first);
    mark_rare(second, least, rare_second);
    borders.rows.assign(seq.size(), picslicer_border_row::table);
    borders.after_rows.assign(seq.size(), picslicer_sequence{});
    // An empty range to start with, which stays so when no row gets a second part; rows 3 and 7
    // alone would make it 3 .. 8, end excluded, with rows between that may have nothing in
    // after_rows.
    borders.after_from = static_cast<int32_t>(seq.size());
    borders.after_to = 0;
    borders.any_rows = false;
    for (size_t y = 0; y < seq.size(); ++y) {
        if (rare[y] == 0)
            continue;
        borders.any_rows = true;
        // A shared second part is preferred. The first part is then drawn directly and the second
        // kept apart in after_rows, as blends round down and so must keep their order.
        if (!second[y].empty() && rare_second[y] == 0) {
            borders.rows[y] = picslicer_border_row::above_drawn;
            borders.after_rows[y] = second[y];
            borders.after_from = std::min(borders.after_from, static_cast<int32_t>(y));
            borders.after_to = static_cast<int32_t>(y) + 1;
            seq[y].clear();
        } else if (!first[y].empty() && rare_first[y] == 0) {
            // Here the table keeps the beginning of the sequence, and only the blends that follow
            // it are left to draw.
            borders.rows[y] = picslicer_border_row::below_drawn;
            seq[y] = first[y];
        } else {
            borders.rows[y] = picslicer_border_row::drawn;
            seq[y].clear();
        }
    }
}

} // namespace

void picslicer_borders_split(std::vector<picslicer_sequence> &column_seq, std::span<const int32_t> left,
                             std::vector<picslicer_sequence> &row_seq, std::span<const int32_t> above, int32_t least,
                             picslicer_borders &borders)
{
    std::vector<uint8_t> columns, rare_rest;
    // Rarity is judged on the whole sequences, before the loop below rewrites column_seq.
    mark_rare(column_seq, least, columns);
    // Each column's blends from the strips at or right of it, which near the left side are
    // shared with the interior.
    std::vector<picslicer_sequence> rest(column_seq.size());
    for (size_t x = 0; x < column_seq.size(); ++x)
        rest[x] = column_seq[x].substr(static_cast<size_t>(left[x]));
    mark_rare(rest, least, rare_rest);
    borders.column_blocks.assign((column_seq.size() + block_columns - 1) / block_columns, 0);
    for (size_t x = 0; x < columns.size(); ++x)
        if (columns[x] != 0)
            borders.column_blocks[x / block_columns] = 1;
    borders.any_columns = false;
    for (size_t b = 0; b < borders.column_blocks.size(); ++b) {
        if (borders.column_blocks[b] == 0)
            continue;
        borders.any_columns = true;
        const size_t from = b * block_columns, to = std::min(column_seq.size(), (b + 1) * block_columns);
        // One column with a rare rest is enough to leave the whole block out. Empty rests are
        // never marked rare, so they count as shared here.
        const bool rest_shared =
            std::all_of(rare_rest.begin() + static_cast<std::ptrdiff_t>(from),
                        rare_rest.begin() + static_cast<std::ptrdiff_t>(to), [](uint8_t r) { return r == 0; });
        // A block's value is thus 0 where the tables keep it whole, 1 where all of its blends are
        // left out, and 2 where only those before the rests are.
        if (rest_shared)
            borders.column_blocks[b] = 2;
        // Every column of the block is cut, even one whose own sequence is shared, because the
        // mark holds for the block as a whole.
        for (size_t x = from; x < to; ++x)
            column_seq[x] = rest_shared ? rest[x] : picslicer_sequence{};
    }
    split_rows(row_seq, above, least, borders);
}

void picslicer_draw_border_columns_avx512(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                                          const picture &photo, std::span<const picslicer_column> columns,
                                          int32_t column_edges, const picslicer_borders &borders)
{
    // A negative column_edges gives no alphas instead of a huge size.
    std::vector<uint8_t> alphas(static_cast<size_t>(std::max(column_edges, 0)));
    for (int32_t j = 0; j < column_edges; ++j)
        alphas[static_cast<size_t>(j)] = picslicer_edge_alpha(st, j);
    picslicer_draw_edge_columns_avx512(frame, width, height, photo, columns, alphas, borders.column_blocks);
}

void picslicer_draw_border_rows_avx512(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                                       const picture &photo, std::span<const picslicer_row> rows, int32_t row_edges,
                                       const picslicer_borders &borders)
{
    struct border_blends {
        std::vector<picslicer_row_blend> blends;
    };
    std::vector<picslicer_row_blend> &blends = picslicer_thread_work<border_blends>().blends;
    // The vector is kept on the thread between calls, so the last call's blends have to go first.
    blends.clear();
    // Strip s's blend over row y, where that row draws it.
    auto add = [&](const picslicer_row &s, int64_t y, uint8_t alpha) {
        // Strips and their edges may reach past the frame; this test also keeps the index into
        // borders.rows within range, which needs an entry for each of the height rows.
        if (y < 0 || y >= height)
            return;
        const picslicer_border_row how = borders.rows[static_cast<size_t>(y)];
        // Has to split a row's blends where above[y] does: a strip starting on the row itself
        // counts as above, while one starting further down reaches it only with its upper edge.
        const bool from_above = s.y <= y;
        if (how == picslicer_border_row::drawn || (how == picslicer_border_row::above_drawn && from_above) ||
            (how == picslicer_border_row::below_drawn && !from_above))
            blends.push_back({static_cast<int32_t>(y), static_cast<int32_t>(y), s.sx, alpha});
    };
    for (const picslicer_row &s : rows) {
        if (!s.drawn)
            continue;
        // In 64 bits, so that a strip's position plus its size and edge rows can't overflow.
        const int64_t after = int64_t{s.y} + s.size;
        for (int64_t y = s.y; y < std::min<int64_t>(height, after); ++y)
            add(s, y, static_cast<uint8_t>(st.photo_alfa));
        // Edges follow the strip's own rows. With s.y = 10, size 4 and two edge rows, the order is
        // rows 10 to 13, then 10 and 14 at the first edge alpha, then 9 and 15 at the second.
        for (int32_t j = 0; j < row_edges; ++j) {
            const uint8_t a = picslicer_edge_alpha(st, j);
            add(s, int64_t{s.y} - j, a);
            add(s, after + j, a);
        }
    }
    picslicer_draw_row_blends_avx512(frame, width, height, photo, blends);
}
