// mkschm_grid.h: type 6 of the mk-schm render, the grid of pulsing tiles.
#pragma once

#include "sources/mkschm/mkschm.h"

#include <cstdint>

struct picture;

// v2 columns by v3 rows of tiles cut from picture d, each scaled about its cell's centre by
// a pulse of v1 / 256 over the period v6, the phase advancing by v7 from tile to tile, drawn
// opaque into frame (render size) at engine time now, tile after tile. work is the row's
// channel work frame: each tile is scaled there, and it is left as that drawing leaves it.
// Nothing is drawn without a work frame.
void mkscheme_tile_grid(const mkscheme_state &st, uint32_t *frame, uint32_t *work, const picture &d, int32_t now);
