// The AVX-512 body of the triangle scan's steep edges. The function carries its targets
// itself; r3d/tri_fill.cpp chooses it where the processor allows.
#include "r3d/tri_edge_avx512.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace tri_edge_avx512 {

__attribute__((target("avx2,avx512f"))) void plot_steep(int32_t row0, int32_t dir, int32_t f, int32_t step, int32_t k0,
                                                         int32_t k1, int32_t *left, int32_t *right)
{
    // Lane i holds pixel k + i going down the rows, pixel k + 15 - i going up, so that lane i
    // always lies in the i-th of the sixteen rows from the block's top.
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i order = dir > 0 ? lane : _mm512_sub_epi32(_mm512_set1_epi32(15), lane);
    const __m512i offsets = _mm512_mullo_epi32(order, _mm512_set1_epi32(step));
    int32_t k = k0;
    for (; k + 15 <= k1; k += 16) {
        const __m512i x = _mm512_srai_epi32(_mm512_add_epi32(_mm512_set1_epi32(f + k * step), offsets), 16);
        const int32_t top = dir > 0 ? row0 + k : row0 - k - 15;
        int32_t *l = left + top, *r = right + top;
        _mm512_storeu_si512(l, _mm512_min_epi32(_mm512_loadu_si512(l), x));
        _mm512_storeu_si512(r, _mm512_max_epi32(_mm512_loadu_si512(r), x));
    }
    for (; k <= k1; ++k) {
        const int32_t x = (f + k * step) >> 16, y = row0 + dir * k;
        left[y] = x < left[y] ? x : left[y];
        right[y] = x > right[y] ? x : right[y];
    }
}

__attribute__((target("avx2,avx512f"))) void plot_slanted(int32_t col0, int32_t dir, int32_t f, int32_t step,
                                                           int32_t k0, int32_t k1, int32_t *left, int32_t *right)
{
    // Lane i holds pixel k + i where the rows go down with k, pixel k + 15 - i where they go
    // up, so that the rows never fall from one lane to the next; each row between the first
    // lane's and the last lane's holds a pixel (an x-major edge moves at most one row a pixel).
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i order = step > 0 ? lane : _mm512_sub_epi32(_mm512_set1_epi32(15), lane);
    const __m512i m_offsets = _mm512_mullo_epi32(order, _mm512_set1_epi32(step));
    const __m512i x_offsets = _mm512_mullo_epi32(order, _mm512_set1_epi32(dir));
    const __m512i none = _mm512_set1_epi32(-1); // no row: the lanes before the first and after the last
    int32_t k = k0;
    for (; k + 15 <= k1; k += 16) {
        const __m512i y = _mm512_srai_epi32(_mm512_add_epi32(_mm512_set1_epi32(f + k * step), m_offsets), 16);
        const __m512i x = _mm512_add_epi32(_mm512_set1_epi32(col0 + dir * k), x_offsets);
        // A row's first lane differs in row from the lane before it, its last from the lane
        // after it; both take part, as either may hold the row's least x.
        const __mmask16 first = _mm512_cmpneq_epi32_mask(y, _mm512_alignr_epi32(y, none, 15));
        const __mmask16 last = _mm512_cmpneq_epi32_mask(y, _mm512_alignr_epi32(none, y, 1));
        const __m512i x_first = _mm512_maskz_compress_epi32(first, x), x_last = _mm512_maskz_compress_epi32(last, x);
        const int32_t top = _mm512_cvtsi512_si32(y);
        const auto rows = static_cast<__mmask16>((1u << __builtin_popcount(first)) - 1u);
        int32_t *l = left + top, *r = right + top;
        const __m512i least = _mm512_min_epi32(x_first, x_last), most = _mm512_max_epi32(x_first, x_last);
        _mm512_mask_storeu_epi32(l, rows, _mm512_min_epi32(_mm512_maskz_loadu_epi32(rows, l), least));
        _mm512_mask_storeu_epi32(r, rows, _mm512_max_epi32(_mm512_maskz_loadu_epi32(rows, r), most));
    }
    for (; k <= k1; ++k) {
        const int32_t x = col0 + dir * k, y = (f + k * step) >> 16;
        left[y] = x < left[y] ? x : left[y];
        right[y] = x > right[y] ? x : right[y];
    }
}

} // namespace tri_edge_avx512
