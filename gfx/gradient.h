// gradient.h: solid runs and brightness ramps of pixels and of whole frame rows.
//
// The mode's low byte selects: 0 solid (or copy), 1 a ramp up from black, 2 a ramp down
// to black; any other value draws nothing. A ramp's level is 16-bit fixed point with eight
// fraction bits, from 0 to 0xFF00, stepping by 0xFF00 / n (integer division); each of the
// four bytes of a pixel (A included) becomes (byte * (level >> 8)) >> 8. The ramp up starts
// at black and never reaches factor 255; the ramp down starts at factor 255 and ends near,
// not always at, black. Neither operation clips: the caller places the run inside its
// buffer. A count n below 1 draws nothing.
#pragma once

#include <cstdint>

// Writes dst[0 .. n-1]: colour itself in mode 0, else colour scaled by the ramp's level,
// which steps once per pixel.
void draw_gradient_row(uint32_t *dst, uint32_t colour, int32_t n, int mode);

// The factor (0..255) of step k (0 .. n-1) of a ramp of n steps in mode 1 or 2: the ramp's
// level at that step, shifted right by 8. n must be at least 1.
uint32_t gradient_factor(int mode, int32_t n, int32_t k);

// Writes n consecutive rows of render_size.width pixels from dst on, each a copy of the
// row src (mode 0) or src scaled by the ramp's level, which steps once per row.
void draw_gradient_rows(uint32_t *dst, const uint32_t *src, int32_t n, int mode);
