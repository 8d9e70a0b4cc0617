// glyph_cells.cpp: 8 x 8 glyphs into character cells.
#include "gfx/glyph_cells.h"

#include "core/frames.h"
#include "gfx/picture.h"

#include <cstring>

namespace {

// Expands a glyph's eight bytes into an 8 x 8 block of pixels, in three ways that differ in what
// shows where there is no ink. All find their rows here: offset and pitch count bytes, so the cast
// to pixels comes after the arithmetic. The dimmed form also reads output_frame, whose rows have
// their own pitch.
uint32_t *cell_row(uint8_t *surface, int32_t pitch, int32_t cell_offset, int r)
{
    return reinterpret_cast<uint32_t *>(surface + cell_offset + static_cast<int64_t>(r) * pitch);
}

} // namespace

void draw_glyph8_opaque(const uint8_t *font, int32_t glyph_offset, uint8_t *surface, int32_t pitch,
                        int32_t cell_offset, uint32_t ink, uint32_t paper)
{
    for (int r = 0; r < 8; ++r) {
        const uint8_t bits = font[glyph_offset + r];
        uint32_t *row = cell_row(surface, pitch, cell_offset, r);
        // Column 0 takes bit 7, so a row byte of 0x81 inks columns 0 and 7.
        for (int c = 0; c < 8; ++c)
            row[c] = (bits >> (7 - c)) & 1 ? ink : paper;
    }
}

void draw_glyph8_dimmed(const uint8_t *font, int32_t glyph_offset, uint8_t *surface, int32_t pitch,
                        int32_t cell_offset, int32_t frame_offset, uint32_t ink, uint32_t tint)
{
    // output_frame is used without a null test, so it must point to a frame.
    const auto *frame = reinterpret_cast<const uint8_t *>(output_frame);
    const int64_t frame_pitch = static_cast<int64_t>(render_size.width) * 4;
    for (int r = 0; r < 8; ++r) {
        const uint8_t bits = font[glyph_offset + r];
        uint32_t *row = cell_row(surface, pitch, cell_offset, r);
        for (int c = 0; c < 8; ++c) {
            uint32_t p;
            // Copying four bytes lets frame_offset be any byte offset, aligned or not.
            std::memcpy(&p, frame + frame_offset + r * frame_pitch + 4 * c, sizeof p);
            // B, G, R quartered (the two bits each shifts in from its neighbour masked off).
            const uint32_t dim = ((p >> 2) & 0x003F3F3Fu) | (p & 0xFF000000u);
            // A quartered byte is at most 63, so tint bytes up to 192 add without a carry.
            row[c] = dim + tint;
        }
        for (int c = 0; c < 8; ++c)
            if ((bits >> (7 - c)) & 1)
                row[c] = ink;
    }
}

void draw_glyph8_transparent(const uint8_t *font, int32_t glyph_offset, uint8_t *surface, int32_t pitch,
                             int32_t cell_offset, uint32_t ink)
{
    for (int r = 0; r < 8; ++r) {
        const uint8_t bits = font[glyph_offset + r];
        uint32_t *row = cell_row(surface, pitch, cell_offset, r);
        for (int c = 0; c < 8; ++c)
            if ((bits >> (7 - c)) & 1)
                row[c] = ink;
    }
}
