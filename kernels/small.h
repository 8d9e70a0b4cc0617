// small.h: small kernels that stand on their own.
#pragma once

#include <cstdint>

// Single-precision sine and cosine.
float sin_f(float x);
float cos_f(float x);

// The colour negative of the render-size frame, in place: B, G, R become 255 minus
// themselves; alpha is kept.
void frame_negate(uint32_t *frame);

// Copies src to dst with the edge x edge pixels of every whole block rearranged by one
// random permutation, the same for every block and drawn anew each call: cell after cell,
// c = sys_rand() mod edge^2 until every cell has been drawn once (draws of a cell drawn
// before are repeated), the k-th cell drawn feeding output cell k (row-major). Columns and
// rows beyond the last whole block of dst are not written, and a frame without a whole
// block draws nothing. edge is 1..16; dst and src must differ.
void pixel_shuffle_blocks(uint32_t *dst, const uint32_t *src, int edge);

// pixel_shuffle_blocks with 4 x 4 blocks.
void pixel_shuffle_4x4(uint32_t *dst, const uint32_t *src);

// A page-turn row: below half the width (inset < width / 2) first_row squeezed to
// width - 2 * inset pixels in the middle of the row; above it, second_row opening out to
// 2 * inset - width pixels from column width - inset; black elsewhere. inset is bounded to
// 0..width.
void page_flip_row(uint32_t *dst_row, const uint32_t *first_row, const uint32_t *second_row, int32_t inset);

// The page turn over whole frames: each row's inset grows with its distance from the bottom
// and ripples with a sine of the phase; phase 0 gives first unchanged. Needs width >= 2.
void page_flip_frame(uint32_t *dst, const uint32_t *first, const uint32_t *second, int32_t phase);
