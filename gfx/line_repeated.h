// line_repeated.h: one antialiased walk drawn many times over in a row, each pixel's blends
// taken in one go; internal to gfx/.
#pragma once

#include <immintrin.h>

#include <cstdint>

// Draws the pairs of positions first..last of a walk times times over, one walk after another,
// with the bytes that many pair blends give: position p lies at major coordinate major0 + p and
// minor coordinate m = m0 + p x step, its pair the pixel on (m >> 16) and the next one across
// (x_major: the pixel below, else the one to the right), with the keep weights of the fraction
// m & 0xFFFF at a = 255 - alpha; colour16: the colour's B, G, R, 0 in 16-bit lanes, twice. Only
// pixels in rows lo..hi are written (with x_major, a pair's row and the one below are tested);
// every pair must lie in the frame of width w.
void repeated_walk(uint32_t *dst, int32_t w, bool x_major, int32_t major0, int64_t m0, int64_t step, int32_t first,
                   int32_t last, int32_t lo, int32_t hi, __m128i colour16, uint32_t a, int32_t times);
