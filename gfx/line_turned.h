// line_turned.h: a band of frame rows turned on its side, so that the upright walks of a batch
// run along its rows; internal to gfx/.
#pragma once

#include <immintrin.h>

#include <cstdint>

// Copies rows lo .. lo + rows - 1 of a frame of width w into turned, column by column: the
// frame's pixel (x, lo + r) goes to turned[x * rows + r].
void band_turn(const uint32_t *frame, int32_t w, int32_t lo, int32_t rows, uint32_t *turned);

// Copies turned back into the frame's rows: the inverse of band_turn.
void band_turn_back(const uint32_t *turned, int32_t w, int32_t lo, int32_t rows, uint32_t *frame);

// Draws the pixel pairs of an upright walk (the walk along y: position p, 0..d, on row major0 + p
// and column (m0 + p x step) >> 16, with its right-hand neighbour) that lie in rows lo..hi,
// in a band turned from rows lo .. lo + rows - 1, with a = 255 - alpha: the blends that the
// walk's line gives those pixels in the frame.
void turned_walk(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, int32_t major0, int32_t d, int64_t m0,
                 int64_t step, __m128i colour16, uint32_t a);

// The pixel pairs of count positions of an upright walk that stay in one column, in a turned
// band: position i blends px[i] at keep weight m_i + ((a x (0xFFFF - m_i)) >> 8) and
// px[i + pitch] (its right-hand neighbour in the frame) at (0xFFFF - m_i) + ((a x m_i) >> 8),
// with m_i the low 16 bits of m + i x step, against the colour (colour16: B, G, R, 0 in 16-bit
// lanes, twice); the A bytes are kept. Eight positions at a time where the processor allows;
// returns how many it blended from the start (a multiple of eight), the caller blends the rest.
int32_t blend_turned_run(uint32_t *px, int32_t count, int64_t pitch, __m128i colour16, uint32_t m, uint32_t step,
                         uint32_t a);
