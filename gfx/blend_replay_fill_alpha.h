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
#include <vector>

struct replay_fill_tiles {
    int32_t tiles_x = 0, tiles_y = 0;
    // Tile (tx, ty)'s fills are fills[first[t] .. first[t + 1]), t = ty * tiles_x + tx: their
    // numbers in r.ops.
    std::vector<int32_t> first, fills;
};

// Lists the fills (their numbers in r.ops, with their tile spans in spans) by tile.
void replay_fill_tiles_of(const blend_replay &r, const uint64_t *spans, const std::vector<int32_t> &fills,
                          replay_fill_tiles &t);

// Sets the A byte to 0 in the pixels of tile (tx, ty), loaded into `pixels` (replay_tile
// pixels a row), that a fill covers.
void replay_fill_alpha(const blend_replay &r, const replay_fill_tiles &t, int32_t tx, int32_t ty, uint32_t *pixels);
