// picslicer_compose.h: shaded strips drawn through tables of their blends composed, where
// every blend over a pixel reads the same photo pixel.
//
// Where the strips all take the photo at one offset (a photo of the frame's size gives them
// offset 0), every blend over a frame pixel reads one photo pixel s, and each colour byte d
// runs through the maps d -> floor(h s / 127) + floor((127 - h) d / 127) of its blends in
// turn, one blend row h each. What the run gives depends on s, d and the pixel's sequence of
// rows only. A frame column's sequence from the vertical strips' edges is set by the strips
// near it, and a frame row's from the horizontal strips and their edges likewise, so with
// narrow strips of one size all columns but those near the frame's sides share a sequence,
// and so do the rows. Each distinct sequence is made into a table of its result for every s
// and d (64 KB), kept from render to render, and each pixel's bytes are looked up in its
// column's table and then in its row's: two look-ups instead of some 4 x v9 blends. Where
// both a column's and a row's sequence are shared by many, their pair also gets a table of
// the two in turn, and the pixels of such columns and rows take one look-up. Where the columns
// and rows near the sides give too many sequences, they are drawn in part strip by strip
// (picslicer_compose_borders.h). Before any of this, where the last blends over every row (or,
// with vertical strips alone, every column) end each byte within a band that no blend moves,
// the pixels are drawn as the frame's bytes clamped to their row's bands, without tables of
// whole sequences or the columns' blends (picslicer_compose_bands.h); where a row's whole run
// still leaves a few source bytes in more than one end, those bytes take their exact ends
// through their columns' runs walked back (picslicer_compose_fixes.h); with vertical strips
// alone, a column's unkept bytes through its own run.
#pragma once

#include "sources/picslicer/picslicer_settle.h"
#include "sources/picslicer/picslicer_width.h"

#include <cstdint>
#include <span>

struct picture;

// Which of the vertical strips (columns) and the horizontal ones (rows) are worth drawing
// through tables: where a frame pixel takes too few blends from them on average, its
// look-ups cost more than the blends (the edge columns drawn block by block, the rows row by
// row). Both in one pass, or one direction alone.
struct picslicer_compose_choice {
    bool both, columns, rows;
};
picslicer_compose_choice picslicer_compose_pays(std::span<const picslicer_column> columns,
                                                std::span<const picslicer_row> rows, int32_t width, int32_t height,
                                                int32_t column_edges, int32_t row_edges);

// With shade on and photo_alfa not 255, under the built-in blend table (built_in): where the
// vertical strips (columns) and the drawn horizontal strips (rows) read one photo pixel a
// frame pixel (picslicer_one_source), the photo's pixels there share one alpha, and the
// tables that are not yet kept cost less to make than the blends they replace, draws the
// strips, their first column_edges edges a side and the rows' first row_edges edges as
// drawing them one by one does, and returns true; otherwise leaves the frame and returns
// false. Its bodies run in the lanes given; the borders (picslicer_compose_borders.h) only in
// AVX-512 lanes, so that in narrower ones a layout that needs them is turned away.
bool picslicer_draw_composed(picslicer_width lanes, const picslicer_state &st, uint32_t *frame, int32_t width,
                             int32_t height, const picture &photo, bool built_in,
                             std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                             int32_t column_edges, int32_t row_edges);
