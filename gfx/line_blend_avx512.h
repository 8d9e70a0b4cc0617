// line_blend_avx512.h: the antialiased lines' pair blend on sixteen pixels at once (AVX-512),
// shared by the row walks and the turned bands; internal to gfx/. Its users take <immintrin.h>
// first with GCC 12's warnings of the undefined vectors inside the AVX-512 intrinsics off.
#pragma once

#include <immintrin.h>

// line_blend_avx2 on sixteen pixels (keeps: 32-bit lanes in the pixels' order; colour16: the
// colour's B, G, R, 0 in 16-bit lanes, four times).
__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) inline __m512i line_blend_avx512(__m512i px, __m512i keeps,
                                                                                           __m512i colour16)
{
    const __m512i zero = _mm512_setzero_si512(), ones = _mm512_set1_epi16(-1);
    const __m512i spread_low = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    const __m512i spread_high =
        _mm512_broadcast_i32x4(_mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    const __m512i keep_low = _mm512_shuffle_epi8(keeps, spread_low), keep_high = _mm512_shuffle_epi8(keeps, spread_high);
    const __m512i low = _mm512_add_epi16(_mm512_mulhi_epu16(colour16, _mm512_xor_si512(keep_low, ones)),
                                         _mm512_mulhi_epu16(_mm512_unpacklo_epi8(px, zero), keep_low));
    const __m512i high = _mm512_add_epi16(_mm512_mulhi_epu16(colour16, _mm512_xor_si512(keep_high, ones)),
                                          _mm512_mulhi_epu16(_mm512_unpackhi_epi8(px, zero), keep_high));
    return _mm512_mask_mov_epi8(px, 0x7777777777777777ull, _mm512_packus_epi16(low, high));
}
