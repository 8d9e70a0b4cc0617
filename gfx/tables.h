// tables.h: the process-wide drawing tables built once at start-up by gfxlib_init.
//
// gfxlib_init runs on the core thread during engine initialisation, before any module is
// loaded and before the render workers start; afterwards every table here is only read,
// from every thread, without locks.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// The blend table: 384 rows of 256 bytes, T[row][value]. Rows 0..255 come from
// "wendarolith\coltab.dat"; rows 256..383 mirror rows 127 down to 0. A mix of x and y at
// weight w (0..127) is T[w][x] + T[127 - w][y]. Never uninitialised: until the file is read,
// and whenever it is missing, it holds the built-in table of coltab_fill_default.
extern uint8_t coltab[384][256];

// Fills coltab with the project's own table: row r scales a value by r/127 (rounded down,
// saturating at 255 for rows above 127), rows 256..383 mirror 127..0. This is also the
// table the data generator writes into coltab.dat.
void coltab_fill_default();

// True while rows 0 .. rows - 1 (1..256) of coltab hold the built-in table, so that a loop
// may work their entries out as min(255, floor(r x / 127)) instead of looking them up.
// Compares rows x 256 bytes: worth it before a loop over a few thousand pixels, not per pixel.
bool coltab_rows_built_in(int rows);

// True while row row (0..255) of coltab holds the built-in row. Compares 256 bytes.
bool coltab_row_built_in(int row);

// True while row 0 of coltab is all 0 and row 127 maps every value to itself: then a mix at
// weight 0 leaves the destination's value and one at weight 127 takes the source's, exactly.
// Compares 512 bytes.
bool coltab_ends_exact();

// n! for n = 0..32 as the nearest doubles.
extern double factorial_table[33];

// The picture read from "wendarolith\dotcol.tga"; its first 32 pixels give the dot colours.
extern picture dot_colour_picture;

// The project's own dot colour j (0..31) as 0xRRGGBB: the colours dotcol.tga holds, and the
// ones the sprites take when that picture is missing or holds fewer than 32 32-bit pixels.
uint32_t dot_colour_default(int j);

// Soft round dots: sprite (colour j, size k) at index j * 40 + k is a 32-bit picture of
// d x d pixels, d = 3k + 8, each pixel alpha << 24 | colour j, alpha at most 128 in the
// middle and fading to 0 at the rim over a dithered edge of d/4 + 8 steps.
constexpr int dot_colour_count = 32;
constexpr int dot_size_count = 40;
extern picture dot_sprites[dot_colour_count * dot_size_count];

// Builds every table above in order: logs "> gfxlib < init"; reads coltab.dat from the data
// pack only and mirrors its rows; builds thumb_sample_grid when gui_shown (a display shows
// the operator GUI); fills gfxlib_bilinear_weights and factorial_table; loads the dot colour
// picture and makes the 1280 dot sprites; last builds bilinear_weights (gfx/resample.h).
void gfxlib_init(bool gui_shown);
