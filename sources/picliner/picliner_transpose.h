// picliner_transpose.h: a 16 x 16 block of 32-bit pixels turned on its side in AVX-512 lanes.
#pragma once

#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

// v[i] becomes column i of the 16 x 16 block whose rows v held (32-bit elements): pairs of
// rows interleaved by elements, then by pairs of elements, then the 128-bit quarters moved.
PICLINER_AVX512 inline void picliner_transpose16(__m512i v[16])
{
    __m512i a[16], b[16];
    for (int i = 0; i < 16; i += 2) {
        a[i] = _mm512_unpacklo_epi32(v[i], v[i + 1]);
        a[i + 1] = _mm512_unpackhi_epi32(v[i], v[i + 1]);
    }
    // b[4j + k]: rows 4j .. 4j + 3 of columns k, k + 4, k + 8, k + 12, one per quarter.
    for (int j = 0; j < 16; j += 4) {
        b[j] = _mm512_unpacklo_epi64(a[j], a[j + 2]);
        b[j + 1] = _mm512_unpackhi_epi64(a[j], a[j + 2]);
        b[j + 2] = _mm512_unpacklo_epi64(a[j + 1], a[j + 3]);
        b[j + 3] = _mm512_unpackhi_epi64(a[j + 1], a[j + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        const __m512i e = _mm512_shuffle_i32x4(b[k], b[4 + k], 0x44), f = _mm512_shuffle_i32x4(b[k], b[4 + k], 0xEE);
        const __m512i g = _mm512_shuffle_i32x4(b[8 + k], b[12 + k], 0x44),
                      h = _mm512_shuffle_i32x4(b[8 + k], b[12 + k], 0xEE);
        v[k] = _mm512_shuffle_i32x4(e, g, 0x88);
        v[k + 4] = _mm512_shuffle_i32x4(e, g, 0xDD);
        v[k + 8] = _mm512_shuffle_i32x4(f, h, 0x88);
        v[k + 12] = _mm512_shuffle_i32x4(f, h, 0xDD);
    }
}
