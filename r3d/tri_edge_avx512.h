// tri_edge_avx512.h: the AVX-512 body of the triangle scan's steep edges (internal to
// r3d/tri_fill.cpp).
#pragma once

#include <cstdint>

namespace tri_edge_avx512 {

// Records pixels k0..k1 of a y-major edge in the row tables: pixel k lies in row
// row0 + dir * k (dir 1 or -1) at column (f + k * step) >> 16, one pixel a row, so sixteen
// rows are taken at a time. The pixels' rows lie in the tables and f + k * step fits 32 bits
// for every k. Needs AVX-512 F.
void plot_steep(int32_t row0, int32_t dir, int32_t f, int32_t step, int32_t k0, int32_t k1, int32_t *left,
                int32_t *right);

// Records pixels k0..k1 of an x-major edge of one to four pixels a row: pixel k lies in
// column col0 + dir * k (dir 1 or -1) and row (f + k * step) >> 16, with 16384 < |step| <=
// 65536. Sixteen pixels at a time: each row's first and last pixel among them, packed in row
// order, update the rows they span. Same bounds as plot_steep. Needs AVX-512 F.
void plot_slanted(int32_t col0, int32_t dir, int32_t f, int32_t step, int32_t k0, int32_t k1, int32_t *left,
                  int32_t *right);

} // namespace tri_edge_avx512
