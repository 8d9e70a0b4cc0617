// small.h: small kernels that stand on their own.
#pragma once

#include <cstdint>

// Single-precision sine and cosine.
float sin_f(float x);
float cos_f(float x);

// The colour negative of the render-size frame, in place: B, G, R become 255 minus
// themselves; alpha is kept.
void frame_negate(uint32_t *frame);

// Copies src to dst with the 16 pixels of every whole 4 x 4 block rearranged by one random
// permutation (drawn anew each call from the calling thread's generator). Columns and rows
// beyond the last whole block of dst are not written. dst and src must differ.
void pixel_shuffle_4x4(uint32_t *dst, const uint32_t *src);

// A page-turn row: below half the width (inset < width / 2) first_row squeezed to
// width - 2 * inset pixels in the middle of the row; above it, second_row opening out to
// 2 * inset - width pixels from column width - inset; black elsewhere. inset is bounded to
// 0..width.
void page_flip_row(uint32_t *dst_row, const uint32_t *first_row, const uint32_t *second_row, int32_t inset);

// The page turn over whole frames: each row's inset grows with its distance from the bottom
// and ripples with a sine of the phase; phase 0 gives first unchanged. Needs width >= 2.
void page_flip_frame(uint32_t *dst, const uint32_t *first, const uint32_t *second, int32_t phase);
