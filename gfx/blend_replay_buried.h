// blend_replay_buried.h: the blend replay's drawings that no pixel's runs can reach.
//
// A pixel's tries count back through at most replay_buried_depth of its last drawings (the
// widest try, blend_replay_pixel.cpp): a drawing of which every pixel lies under that many
// later ones never enters a try. Long stamp chains bury most of their stamps so; leaving them
// out of the tile lists spares their sorting. Only a tile drawn whole, every drawing from the
// frame's bytes, needs them again.
#pragma once

#include "gfx/blend_replay.h"

#include <cstdint>
#include <vector>

// The most drawings over one pixel that a try counts back through: the widest try's.
constexpr int32_t replay_buried_depth = 64;

// The numbers of r's drawings, in order, less those buried: those whose every pixel lies
// under replay_buried_depth or more later drawings that are themselves kept. Worked out in
// one pass from the last drawing back over a count per 8x8 cell of the frame, of the kept
// drawings that cover the whole cell (its pixels inside the frame). `cover` is its room.
void replay_unburied(const blend_replay &r, big_page_vector<uint8_t> &cover, big_page_vector<int32_t> &kept);
