// transpose.h: turning blocks of 32-bit pixels, rows into columns (internal to kernels/, for
// kernels that work down columns as along rows).
#pragma once

#include <cstddef>
#include <cstdint>

// dst[x * dst_stride + y] = src[y * src_stride + x] for the w x h pixels of src (strides in
// pixels). Blocks of 4 x 4 pixels turn in SSE2 registers, tiles of 32 x 32 keep both sides
// in the cache; the last w % 4 columns and h % 4 rows go pixel by pixel.
void transpose_pixels(uint32_t *dst, size_t dst_stride, const uint32_t *src, size_t src_stride, int w, int h);

// The same, but the bytes that keep selects in each dst pixel stay as they are.
void transpose_pixels_keeping(uint32_t *dst, size_t dst_stride, const uint32_t *src, size_t src_stride, int w, int h,
                              uint32_t keep);
