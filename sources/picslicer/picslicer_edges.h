// picslicer_edges.h: the fading edge columns of the vertical strips, drawn block of columns by
// block of columns with each pixel held in a register through all of its blends.
//
// Narrow strips with wide edges give every pixel some 2 x v9 blends a frame, one from each
// strip whose edges reach its column, each reading the photo at that strip's row. Drawn strip
// after strip, every blend loads and stores its pixel; here the frame is taken 16 columns
// and a few rows at a time, and the blends of every strip that reaches those columns are
// made on the pixels in registers, so that each pixel still takes its blends in the strips'
// order. A pass over a block blends at most one edge at each column, all from one photo row:
// where strips share a photo row, a block takes as many passes as edges reach its busiest
// column, rather than one for each strip that reaches it. Where the photo's pixels are opaque,
// a column's blend row is fixed by its edge's alpha, and its two weights are worked out once a
// render.
#pragma once

#include "sources/picslicer/picslicer_settle.h"

#include <cstdint>
#include <span>

struct picture;

// The edges of the vertical strips over the frame (width x height), as img_draw_alpha_rows
// draws them under the built-in blend table: for each strip in order, the columns x - j (when
// not negative) and x + size + j (when below width), j = 0 .. alphas.size() - 1, at
// alphas[j] through the photo's own alpha, each from the photo's column at its own position
// wrapped into the photo's width and the rows sy .. down to the photo's bottom or the
// frame's. The strips lie left to right as the render lays them out, each starting at or past
// the end of the one before. Where blocks is not empty, only the blocks of 16 columns from
// column 0 that it marks are drawn (one byte a block: 1 every strip's edges, 2 only the edges
// after the strips, x + size + j). In AVX-512 (F, BW) lanes: the render calls it only where
// its choice of width (picslicer_width.h) allows them.
void picslicer_draw_edge_columns_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                        std::span<const picslicer_column> strips, std::span<const uint8_t> alphas,
                                        std::span<const uint8_t> blocks = {});
