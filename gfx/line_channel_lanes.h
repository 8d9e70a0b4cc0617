// line_channel_lanes.h: line_aa_strip_channel's pieces set up eight at a time in AVX2 lanes
// (internal to gfx/line_channel*.cpp).
#pragma once

#include "gfx/line.h"
#include "gfx/line_channel_walk.h"

#include <cstdint>
#include <span>

namespace line_channel_lanes {

// Draws the pieces between consecutive points as line_aa_strip_channel does, each in turn.
// Needs AVX2; with lanes.rows_avx512 it sets the pieces up sixteen at a time (AVX-512).
void draw_pieces_avx2(uint8_t *plane, std::span<const line_point> points, const line_channel_walk::strip_lanes &lanes);

} // namespace line_channel_lanes
