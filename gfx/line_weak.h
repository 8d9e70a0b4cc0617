// line_weak.h: the positions of a line walk whose pixel pair takes a weak blend, for the
// widened batch of lines (gfx/line.cpp).
#pragma once

#include <cstdint>
#include <vector>

// Colour weights up to this add nothing to a byte of 255: (255 x 257) >> 16 = 0. At alpha 255
// the first pixel of a pair takes colour weight 0xFFFF - f and the second f, f the fraction of
// the minor coordinate, so one of them is weak where f <= 257 or f >= 0xFFFF - 257.
constexpr uint32_t weak_weight = 257;

// Appends to out, in increasing order, the positions p of 0..d whose fraction, the low 16 bits
// of m0 + p x step, is at most weak_weight or at least 0xFFFF - weak_weight.
void line_weak_positions(int64_t m0, int64_t step, int32_t d, std::vector<int32_t> &out);
