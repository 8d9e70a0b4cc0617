// blend_replay_lists.h: the blend replay's drawings sorted by the tiles they touch.
#pragma once

#include "gfx/blend_replay.h"

#include <cstdint>
#include <vector>

// Tile t's drawings are entries[first[t] .. first[t + 1]), their numbers in r.ops, in order.
struct replay_tile_lists {
    int32_t tiles_x = 0, tiles_y = 0;
    std::vector<int32_t> first, entries;
    std::vector<int32_t> at;     // where each tile's next entry goes while they are laid out
    std::vector<uint64_t> spans; // each drawing's first and last tile column and row
};

// The lists of r's drawings; stamps only when `stamps` (at the table's row 0 a stamp leaves
// every byte as it is).
void replay_lists_of(const blend_replay &r, bool stamps, replay_tile_lists &l);
