// font_cells.h: the FONT effect's kernels: every character cell of the frame becomes one
// glyph of a raw bitmap font, chosen by the cell's brightness and drawn in its colour.
//
// Glyph g of a cw x ch font starts at byte g * (cw / 8) * ch: ch rows of cw / 8 bytes, bit 7
// leftmost. levels (256 bytes) maps a brightness 0..255 to a glyph; glyph_count bounds it:
// a level naming a glyph at or past glyph_count draws the cell black. Cells are anchored at
// the top-left; columns and rows past the last whole cell are left as they are.
//
// Plain kernels pick one glyph from (mean B + mean G + mean R) / 3 and draw it in the mean
// colour with alpha 0 on black (alpha 0). The _rgb kernels pick a glyph per channel from
// that channel's mean and draw each channel separately; alpha is kept.
#pragma once

#include <cstdint>

void font_cells_8x8(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels);
void font_cells_8x8_rgb(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels);
void font_cells_16x16(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels);
void font_cells_16x16_rgb(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels);
void font_cells_8x16(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels);
void font_cells_8x16_rgb(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels);
