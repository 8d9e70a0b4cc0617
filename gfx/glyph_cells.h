// glyph_cells.h: one 8 x 8 one-bit glyph drawn into a character cell of a 32-bit surface.
//
// A glyph is 8 bytes, one per pixel row from the top; bit 7 is the leftmost pixel and a set
// bit is ink. font points at an array of glyphs and glyph_offset is the glyph's byte offset
// in it (8 x its character code). The surface is 32-bit pixels whose rows lie pitch bytes
// apart; cell_offset is the byte offset of the cell's top-left pixel. Nothing is clipped:
// the caller places the cell inside the surface. Colours are whole 32-bit pixel values.
#pragma once

#include <cstdint>

// Every pixel of the cell becomes ink where its bit is set, else paper.
void draw_glyph8_opaque(const uint8_t *font, int32_t glyph_offset, uint8_t *surface, int32_t pitch,
                        int32_t cell_offset, uint32_t ink, uint32_t paper);

// Every pixel of the cell becomes the output frame's pixel at byte offset frame_offset +
// row * render_size.width * 4 + column * 4, its B, G and R bytes each quartered (A kept),
// plus tint added as one 32-bit integer (a byte's carry goes into the next byte); then ink
// where the glyph's bit is set. Keeps text readable over the running picture.
void draw_glyph8_dimmed(const uint8_t *font, int32_t glyph_offset, uint8_t *surface, int32_t pitch,
                        int32_t cell_offset, int32_t frame_offset, uint32_t ink, uint32_t tint);

// Stores ink at the cell's pixels whose bit is set; the others keep their values.
void draw_glyph8_transparent(const uint8_t *font, int32_t glyph_offset, uint8_t *surface, int32_t pitch,
                             int32_t cell_offset, uint32_t ink);
