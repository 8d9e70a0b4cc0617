// picslicer_lanes.h: the blend through the photo's own alpha under the built-in blend table,
// in the AVX-512 lanes of picslicer's bodies: d's colour bytes become
// floor(h s / 127) + floor((127 - h) d / 127) (gfx/builtin_blend.h) for the row
// h = (A x factor) >> 9 of the photo pixel s of alpha A, d's A byte stays. Pixels are taken in
// 16-bit lanes, B, G, R, A each.
#pragma once

#include "gfx/builtin_blend.h"

#include <immintrin.h>

#include <cstdint>

#define PICSLICER_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace picslicer_lanes {

// The factor of an alpha byte a: the blend row of a pixel of alpha A is (A x a) >> 9, with a
// of 255 taken as 256 (A >> 1).
inline uint32_t factor_of(uint8_t alpha)
{
    return alpha == 255 ? 256u : alpha;
}

// The row of an opaque pixel (A 255) at the factor f.
inline uint32_t opaque_row(uint32_t factor)
{
    return (255u * factor) >> 9;
}

// The colour lanes of 8 pixels (A lanes left out).
constexpr uint32_t colour_lanes = 0x77777777u;

// floor(v / 127) in 16-bit lanes for v = 0 .. 127 x 255.
PICSLICER_AVX512 inline __m512i div127(__m512i v)
{
    return _mm512_srli_epi16(_mm512_mulhi_epu16(v, _mm512_set1_epi16(static_cast<int16_t>(33027))), 6);
}

// d mixed with s in the lanes of mask, whatever the sources' alphas: each pixel's row from
// its A and the factor in its lanes of factors.
PICSLICER_AVX512 inline __m512i mix_any(__m512i d, __m512i s, __m512i factors, __mmask32 mask)
{
    // Each pixel's A (its lane 3) in all four of its lanes.
    const __m512i spread = _mm512_set4_epi32(0x0F0E0F0E, 0x0F0E0F0E, 0x07060706, 0x07060706);
    const __m512i h = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_shuffle_epi8(s, spread), factors), 9);
    const __m512i mixed = _mm512_add_epi16(div127(_mm512_mullo_epi16(s, h)),
                                           div127(_mm512_mullo_epi16(d, _mm512_sub_epi16(_mm512_set1_epi16(127), h))));
    return _mm512_mask_mov_epi16(d, mask, mixed);
}

// d mixed with opaque pixels s in the lanes of mask, whose rows h (1 .. 126) are fixed: the
// multipliers of h and 127 - h in each lane (builtin_blend_multiplier).
PICSLICER_AVX512 inline __m512i mix_opaque(__m512i d, __m512i s, __m512i source_weight, __m512i frame_weight,
                                           __mmask32 mask)
{
    return _mm512_mask_mov_epi16(d, mask, builtin_blend_lanes_avx512(s, d, source_weight, frame_weight));
}

} // namespace picslicer_lanes
