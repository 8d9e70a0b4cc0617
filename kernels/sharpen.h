// sharpen.h: a 3 x 3 sharpening filter.
#pragma once

#include <cstdint>

// dst = src sharpened by the kernel 0 -1 0 / -1 5 -1 / 0 -1 0 on each of B, G and R, held
// to 0..255; alpha is copied. A neighbour beyond the frame's edge is the edge pixel itself.
// Writes every one of the W x H pixels of dst (the spare row is not touched); dst and src
// must differ.
void frame_sharpen(uint32_t *dst, const uint32_t *src);
