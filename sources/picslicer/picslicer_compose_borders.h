// picslicer_compose_borders.h: the columns and rows near the frame's sides, whose sequences of
// blends are each their own, drawn strip by strip around the pass through composed tables
// (picslicer_compose.h).
//
// With edges v9 wide, the columns within v9 of the frame's left and right sides see fewer
// strips' edges than the interior ones, so each has a sequence of its own (and so do the rows
// near the top and bottom): some 4 x v9 sequences in all, too many tables to make or keep.
// Only the sequences that many columns or rows share get tables; the others are left out of
// the pass (table 0) and drawn as the strips draw them. A pixel takes its column blends
// before its row blends, so the left-out columns are drawn before the pass and the left-out
// rows after it.
//
// A row's blends from the strips at or above it all come before those from the strips below
// it, and near the top the second part is shared with the interior (near the bottom, the
// first): where one part is shared by many rows, it goes through a table of its own (the
// first in the pass, the second in a pass over those rows after they are drawn) and only the
// other part is drawn strip by strip.
#pragma once

#include "sources/picslicer/picslicer_compose_tables.h"
#include "sources/picslicer/picslicer_settle.h"

#include <cstdint>
#include <span>
#include <vector>

struct picture;

// How a row's blends are drawn.
enum class picslicer_border_row : uint8_t {
    table,       // through its table in the pass
    drawn,       // all strip by strip after the pass
    above_drawn, // those from the strips at or above it strip by strip, then the rest through after_rows
    below_drawn, // those from the strips at or above it through its table in the pass, the rest strip by strip
};

// The frame's columns by blocks of 16 from column 0, and its rows, left out of the tables.
struct picslicer_borders {
    // Per block: 0 through the tables, 1 drawn strip by strip, 2 the edges after the strips
    // left of each column drawn strip by strip, the rest through its table in the pass.
    std::vector<uint8_t> column_blocks;
    std::vector<picslicer_border_row> rows;
    // Per row, the sequence of the blends it takes after its drawn ones (the rows above_drawn)
    // or empty; the rows from after_from to before after_to hold them all.
    std::vector<picslicer_sequence> after_rows;
    int32_t after_from = 0, after_to = 0;
    bool any_columns = false, any_rows = false;
};

// Keeps in column_seq and row_seq only the sequences (or for rows, their parts) that at least
// `least` columns (or rows) share, empties or cuts the others, and marks them in borders; a
// block of 16 columns holding one left-out column is left out whole, as the edge columns are
// drawn by blocks. left[x]: how many of column x's blends come from the edges after the strips
// left of it; above[y]: how many of row y's come from strips at or above it.
void picslicer_borders_split(std::vector<picslicer_sequence> &column_seq, std::span<const int32_t> left,
                             std::vector<picslicer_sequence> &row_seq, std::span<const int32_t> above, int32_t least,
                             picslicer_borders &borders);

// The vertical strips' edges (column_edges a side) over the blocks of columns left out, as
// picslicer_draw_edge_columns_avx512 draws them (in AVX-512 lanes: the borders are split off
// only where the render runs in them).
void picslicer_draw_border_columns_avx512(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                                          const picture &photo, std::span<const picslicer_column> columns,
                                          int32_t column_edges, const picslicer_borders &borders);

// The drawn horizontal strips' rows (at photo_alfa) and their edge rows (row_edges a side)
// over the rows left out (of the rows above_drawn, only the strips at or above them; of the
// rows below_drawn, only those below), in the order the strips draw them, as picslicer_draw_row_blends_avx512
// draws them; frame row y reads the photo's row y. In AVX-512 lanes, as the columns.
void picslicer_draw_border_rows_avx512(const picslicer_state &st, uint32_t *frame, int32_t width, int32_t height,
                                       const picture &photo, std::span<const picslicer_row> rows, int32_t row_edges,
                                       const picslicer_borders &borders);
