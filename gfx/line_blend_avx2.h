// line_blend_avx2.h: the antialiased lines' pair blend on eight pixels at once (AVX2), shared
// by the line walks and the turned bands.
#pragma once

#include <immintrin.h>

// The 16-bit lanes of the pair blend's mix: colour x (0xFFFF - keep) + pixel x keep, each >> 16.
__attribute__((target("avx2"))) inline __m256i line_mix_avx2(__m256i px16, __m256i keep, __m256i colour16)
{
    const __m256i colour_weight = _mm256_xor_si256(keep, _mm256_set1_epi16(-1));
    return _mm256_add_epi16(_mm256_mulhi_epu16(colour16, colour_weight), _mm256_mulhi_epu16(px16, keep));
}

// The pair blend on eight pixels (B, G, R, A bytes) with their eight keep weights (32-bit lanes
// in the pixels' order) and the colour's 16-bit lanes (B, G, R, 0, twice per 128 bits); A kept.
__attribute__((target("avx2"))) inline __m256i line_blend_avx2(__m256i px, __m256i keeps, __m256i colour16)
{
    const __m256i zero = _mm256_setzero_si256();
    // Each keep weight spread over its pixel's four 16-bit lanes: pixels 0, 1 (4, 5) then 2, 3 (6, 7).
    const __m256i spread_low = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                                4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i spread_high = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                                                 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i low =
        line_mix_avx2(_mm256_unpacklo_epi8(px, zero), _mm256_shuffle_epi8(keeps, spread_low), colour16);
    const __m256i high =
        line_mix_avx2(_mm256_unpackhi_epi8(px, zero), _mm256_shuffle_epi8(keeps, spread_high), colour16);
    const __m256i rgb_bytes = _mm256_set1_epi32(0x00FFFFFF);
    return _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(low, high), rgb_bytes), _mm256_andnot_si256(rgb_bytes, px));
}
