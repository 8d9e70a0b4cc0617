// line_weak.h: the positions of a line walk whose pixel pair takes a weak blend, for the
// widened batch of lines (gfx/line.cpp).
#pragma once

#include "gfx/line_dispatch.h"

#include <cstdint>

// Colour weights up to this add nothing to a byte of 255: (255 x 257) >> 16 = 0. At alpha 255
// the first pixel of a pair takes colour weight 0xFFFF - f and the second f, f the fraction of
// the minor coordinate, so one of them is weak where f <= 257 or f >= 0xFFFF - 257.
constexpr uint32_t weak_weight = 257;

// Writes to found (room for d + 33 entries: the lanes write past the last one found), in
// increasing order, the positions p of 0..d whose fraction, the low 16 bits of m0 + p x step,
// is at most weak_weight or at least 0xFFFF - weak_weight; returns their number. Sixteen
// positions at a time with AVX2, one by one otherwise.
int32_t line_weak_positions(int64_t m0, int64_t step, int32_t d, int32_t *found, line_lanes lanes);
