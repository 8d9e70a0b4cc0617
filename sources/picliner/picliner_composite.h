// picliner_composite.h: img_composite's blend of a photo through its own alpha, without a
// tint, for the pixels and rows that picliner's line sets draw themselves.
//
// Each colour byte becomes coltab[h][s] + coltab[127 - h][d] (in eight bits) with the photo
// pixel's row h = A >> 1 at alpha 255 and (A x alpha) >> 9 below; the frame's A byte rises by
// (A x alpha) >> 8, at most to 255.
#pragma once

#include "gfx/builtin_blend.h"
#include "gfx/tables.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

inline uint32_t picliner_composite(uint32_t d, uint32_t s, uint32_t alpha)
{
    const uint32_t sa = s >> 24;
    const uint32_t h = alpha == 255 ? sa >> 1 : (sa * alpha) >> 9;
    const uint8_t *ts = coltab[h];
    const uint8_t *td = coltab[127 - h];
    const uint32_t b = (ts[s & 255] + td[d & 255]) & 255;
    const uint32_t g = (ts[(s >> 8) & 255] + td[(d >> 8) & 255]) & 255;
    const uint32_t r = (ts[(s >> 16) & 255] + td[(d >> 16) & 255]) & 255;
    const uint32_t a = std::min<uint32_t>(255, (d >> 24) + ((sa * alpha) >> 8));
    return a << 24 | r << 16 | g << 8 | b;
}

// The vector blend of eight opaque photo pixels (A 255) at one alpha, for the built-in table:
// they share the row (255 x alpha) >> 9 (127 at alpha 255, as A >> 1) and the coverage step
// (255 x alpha) >> 8.
struct picliner_opaque_lanes {
    uint32_t row;
    __m256i mix_s, mix_d, step;
};

// The built-in formula's multipliers (gfx/builtin_blend.h) for the row's photo and frame terms.
__attribute__((target("avx2"))) inline picliner_opaque_lanes picliner_opaque_lanes_of(uint8_t alpha)
{
    const uint32_t row = (255u * alpha) >> 9;
    const auto multiplier = [](uint32_t h) { return static_cast<int16_t>(builtin_blend_multiplier(h)); };
    return {row, _mm256_set1_epi16(multiplier(row)), _mm256_set1_epi16(multiplier(127 - row)),
            _mm256_set1_epi32(static_cast<int32_t>(((255u * alpha) >> 8) << 24))};
}

__attribute__((target("avx2"))) inline bool picliner_all_opaque8(__m256i sv)
{
    const __m256i or_colour = _mm256_or_si256(sv, _mm256_set1_epi32(0x00FFFFFF));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(or_colour, _mm256_set1_epi32(-1))) == -1;
}

// Eight frame pixels dv blended with eight opaque photo pixels sv.
__attribute__((target("avx2"))) inline __m256i picliner_opaque8(const picliner_opaque_lanes &l, __m256i dv, __m256i sv)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), bytes = _mm256_set1_epi16(0xFF);
    __m256i out;
    if (l.row == 0) {
        out = dv; // floor(0 s / 127) + floor(127 d / 127) is d
    } else if (l.row == 127) {
        out = _mm256_blendv_epi8(dv, sv, colour);
    } else {
        // B, R and G, A in 16-bit lanes: each sum at most 254; d's A kept.
        const __m256i br =
            builtin_blend_lanes_avx2(_mm256_and_si256(sv, bytes), _mm256_and_si256(dv, bytes), l.mix_s, l.mix_d);
        const __m256i ga =
            builtin_blend_lanes_avx2(_mm256_srli_epi16(sv, 8), _mm256_srli_epi16(dv, 8), l.mix_s, l.mix_d);
        out = _mm256_blendv_epi8(dv, _mm256_or_si256(br, _mm256_slli_epi16(ga, 8)), colour);
    }
    return _mm256_adds_epu8(out, l.step);
}
