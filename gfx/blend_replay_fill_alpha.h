// blend_replay_fill_alpha.h: the A byte that the blend replay's fills leave, set tile by tile.
//
// A stamp keeps a pixel's A byte and a fill sets it to 0, so a pixel ends with A 0 where any
// fill covers it, whatever its runs start from. Setting so each fill's pixels in the frame
// before the tiles are drawn reads and writes a cache line per row of every fill, which for
// hundreds of thin tall boxes costs more than the tiles' own loads. Here the fills are listed
// by the tiles they touch, and each tile's pixels are set so in the tile's own copy, once it
// is loaded from the frame.
#pragma once

#include "gfx/blend_replay.h"

#include <cstdint>
#include <span>
#include <vector>

// A fill's part of one tile, in the tile's own columns and rows: x0 .. x1 - 1 of y0 .. y1 - 1.
// Kept in the list itself: the fills' records lie among some hundred thousand stamps', and
// reading them back tile by tile missed the cache about once for each tile a fill touches.
struct replay_fill_part {
    uint8_t x0, y0, x1, y1;
};

// A fill's pixels in the frame: x0 .. x1 - 1 of rows y0 .. y1 - 1, as in its record.
struct replay_fill_box {
    uint16_t x0, y0, x1, y1;
};

struct replay_fill_tiles {
    int32_t tiles_x = 0, tiles_y = 0;
    std::vector<replay_fill_box> boxes; // the fills', in their order, while they are listed
    // Tile (tx, ty)'s fills are parts[first[t] .. first[t + 1]), t = ty * tiles_x + tx, in the
    // fills' order.
    std::vector<int32_t> first;
    std::vector<replay_fill_part> parts;
};

// Lists the fills (their numbers in r.ops) by tile.
void replay_fill_tiles_of(const blend_replay &r, std::span<const int32_t> fills, replay_fill_tiles &t);

// Sets the A byte to 0 in the pixels of tile (tx, ty), loaded into `pixels` (replay_tile
// pixels a row), that a fill covers. Needs the AVX2 lanes (the blend replay's tiles do).
void replay_fill_alpha(const replay_fill_tiles &t, int32_t tx, int32_t ty, uint32_t *pixels);
