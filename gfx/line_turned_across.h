// line_turned_across.h: a walk along x drawn in a band of frame rows turned on its side;
// internal to gfx/.
#pragma once

#include <immintrin.h>

#include <cstdint>

// Draws the pixel pairs of a walk along x (position p, 0..d, on column major0 + p and row
// (m0 + p x step) >> 16, with the pixel below it) in a band turned from rows lo..hi: the pixel
// on the position's row where that row lies in lo..hi, the one below where its row does. With
// a = 255 - alpha and colour16 the colour's B, G, R, 0 in 16-bit lanes, these are the blends
// that the walk's line gives those pixels in the frame.
void turned_walk_across(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, int32_t major0, int32_t d, int64_t m0,
                        int64_t step, __m128i colour16, uint32_t a);
