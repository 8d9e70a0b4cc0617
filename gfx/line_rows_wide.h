// line_rows_wide.h: the row walk's pixel pairs eight at a time, for processors with AVX2;
// internal to gfx/.
#pragma once

#include <immintrin.h>

#include <cstdint>

// Blends pixels px[0 .. count - 1] with the colour (colour16: its B, G, R, 0 in 16-bit lanes,
// twice) at keep weight keep_row and
// the pixels one pitch below them at keep_below, eight of each at a time: each colour byte
// becomes (colour x (0xFFFF - keep) >> 16) + (byte x keep >> 16), the A byte is kept. Returns
// how many pixels from the start it blended (a multiple of eight); the caller blends the rest.
int32_t blend_row_pairs_wide(uint32_t *px, int32_t count, int64_t pitch, __m128i colour16, uint32_t keep_row,
                             uint32_t keep_below);

// Blends pixels px[0 .. count - 1] with the colour at keep weight keep, each byte as
// blend_row_pairs_wide blends it: sixteen at a time with AVX-512 lanes, then eight with AVX2.
// Returns how many pixels from the start it blended (a multiple of eight); the caller blends
// the rest. A run of one row of a walk along a row that a band of rows cuts off from the
// other.
int32_t blend_row_wide(uint32_t *px, int32_t count, __m128i colour16, uint32_t keep);
