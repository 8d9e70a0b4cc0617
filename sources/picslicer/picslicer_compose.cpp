// Shaded strips drawn through tables of their blends composed (picslicer_compose.h).
#include "sources/picslicer/picslicer_compose.h"
#include "sources/picslicer/picslicer_compose_borders.h"
#include "sources/picslicer/picslicer_compose_draw.h"
#include "sources/picslicer/picslicer_compose_banded.h"
#include "sources/picslicer/picslicer_compose_bands.h"
#include "sources/picslicer/picslicer_compose_sequences.h"
#include "sources/picslicer/picslicer_compose_tables.h"
#include "sources/picslicer/picslicer_work.h"

#include "gfx/picture.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// A sequence of blend rows (1 .. 127; row 0 leaves a byte as it is under the built-in table
// and is left out), one byte each, in the order the blends are made.
using row_sequence = picslicer_sequence;

// A table costs some 4096 vector steps a blend row of its sequence to make, about what
// drawing 4096 pixel blends one by one costs; it is made where the render would otherwise
// draw at least twice that many.
constexpr int64_t blends_a_table_row = 2048;
// A combined table is made from two kept ones with a look-up an entry, some 16 blend rows
// cost; pairs are combined for sequences that at least combined_least columns or rows share,
// at most most_combined of them.
constexpr int64_t combined_steps = 16;
constexpr int32_t combined_least = 16;
constexpr size_t most_combined = 64;
// Sequences are gathered only while their blends over the frame's columns and rows stay below
// this many, so that settings whose tables could never pay are turned away quickly.
constexpr int64_t most_gathered = int64_t{1} << 20;

// The blend row of a photo pixel of alpha A at the alpha byte a (img_draw_alpha through the
// pixel's own alpha).
uint8_t blend_row(uint32_t photo_alpha, uint8_t a)
{
    return static_cast<uint8_t>(a == 255 ? photo_alpha >> 1 : (photo_alpha * a) >> 9);
}

// Whether the photo's pixels of the columns from sx and the rows from sy (w x h) all have the
// alpha a.
bool one_alpha(const picture &photo, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t a)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    const uint32_t want = a << 24;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width + sx;
        uint32_t differ = 0;
        for (int32_t x = 0; x < w; ++x)
            differ |= src[x] ^ want;
        if ((differ & 0xFF000000u) != 0)
            return false;
    }
    return true;
}

// The distinct sequences of both directions and of the rows' second pass (empty ones left
// out), at most picslicer_most_tables; false where there are more.
bool distinct_sequences(const std::vector<row_sequence> &down, const std::vector<row_sequence> &across,
                        const std::vector<row_sequence> &across_after, std::vector<const row_sequence *> &distinct)
{
    std::unordered_map<std::string_view, bool> seen;
    for (const std::vector<row_sequence> *seq : {&down, &across, &across_after})
        for (const row_sequence &s : *seq)
            if (!s.empty() && seen.try_emplace(s, true).second) {
                if (distinct.size() == picslicer_most_tables)
                    return false;
                distinct.push_back(&s);
            }
    return true;
}

// The sequences that at least combined_least columns (or rows) of seq share, each once.
std::vector<const row_sequence *> frequent_sequences(const std::vector<row_sequence> &seq)
{
    std::unordered_map<std::string_view, int32_t> count;
    std::vector<const row_sequence *> out;
    for (const row_sequence &s : seq)
        if (!s.empty() && ++count[s] == combined_least)
            out.push_back(&s);
    return out;
}

// The blends a direction's sequences make over the frame: each column's over height rows, or
// each row's over width columns.
int64_t blends_of(const std::vector<row_sequence> &seq, int32_t across)
{
    int64_t n = 0;
    for (const row_sequence &s : seq)
        n += static_cast<int64_t>(s.size());
    return n * across;
}

// Each sequence's table, table 0 for an empty sequence.
void tables_of(const std::vector<row_sequence> &seq, std::vector<int32_t> &offsets)
{
    offsets.resize(seq.size());
    for (size_t i = 0; i < seq.size(); ++i)
        offsets[i] = seq[i].empty() ? 0 : picslicer_table_offset(seq[i]);
}

// The combined tables of the frequent column and row sequences: for each frame row of a
// frequent sequence, its combined table with each frame column's (where that column's
// sequence is frequent; table 0 elsewhere), and for each block of 16 columns, whether all of
// its columns have one.
struct combined_plan {
    std::vector<int32_t> offsets;            // a row of width offsets for each frequent row sequence
    std::vector<const int32_t *> row_tables; // per frame row, into offsets or null
    std::vector<uint8_t> whole_blocks;       // per block of 16 columns
};

void combined_tables_of(const std::vector<row_sequence> &column_seq, const std::vector<row_sequence> &row_seq,
                        const std::vector<const row_sequence *> &columns, const std::vector<const row_sequence *> &rows,
                        combined_plan &plan)
{
    const auto width = static_cast<int32_t>(column_seq.size());
    plan.offsets.assign(rows.size() * column_seq.size(), 0);
    plan.row_tables.assign(row_seq.size(), nullptr);
    plan.whole_blocks.assign(static_cast<size_t>((width + 15) / 16), 1);
    std::unordered_map<std::string_view, size_t> row_index, column_index;
    for (size_t r = 0; r < rows.size(); ++r)
        row_index.emplace(*rows[r], r);
    // The combined table of each pair, column sequence by column sequence.
    std::vector<int32_t> pair_tables;
    for (size_t c = 0; c < columns.size(); ++c) {
        column_index.emplace(*columns[c], c);
        for (const row_sequence *r : rows)
            pair_tables.push_back(picslicer_table_offset(*columns[c] + *r));
    }
    for (int32_t x = 0; x < width; ++x) {
        const auto at = column_index.find(column_seq[static_cast<size_t>(x)]);
        if (at == column_index.end()) {
            plan.whole_blocks[static_cast<size_t>(x / 16)] = 0;
            continue;
        }
        for (size_t r = 0; r < rows.size(); ++r)
            plan.offsets[r * column_seq.size() + static_cast<size_t>(x)] = pair_tables[at->second * rows.size() + r];
    }
    for (size_t y = 0; y < row_seq.size(); ++y)
        if (const auto at = row_index.find(row_seq[y]); at != row_index.end())
            plan.row_tables[y] = plan.offsets.data() + at->second * column_seq.size();
}

// The sequences, tables and plans of a composed drawing, keeping their room from one render to
// the next.
struct composed_work {
    std::vector<row_sequence> column_seq, row_seq;
    std::vector<int32_t> row_above, column_left;
    std::vector<const row_sequence *> distinct;
    picslicer_borders borders;
    std::vector<int32_t> down, across, after;
    combined_plan combined;
};

} // namespace

picslicer_compose_choice picslicer_compose_pays(std::span<const picslicer_column> columns,
                                                std::span<const picslicer_row> rows, int32_t width, int32_t height,
                                                int32_t column_edges, int32_t row_edges)
{
    if (width <= 0 || height <= 0)
        return {false, false, false};
    const int64_t column_blends = static_cast<int64_t>(columns.size()) * 2 * std::max(column_edges, 0);
    int64_t row_blends = 0;
    for (const picslicer_row &s : rows)
        if (s.drawn)
            row_blends += int64_t{s.size} + 2 * std::max(row_edges, 0);
    // Measured at 1280 x 720 (fewer blends than these make the look-ups dearer): one pass of
    // two look-ups a byte pays from some 15 blends a pixel of both directions, one of
    // one look-up from 10 blends of the vertical strips' edges, which are drawn more slowly
    // than the rows, or 24 blends of the horizontal strips.
    const int64_t pixels = int64_t{width} * height;
    const int64_t blends = column_blends * height + row_blends * width;
    return {blends >= 15 * pixels, column_blends >= 10 * width, row_blends >= 24 * height};
}

bool picslicer_draw_composed(picslicer_width lanes, const picslicer_state &st, uint32_t *frame, int32_t width,
                             int32_t height, const picture &photo, bool built_in,
                             std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                             int32_t column_edges, int32_t row_edges)
{
    if (!built_in || !st.shade || st.photo_alfa == 255 || st.v9 <= 0)
        return false;
    const picslicer_source source = picslicer_one_source(columns, rows, photo, width, height);
    if (!source.one || !(source.vertical || source.horizontal))
        return false;
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    const uint32_t photo_alpha = pixels[static_cast<int64_t>(source.sy) * photo.width + source.sx] >> 24;
    if (!one_alpha(photo, source.sx, source.sy, std::min(width, photo.width), height, photo_alpha))
        return false;

    // The blend rows of the edges and the strips at the photo's alpha.
    auto rows_of_edges = [&](int32_t n) {
        std::vector<uint8_t> out(static_cast<size_t>(std::max(n, 0)));
        for (int32_t j = 0; j < n; ++j)
            out[static_cast<size_t>(j)] = blend_row(photo_alpha, picslicer_edge_alpha(st, j));
        return out;
    };
    composed_work &work = picslicer_thread_work<composed_work>();
    std::vector<row_sequence> &column_seq = work.column_seq, &row_seq = work.row_seq;
    std::vector<int32_t> &row_above = work.row_above, &column_left = work.column_left;
    column_seq.clear();
    row_seq.clear();
    const uint8_t strip_row = blend_row(photo_alpha, static_cast<uint8_t>(st.photo_alfa));
    // The blends over each frame row come last (or with vertical strips alone, those down each
    // column): where every row's end each byte alike, or within a band that no blend moves,
    // their tables alone draw the pixels.
    picslicer_blend_rows blend_rows{rows_of_edges(column_edges), rows_of_edges(row_edges), strip_row, {}};
    blend_rows.all = rows_of_edges(std::max(source.vertical ? column_edges : 0, source.horizontal ? row_edges : 0));
    if (source.horizontal)
        blend_rows.all.push_back(strip_row);
    if (picslicer_draw_banded_strips(lanes, frame, width, height, photo, source, columns, rows, blend_rows))
        return true;
    if (source.vertical &&
        !picslicer_column_sequences(columns, width, rows_of_edges(column_edges), most_gathered, column_seq, column_left))
        return false;
    if (source.horizontal &&
        !picslicer_row_sequences(rows, height, strip_row, rows_of_edges(row_edges), most_gathered, row_seq, row_above))
        return false;

    std::vector<const row_sequence *> &distinct = work.distinct;
    distinct.clear();
    // Too many sequences: those that few columns or rows share (near the frame's sides) are
    // drawn strip by strip around the pass, the rest through tables.
    picslicer_borders &borders = work.borders;
    borders.any_columns = borders.any_rows = false;
    borders.after_rows.clear();
    if (!distinct_sequences(column_seq, row_seq, borders.after_rows, distinct)) {
        if (lanes != picslicer_width::avx512)
            return false;
        picslicer_borders_split(column_seq, column_left, row_seq, row_above, combined_least, borders);
        distinct.clear();
        if (!distinct_sequences(column_seq, row_seq, borders.after_rows, distinct))
            return false;
    }
    // Pairs of the column and row sequences that many pixels share get a table of their own,
    // so that those pixels take one look-up a byte instead of two.
    std::vector<const row_sequence *> frequent_columns, frequent_rows;
    if (source.vertical && source.horizontal) {
        frequent_columns = frequent_sequences(column_seq);
        frequent_rows = frequent_sequences(row_seq);
        if (frequent_columns.size() * frequent_rows.size() > most_combined ||
            distinct.size() + frequent_columns.size() * frequent_rows.size() > picslicer_most_tables)
            frequent_columns.clear();
    }
    // The tables to make: those not kept, or all where the kept ones and the new would be too
    // many to keep; a combined table costs about as much as combined_steps blend rows.
    int64_t steps = 0, all_steps = 0;
    size_t new_tables = 0;
    auto count = [&](const row_sequence &key, int64_t cost) {
        all_steps += cost;
        if (picslicer_table_offset(key) < 0) {
            steps += cost;
            ++new_tables;
        }
    };
    for (const row_sequence *seq : distinct)
        count(*seq, static_cast<int64_t>(seq->size()));
    for (const row_sequence *c : frequent_columns)
        for (const row_sequence *r : frequent_rows)
            count(*c + *r, combined_steps);
    const bool start_afresh = picslicer_tables_kept() + new_tables > picslicer_most_tables;
    if ((start_afresh ? all_steps : steps) * blends_a_table_row >
        blends_of(column_seq, height) + blends_of(row_seq, width) + blends_of(borders.after_rows, width))
        return false;
    if (start_afresh)
        picslicer_tables_restart();
    for (const row_sequence *seq : distinct)
        if (picslicer_table_offset(*seq) < 0)
            picslicer_table_make(lanes, *seq);
    for (const row_sequence *c : frequent_columns)
        for (const row_sequence *r : frequent_rows)
            if (picslicer_table_offset(*c + *r) < 0)
                picslicer_table_make_combined(*c, *r);

    std::vector<int32_t> &down = work.down, &across = work.across;
    combined_plan &combined = work.combined;
    tables_of(column_seq, down);
    tables_of(row_seq, across);
    picslicer_table_pass pass{picslicer_tables_block(), source.vertical ? down.data() : nullptr,
                              source.horizontal ? across.data() : nullptr, nullptr, nullptr};
    if (!frequent_columns.empty() && !frequent_rows.empty()) {
        combined_tables_of(column_seq, row_seq, frequent_columns, frequent_rows, combined);
        pass.row_combined = combined.row_tables.data();
        pass.whole_blocks = combined.whole_blocks.data();
    }
    if (borders.any_columns)
        picslicer_draw_border_columns_avx512(st, frame, width, height, photo, columns, column_edges, borders);
    picslicer_draw_through_tables(lanes, frame, width, height, photo, source.sx, source.sy, pass);
    if (borders.any_rows) {
        picslicer_draw_border_rows_avx512(st, frame, width, height, photo, rows, row_edges, borders);
        // The rows whose blends from the strips below them are shared with many take those
        // through their tables last.
        if (borders.after_to > borders.after_from) {
            std::vector<int32_t> &after = work.after;
            tables_of(borders.after_rows, after);
            const picslicer_table_pass rest{picslicer_tables_block(), nullptr, after.data() + borders.after_from,
                                            nullptr, nullptr};
            picslicer_draw_through_tables(lanes, frame + int64_t{borders.after_from} * width, width,
                                          borders.after_to - borders.after_from, photo, source.sx,
                                          source.sy + borders.after_from, rest);
        }
    }
    return true;
}
