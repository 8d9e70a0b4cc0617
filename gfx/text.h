// text.h: text with the built-in bitmap fonts (gfx/font.h), by font number 0..5.
//
// The three text operations format their arguments printf-style into 256 bytes (longer
// output is cut to 255 characters) and walk the characters with a pen at (x, y), both taken
// as unsigned 16-bit values: a negative position wraps to a large one and its glyphs fall
// outside every frame and picture. A line feed moves the pen down by the font height and
// back to the starting x; every other character, carriage return included, is a glyph that
// is drawn with the pen at its top-left corner and advances the pen by its width (the
// font's width table for font 0, else the font's glyph width).
//
// A character without a glyph in the font (below its first character, above its last,
// or more than 127 above its first; bytes of 128 and above count as negative) draws nothing
// and advances the pen by the font's glyph width. An unknown font number draws nothing.
//
// Pass text that is not meant as a format through "%s".
//
// Thread safety: the fonts are constant and text_colour is per thread, so decks on
// different threads draw text at once; two threads must not write one frame or picture.
#pragma once

#include <cstdint>

struct picture;

// The colour text_printf draws in, 0x00RRGGBB (A = 0), white until set. Each thread has
// its own, so one deck's colour never leaks into another deck rendering at the same time.
extern thread_local constinit uint32_t text_colour;

// Draws the formatted text onto a frame of render_size with its top-left corner at (x, y),
// every set glyph pixel through draw_pixel in text_colour (pixels off the frame dropped one
// by one).
void text_printf(uint32_t *frame, int32_t x, int32_t y, uint8_t font, const char *format, ...)
    __attribute__((format(printf, 5, 6)));

// Draws the formatted text into a picture: a 32-bit picture gets colour, an 8-bit one its
// low byte. A glyph is drawn only when it fits the picture whole (pen x + width <= picture
// width and pen y + font height <= picture height); otherwise it is skipped and the pen
// still advances.
void text_printf_image(picture *pic, uint32_t colour, int32_t x, int32_t y, uint8_t font, const char *format,
                       ...) __attribute__((format(printf, 6, 7)));

// Stores the size the formatted text takes: the widest line (sum of its advances) and the
// number of lines times the font height. A text ending in '\n' has an empty last line that
// counts; an empty text measures 0 by one line. An unknown font measures 0 by 0.
void text_measure(int32_t *width, int32_t *height, uint8_t font, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// Draws glyph number glyph (used directly, not offset by the font's first character) onto
// a frame with every font pixel as a 2 x 2 block in colour, through draw_pixel; x and y
// are taken as unsigned 16-bit values. A glyph the font does not hold draws nothing.
void font_glyph_draw_2x(uint32_t *frame, uint16_t x, uint16_t y, uint8_t font, uint8_t glyph, uint32_t colour);
