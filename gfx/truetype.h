// truetype.h: strings in TrueType fonts, rendered into 8-bit grey pictures (FreeType 2).
//
// A font is named relative to the data folder ("typer\default.ttf"). Its face is read from
// the data pack's entry of that name when the pack holds one (fonts are stored there as
// plain TrueType files), else from "dat\" + name on disk, and stays open in a cache of at
// most 32 faces until font_truetype_release; the cache key is "dat\" + name, compared
// with case. A string is laid out twice (measure, then draw) and rendered with no hinting
// at size * 64 (26.6 points) and 96 dots per inch, so the em is size * 4/3 pixels; its
// picture holds only the grey levels 0, 64, 128, 192 and 255.
//
// Thread safety: one lock covers the cache and every call, so several decks may render
// text at once (one after the other inside the layer).
#pragma once

#include <cstdint>

struct picture;

// Starts the TrueType engine; logs "!! error freetype init !!" when it cannot, and every
// later draw then fails. Called once by engine init.
void font_truetype_init();

// Renders length bytes of text (-1: up to the first zero byte) into pic as a new 8-bit
// picture sized to the text, and returns 0, or 1 on failure.
// - wide: characters are 16-bit, two bytes each, low byte first (pass the length in bytes;
//   an odd last byte is ignored); else one byte each.
// - Line feed (10) breaks the line, carriage return (13) is skipped; every other character
//   is a glyph (an unmapped one renders the face's glyph 0) whose advance is
//   ((int)(advance_26_6 * xscale) + 63) / 64 pixels.
// - Lines lie L = (int)(size * linescale) pixels apart. With h = 1 + L * (line breaks) and
//   maxw the widest line, the picture is C = ((maxw + 2*mx) rounded down to a multiple of 4)
//   + 4 columns by R = h + 2*size + 2*my rows; line j's baseline is the top edge of row
//   size + 2*my + j*L and each line starts at column mx.
// - Without reuse a zeroed block of R*C counted bytes is allocated (what pic held before is
//   not freed: its owner keeps it); with reuse the text is drawn over the block pic holds,
//   which must hold R*C bytes by its own type and size, else the call fails.
// Glyph coverage outside the R x C picture is dropped. Failures return 1 and log:
// "!! freetype uninitialised !!" or "!! freetype: can't load %s font !!" (a font that does
// not open, or a 33rd distinct font) with pic as it was; "!! freetype: no memory for
// allocing image (%d x %d)" with C and R when a new block cannot be allocated (pic's pixels
// become null, its type and size stay) or a reused block is too small (pic as it was).
int32_t text_truetype_draw(const void *text, uint8_t wide, int32_t length, const char *font, uint8_t size,
                           float xscale, float linescale, picture *pic, int32_t mx, int32_t my, uint8_t reuse);

// Closes every cached face and stops the engine. Afterwards the cache is empty and draws
// fail as uninitialised until font_truetype_init runs again.
void font_truetype_release();
