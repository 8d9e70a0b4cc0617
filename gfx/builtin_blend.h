// builtin_blend.h: the built-in blend table's formula, in one place, scalar and in lanes.
//
// Row h (0..127) of the built-in coltab holds floor(h v / 127) for every byte v, so a blend of
// a source byte s over a frame byte d at row h gives
//
//     floor(h s / 127) + floor((127 - h) d / 127)
//
// which is at most 254: it never carries into the next byte. Code that draws long lists of
// constant-alpha blends works the formula out itself, scalar or in vector lanes, wherever the
// table is the built-in one (alpha_table_check); elsewhere it reads coltab.
//
// In lanes the division is a multiply: for a row h of 1..126 and every byte v, floor(h v / 127)
// is the high half of v m with m = ceil(h 65536 / 127) (builtin_blend_multiplier). m over-counts
// h / 127 by less than 1 / 65536, so v m / 65536 lies less than 255 / 65536 above h v / 127, too
// little to reach the next whole number. Rows 0 and 127 take no multiply: row 0 adds nothing and
// row 127 keeps the byte (m would be 65536, past 16 bits).
//
// Lane bodies are named for the width they use, as everywhere in the project: _sse2 (or no
// suffix) for 128 bits, _avx2 for 256 bits, _avx512 for 512 bits.
#pragma once

#include <immintrin.h>

#include <cstdint>

// floor(h v / 127): row h of the built-in table at byte v.
constexpr uint32_t builtin_blend_term(uint32_t h, uint32_t v)
{
    return h * v / 127;
}

// One colour byte: s blended over d at row h.
constexpr uint32_t builtin_blend_byte(uint32_t h, uint32_t s, uint32_t d)
{
    return h * s / 127 + (127 - h) * d / 127;
}

// The three colour bytes of s blended over d at row h; d's top byte (A) is kept.
constexpr uint32_t builtin_blend_pixel(uint32_t h, uint32_t s, uint32_t d)
{
    return (d & 0xFF000000u) | builtin_blend_byte(h, s >> 16 & 255, d >> 16 & 255) << 16 |
           builtin_blend_byte(h, s >> 8 & 255, d >> 8 & 255) << 8 | builtin_blend_byte(h, s & 255, d & 255);
}

// m = ceil(h 65536 / 127) for a row h of 1..126; 0 for rows 0 and 127, which take no multiply.
constexpr uint16_t builtin_blend_multiplier(uint32_t h)
{
    return h == 0 || h >= 127 ? uint16_t{0} : static_cast<uint16_t>((h * 65536 + 126) / 127);
}

// floor(v / 127) for v = 0 .. 127 x 255 (the products of the table's rows with bytes): the high
// half of v x 33027, shifted by 6, is exact over that range. In 16-bit lanes of 128 bits (SSE2,
// the baseline, with no suffix).
inline __m128i builtin_blend_div127(__m128i v)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<int16_t>(33027))), 6);
}

// The same in 256-bit (AVX2) and 512-bit (AVX-512 BW) lanes.
__attribute__((target("avx2"))) inline __m256i builtin_blend_div127_avx2(__m256i v)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<int16_t>(33027))), 6);
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i builtin_blend_div127_avx512(__m512i v)
{
    return _mm512_srli_epi16(_mm512_mulhi_epu16(v, _mm512_set1_epi16(static_cast<int16_t>(33027))), 6);
}

// The blend in 16-bit lanes holding bytes: floor(h s / 127) + floor((127 - h) d / 127) for the
// multipliers ms = builtin_blend_multiplier(h) and md = builtin_blend_multiplier(127 - h)
// (rows 1..126). One body a width: 128 bits (SSE2), 256 (AVX2), 512 (AVX-512 BW).
inline __m128i builtin_blend_lanes_sse2(__m128i s, __m128i d, __m128i ms, __m128i md)
{
    return _mm_add_epi16(_mm_mulhi_epu16(s, ms), _mm_mulhi_epu16(d, md));
}

__attribute__((target("avx2"))) inline __m256i builtin_blend_lanes_avx2(__m256i s, __m256i d, __m256i ms, __m256i md)
{
    return _mm256_add_epi16(_mm256_mulhi_epu16(s, ms), _mm256_mulhi_epu16(d, md));
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i builtin_blend_lanes_avx512(__m512i s, __m512i d, __m512i ms,
                                                                                 __m512i md)
{
    return _mm512_add_epi16(_mm512_mulhi_epu16(s, ms), _mm512_mulhi_epu16(d, md));
}
