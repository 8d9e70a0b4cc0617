// line_channel_rows.h: the walks of the antialiased strips on a plane of one byte per pixel,
// sixteen positions at a time in AVX-512 lanes (internal to gfx/line_channel*.cpp).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace line_channel_rows {

// The shortest walk that the lanes draw sooner than the positions one at a time.
constexpr int32_t shortest_walk = 6;

// True when a walk of d positions on a plane of rows w bytes apart may go to walk_along_x_avx512 or
// walk_along_y_avx512: its minor coordinates and the offsets of its rows from position 0 fit 32-bit
// lanes, and a row holds more than the four bytes read and written for each position along y.
inline bool fits_lanes(int32_t d, int64_t w)
{
    return d >= shortest_walk && d < 32768 && w > 4 && (int64_t{d} + 16) * w < INT32_MAX;
}

// Blends the pairs of positions 1..d of a walk along x whose position 0 is at pixel from (rows
// w bytes apart, fits_lanes), the minor coordinate moving by step (16.16, |step| < 65536) per
// position, with a strip's weights (a8: (255 - alpha) << 8, and the colour byte, in every
// 16-bit lane): the bytes walk_pairs<true> gives.
void walk_along_x_avx512(uint8_t *from, int64_t w, int32_t d, int32_t step, __m128i a8, __m128i colour);

// The same for a walk along y (|step| <= 65536): the bytes walk_pairs<false> gives. Reads and
// writes back, unchanged, the two bytes after each pair, so the plane must hold two bytes
// after the last pair's.
void walk_along_y_avx512(uint8_t *from, int64_t w, int32_t d, int32_t step, __m128i a8, __m128i colour);

} // namespace line_channel_rows
