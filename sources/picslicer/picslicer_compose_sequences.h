// picslicer_compose_sequences.h: the sequences of blend rows that the shaded strips make down
// each frame column and across each frame row, for the composed drawings
// (picslicer_compose.h).
#pragma once

#include "sources/picslicer/picslicer_compose_tables.h"
#include "sources/picslicer/picslicer_settle.h"

#include <cstdint>
#include <span>
#include <vector>

// The blend rows of each frame column from the vertical strips' edges, in the strips' order:
// n columns before each strip (its own first included) and n after it, edge j at the row
// rows_of_edges[j] (row 0 left out). left[x]: how many of column x's come from the edges after
// the strips that end at or left of it (all before those from the strips at or right of it).
// False, gathering nothing, where the strips' edges are more than most.
bool picslicer_column_sequences(std::span<const picslicer_column> columns, int32_t width,
                                std::span<const uint8_t> rows_of_edges, int64_t most,
                                std::vector<picslicer_sequence> &seq, std::vector<int32_t> &left);

// The blend rows of each frame row from the drawn horizontal strips and their edge rows, in
// the order they are drawn: a strip's own rows at strip_row, then for each edge j the row
// above (y - j) and the one below (y + size + j), each within the frame (row 0 left out).
// above[y]: how many of row y's come from strips that start at or above it (all before those
// from the strips below it, as the strips lie top to bottom). False, gathering nothing, where
// the strips' edges are more than most.
bool picslicer_row_sequences(std::span<const picslicer_row> rows, int32_t height, uint8_t strip_row,
                             std::span<const uint8_t> rows_of_edges, int64_t most,
                             std::vector<picslicer_sequence> &seq, std::vector<int32_t> &above);

// The bytes of everything the sequences of both directions come from: the frame's size, the
// edges and strip rows (all_rows), and each strip's place, size, photo offset and skip. Equal
// keys give equal sequences.
void picslicer_layout_key(std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                          int32_t width, int32_t height, int32_t column_edges, int32_t row_edges,
                          std::span<const uint8_t> all_rows, std::vector<uint8_t> &key);
