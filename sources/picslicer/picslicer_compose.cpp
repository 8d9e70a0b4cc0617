// Shaded strips drawn through tables of their blends composed (picslicer_compose.h).
#include "sources/picslicer/picslicer_compose.h"
#include "sources/picslicer/picslicer_compose_draw.h"

#include "gfx/picture.h"
#include "gfx/vector_lanes.h"
#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// A sequence of blend rows (1 .. 127; row 0 leaves a byte as it is under the built-in table
// and is left out), one byte each, in the order the blends are made.
using row_sequence = std::string;

// Tables kept from render to render, by their sequence, in one block of 64 KB a table
// (entry s x 256 + d: where the byte d ends after the sequence's blends of the source byte s):
// table 0 leaves every byte as it is, for columns and rows without blends, and at most
// kept_tables others follow it.
constexpr size_t kept_tables = 128;
constexpr int32_t table_bytes = 256 * 256;

struct table_store {
    std::unique_ptr<uint8_t[]> block; // 4 bytes more, for the gathers' 4-byte reads
    std::unordered_map<row_sequence, int32_t> offset_of;
    int32_t used = 0; // tables in the block, table 0 included
};
thread_local table_store kept;

// A table costs some 4096 vector steps a blend row of its sequence to make, about what
// drawing 4096 pixel blends one by one costs; it is made where the render would otherwise
// draw at least twice that many.
constexpr int64_t blends_a_table_row = 2048;
// Sequences are gathered only while their blends over the frame's columns and rows stay below
// this many, so that settings whose tables could never pay are turned away quickly.
constexpr int64_t most_gathered = int64_t{1} << 20;

// The blend row of a photo pixel of alpha A at the alpha byte a (img_draw_alpha through the
// pixel's own alpha).
uint8_t blend_row(uint32_t photo_alpha, uint8_t a)
{
    return static_cast<uint8_t>(a == 255 ? photo_alpha >> 1 : (photo_alpha * a) >> 9);
}

// The table of seq, source byte by source byte, each byte's 256 frame values carried through
// the blends together. Under the built-in table a blend at row h gives
// floor(h s / 127) + floor((127 - h) d / 127); the second term is the high half of d times
// weight_multiplier(127 - h) for rows 1 .. 126, and row 127 takes s.
[[gnu::always_inline]] inline void fill_table(const row_sequence &seq, uint8_t *out)
{
    // Blends before the last one at row 127 are overwritten by it.
    const size_t last_copy = seq.find_last_of(static_cast<char>(127));
    const size_t from = last_copy == row_sequence::npos ? 0 : last_copy + 1;
    std::array<uint16_t, 256> multiplier{};
    for (size_t i = from; i < seq.size(); ++i)
        multiplier[i - from] = picslicer_lanes::weight_multiplier(127u - static_cast<uint8_t>(seq[i]));
    alignas(64) uint16_t v[256];
    for (uint32_t s = 0; s < 256; ++s) {
        for (uint32_t d = 0; d < 256; ++d)
            v[d] = static_cast<uint16_t>(last_copy == row_sequence::npos ? d : s);
        for (size_t i = from; i < seq.size(); ++i) {
            const auto add = static_cast<uint16_t>(static_cast<uint8_t>(seq[i]) * s / 127);
            const uint32_t m = multiplier[i - from];
            for (uint32_t d = 0; d < 256; ++d)
                v[d] = static_cast<uint16_t>(add + ((v[d] * m) >> 16));
        }
        for (uint32_t d = 0; d < 256; ++d)
            out[s * 256 + d] = static_cast<uint8_t>(v[d]);
    }
}

PICSLICER_WIDE void fill_table_wide(const row_sequence &seq, uint8_t *out)
{
    fill_table(seq, out);
}

void fill_table_plain(const row_sequence &seq, uint8_t *out)
{
    fill_table(seq, out);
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

// The blend rows of each frame column from the vertical strips' edges, in the strips' order:
// n columns before each strip (its own first included) and n after it, edge j at the row
// rows_of_edges[j].
bool column_sequences(std::span<const picslicer_column> columns, int32_t width, std::span<const uint8_t> rows_of_edges,
                      std::vector<row_sequence> &seq)
{
    const auto n = static_cast<int64_t>(rows_of_edges.size());
    if (static_cast<int64_t>(columns.size()) * 2 * n > most_gathered)
        return false;
    seq.assign(static_cast<size_t>(width), row_sequence{});
    for (const picslicer_column &s : columns) {
        for (int64_t x = std::max<int64_t>(0, s.x - (n - 1)); x <= s.x; ++x)
            if (const uint8_t h = rows_of_edges[static_cast<size_t>(s.x - x)])
                seq[static_cast<size_t>(x)].push_back(static_cast<char>(h));
        const int64_t end = int64_t{s.x} + s.size;
        for (int64_t x = end; x < std::min<int64_t>(width, end + n); ++x)
            if (const uint8_t h = rows_of_edges[static_cast<size_t>(x - end)])
                seq[static_cast<size_t>(x)].push_back(static_cast<char>(h));
    }
    return true;
}

// The blend rows of each frame row from the drawn horizontal strips and their edge rows, in
// the order they are drawn: a strip's own rows at strip_row, then for each edge j the row
// above (y - j) and the one below (y + size + j), each within the frame.
bool row_sequences(std::span<const picslicer_row> rows, int32_t height, uint8_t strip_row,
                   std::span<const uint8_t> rows_of_edges, std::vector<row_sequence> &seq)
{
    const auto n = static_cast<int64_t>(rows_of_edges.size());
    if (static_cast<int64_t>(rows.size()) * 2 * n > most_gathered)
        return false;
    seq.assign(static_cast<size_t>(height), row_sequence{});
    for (const picslicer_row &s : rows) {
        if (!s.drawn)
            continue;
        const int64_t after = int64_t{s.y} + s.size;
        for (int64_t y = s.y; y < std::min<int64_t>(height, after) && strip_row != 0; ++y)
            seq[static_cast<size_t>(y)].push_back(static_cast<char>(strip_row));
        for (int64_t j = 0; j < n; ++j) {
            const uint8_t h = rows_of_edges[static_cast<size_t>(j)];
            if (h == 0)
                continue;
            if (s.y - j >= 0)
                seq[static_cast<size_t>(s.y - j)].push_back(static_cast<char>(h));
            if (after + j < height)
                seq[static_cast<size_t>(after + j)].push_back(static_cast<char>(h));
        }
    }
    return true;
}

// The distinct sequences of both directions (empty ones left out), at most kept_tables;
// false where there are more.
bool distinct_sequences(const std::vector<row_sequence> &down, const std::vector<row_sequence> &across,
                        std::vector<const row_sequence *> &distinct)
{
    std::unordered_map<std::string_view, bool> seen;
    for (const std::vector<row_sequence> *seq : {&down, &across})
        for (const row_sequence &s : *seq)
            if (!s.empty() && seen.try_emplace(s, true).second) {
                if (distinct.size() == kept_tables)
                    return false;
                distinct.push_back(&s);
            }
    return true;
}

// A block of tables empty of all but table 0; its pages are touched only as tables are made.
void start_block()
{
    if (!kept.block)
        kept.block.reset(new uint8_t[(kept_tables + 1) * table_bytes + 4]);
    kept.offset_of.clear();
    uint8_t *unchanged = kept.block.get();
    for (uint32_t s = 0; s < 256; ++s)
        for (uint32_t d = 0; d < 256; ++d)
            unchanged[s * 256 + d] = static_cast<uint8_t>(d);
    kept.used = 1;
}

// Makes the table of seq in the block's next place.
void keep_table(const row_sequence &seq)
{
    const int32_t offset = kept.used++ * table_bytes;
    if (vector_lanes::avx512_lanes())
        fill_table_wide(seq, kept.block.get() + offset);
    else
        fill_table_plain(seq, kept.block.get() + offset);
    kept.offset_of.emplace(seq, offset);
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
        offsets[i] = seq[i].empty() ? 0 : kept.offset_of.find(seq[i])->second;
}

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

bool picslicer_draw_composed(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                             const picture &photo, bool built_in, std::span<const picslicer_column> columns,
                             std::span<const picslicer_row> rows, int32_t column_edges, int32_t row_edges)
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
    thread_local std::vector<row_sequence> column_seq, row_seq;
    column_seq.clear();
    row_seq.clear();
    if (source.vertical && !column_sequences(columns, width, rows_of_edges(column_edges), column_seq))
        return false;
    if (source.horizontal &&
        !row_sequences(rows, height, blend_row(photo_alpha, static_cast<uint8_t>(st.photo_alfa)),
                       rows_of_edges(row_edges), row_seq))
        return false;

    thread_local std::vector<const row_sequence *> distinct;
    distinct.clear();
    if (!distinct_sequences(column_seq, row_seq, distinct))
        return false;
    // The tables to make: those not kept, or all where the kept ones and the new would be too
    // many to keep.
    int64_t steps = 0, all_steps = 0;
    size_t new_tables = 0;
    for (const row_sequence *seq : distinct) {
        all_steps += static_cast<int64_t>(seq->size());
        if (!kept.offset_of.count(*seq)) {
            steps += static_cast<int64_t>(seq->size());
            ++new_tables;
        }
    }
    const bool start_afresh = !kept.block || static_cast<size_t>(kept.used - 1) + new_tables > kept_tables;
    if ((start_afresh ? all_steps : steps) * blends_a_table_row >
        blends_of(column_seq, height) + blends_of(row_seq, width))
        return false;
    if (start_afresh)
        start_block();
    for (const row_sequence *seq : distinct)
        if (!kept.offset_of.count(*seq))
            keep_table(*seq);
    thread_local std::vector<int32_t> down, across;
    tables_of(column_seq, down);
    tables_of(row_seq, across);
    const picslicer_table_pass pass{kept.block.get(), source.vertical ? down.data() : nullptr,
                                    source.horizontal ? across.data() : nullptr};
    picslicer_draw_through_tables(frame, width, height, photo, source.sx, source.sy, pass);
    return true;
}

void picslicer_compose_release()
{
    kept = table_store{};
}
