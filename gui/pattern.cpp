// Pattern fills and the pattern picture they read.
#include "gui/draw_internal.h"

#include "gfx/picture.h"

#include <algorithm>

picture gui_pattern_picture = {};

namespace {

constexpr int32_t tile_size = 16;

bool pattern_ready(int32_t tile)
{
    const picture &p = gui_pattern_picture;
    return gui_state.surface_pixels && p.pixels && p.type == 2 && tile >= 0 && tile < gui_pattern_tiles &&
           (tile + 1) * tile_size <= p.width && p.height >= tile_size;
}

// The tiled pixels of the rectangle x..x+w-1, y..y+h-1, inside the surface.
void tile_block(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile)
{
    const uint32_t *tiles = reinterpret_cast<const uint32_t *>(gui_pattern_picture.pixels);
    const int32_t pitch = gui_pattern_picture.width;
    for (int32_t py = std::max(y, 0); py < std::min(y + h, gui_state.height); ++py) {
        const uint32_t *tile_row = tiles + (py % tile_size) * pitch + tile * tile_size;
        for (int32_t px = std::max(x, 0); px < std::min(x + w, gui_state.width); ++px)
            if (const uint32_t v = tile_row[px % tile_size])
                *gui_surface_pixel(px, py) = v;
    }
}

// The look of tile n at (x, y) of the tile: a family of patterns (diagonal hatching,
// checks, dots, bands) in dark tints that keep text over them readable.
uint32_t tile_pixel(int32_t n, int32_t x, int32_t y)
{
    static const uint32_t tints[8] = {0x202830, 0x302820, 0x203020, 0x282038,
                                      0x383018, 0x183038, 0x301c1c, 0x282828};
    const uint32_t tint = tints[n % 8];
    switch ((n / 8 + n) % 4) {
    case 0: // diagonal hatching
        return (x + y) % 4 == 0 ? tint : 0;
    case 1: // checks of 4 x 4
        return ((x / 4) + (y / 4)) % 2 == 0 ? tint : 0;
    case 2: // dots
        return x % 4 == 1 && y % 4 == 1 ? tint + 0x101010 : 0;
    default: // horizontal bands
        return y % 4 < 2 ? tint : 0;
    }
}

} // namespace

void gui_pattern_picture_make()
{
    picture &p = gui_pattern_picture;
    if (!img_alloc_rgba(&p, gui_pattern_tiles * tile_size, tile_size))
        return;
    uint32_t *pixels = reinterpret_cast<uint32_t *>(p.pixels);
    for (int32_t n = 0; n < gui_pattern_tiles; ++n)
        for (int32_t y = 0; y < tile_size; ++y)
            for (int32_t x = 0; x < tile_size; ++x)
                pixels[y * p.width + n * tile_size + x] = tile_pixel(n, x, y);
}

void gui_fill_pattern(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile)
{
    if (!pattern_ready(tile))
        return;
    tile_block(x, y, w, h, tile);
    gui_report(x, y, w, h);
}

void gui_frame_pattern(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile)
{
    if (!pattern_ready(tile))
        return;
    tile_block(x, y, w, 4, tile);
    tile_block(x, y + h - 4, w, 4, tile);
    tile_block(x, y, 4, h, tile);
    tile_block(x + w - 4, y, 4, h, tile);
    gui_report(x, y, w, 4);
    gui_report(x, y + h - 4, w, 4);
    gui_report(x, y, 4, h);
    gui_report(x + w - 4, y, 4, h);
}
