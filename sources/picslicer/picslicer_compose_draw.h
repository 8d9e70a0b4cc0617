// picslicer_compose_draw.h: the pixel pass of the shaded strips drawn through composed tables
// (picslicer_compose.h): each frame pixel's colour bytes looked up in its column's table and
// then in its row's.
#pragma once

#include "sources/picslicer/picslicer_width.h"

#include <cstdint>

struct picture;

// The tables lie in one block, 64 KB each (entry s x 256 + d: where the frame byte d ends
// under the blends of the source byte s), readable 4 bytes past the last; a table is named
// by its offset in the block.
struct picslicer_table_pass {
    const uint8_t *tables;
    const int32_t *column_tables; // each frame column's table, or null where only rows are drawn
    const int32_t *row_tables;    // each frame row's, or null where only columns are drawn
    // Where both are drawn, optionally: for each frame row, null or its tables combined with
    // each frame column's (the column's table and then the row's as one), which hold for
    // every column of the blocks of 16 columns that whole_blocks marks.
    const int32_t *const *row_combined;
    const uint8_t *whole_blocks;
};

// Frame pixel (x, y) takes photo pixel (sx + x wrapped into the photo's width, sy + y) as its
// source; its A byte stays. The photo holds every row and column so reached.
void picslicer_draw_through_tables(picslicer_width lanes, uint32_t *frame, int32_t width, int32_t height,
                                   const picture &photo, int32_t sx, int32_t sy, const picslicer_table_pass &pass);
