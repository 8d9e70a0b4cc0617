// fontstrip.h: text drawn with a font strip, a bitmap font held in one 8-bit picture.
//
// Row 0 of the strip holds the glyphs side by side from the space (code 32) on, in code
// order, each followed by one marker byte of 127; a glyph's width is the number of bytes up
// to its marker (two markers in a row make a glyph of width 0). The glyph height is the first
// row whose byte in column 0 is 127 (a strip without such a row uses all its rows; one whose
// row 0 starts with 127 has height 0 and draws nothing). Inside a glyph, a byte of 255 is
// ink; every other value is transparent. The strip loads like any other picture.
#pragma once

#include <cstdint>

struct picture;

// Draws text (NUL-terminated) onto a frame of render_size with the first glyph's top-left
// corner at (x, y), in the packed colour (R << 16) | (G << 8) | B of rgb (R, G, B bytes);
// each ink pixel is clipped to the frame on its own. Bytes 10 and 13 each start a new line
// (down by the glyph height, back to x: CR LF moves two lines). After each glyph the pen
// moves right by its width + 1. A character without a glyph in the strip (a code below 32
// other than 10 and 13, a byte of 128 or above, or one past the strip's last glyph) draws
// nothing and leaves the pen where it is.
void text_fontstrip_draw(uint32_t *frame, const picture *font, int32_t x, int32_t y, const char *text,
                         const uint8_t *rgb);
