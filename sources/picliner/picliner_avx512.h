// picliner_avx512.h: the blend of sixteen frame pixels with sixteen opaque photo pixels at one
// alpha in AVX-512 lanes, for the built-in blend table.
#pragma once

#include "sources/picliner/picliner_composite.h"

#include <immintrin.h>

#include <cstdint>

#define PICLINER_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

// The multiply lanes of picliner_opaque8, sixteen pixels wide, the photo pixels' part worked
// out once for all the repeats: B, R and G, A in 16-bit lanes, each sum at most 254, the A
// byte raised by the coverage step (saturating) under a mask rather than blended in. G and A
// are multiplied where they stand, in the high byte: for a byte v there, the high half of
// 256 v m is floor(v m / 256), whose own high byte is floor(v m / 65536), the product of v
// alone; the low bytes left below it are dropped by adding bytewise and taking only the
// high bytes.
struct picliner_avx512_lanes {
    uint32_t row;
    __m512i mix_s, mix_d, step;

    PICLINER_AVX512 explicit picliner_avx512_lanes(uint8_t alpha)
    {
        const picliner_opaque_lanes lanes = picliner_opaque_lanes_of(alpha);
        row = lanes.row;
        mix_s = _mm512_set1_epi16(static_cast<int16_t>(_mm256_extract_epi16(lanes.mix_s, 0)));
        mix_d = _mm512_set1_epi16(static_cast<int16_t>(_mm256_extract_epi16(lanes.mix_d, 0)));
        step = _mm512_set1_epi32(_mm256_extract_epi32(lanes.step, 0));
    }

    struct photo_part {
        __m512i br, ga; // row 127: the photo pixels themselves in br
    };
    PICLINER_AVX512 photo_part of_photo(__m512i sv) const
    {
        if (row == 0 || row == 127)
            return {sv, sv};
        const __m512i low = _mm512_set1_epi16(0x00FF), high = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
        return {_mm512_mulhi_epu16(_mm512_and_si512(sv, low), mix_s), _mm512_mulhi_epu16(_mm512_and_si512(sv, high), mix_s)};
    }

    PICLINER_AVX512 __m512i blend(__m512i dv, const photo_part &s) const
    {
        constexpr __mmask64 alpha_bytes = 0x8888888888888888ull;
        __m512i colour;
        if (row == 0) {
            colour = dv; // floor(0 s / 127) + floor(127 d / 127) is d
        } else if (row == 127) {
            colour = s.br;
        } else {
            const __m512i low = _mm512_set1_epi16(0x00FF), high = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
            const __m512i br = _mm512_add_epi16(s.br, _mm512_mulhi_epu16(_mm512_and_si512(dv, low), mix_d));
            const __m512i ga = _mm512_add_epi8(s.ga, _mm512_mulhi_epu16(_mm512_and_si512(dv, high), mix_d));
            colour = _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull, br, ga);
        }
        return _mm512_mask_adds_epu8(colour, alpha_bytes, dv, step);
    }
};
