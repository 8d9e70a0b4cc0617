// picliner_suffix_lanes.h: two runs of sixteen pixels through a line's last blends, from 0
// and from 255 in every colour byte, for the rows and columns worked out from their last
// lines (the built-in blend table; see picliner_strip_suffix.h for why the runs tell).
//
// The runs hold B and R in one register and G and A in another, 16-bit lanes; the A lanes are
// carried along but never read: the A byte is the capped sum of the rises.
#pragma once

#include "gfx/builtin_blend.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace picliner_suffix {

// What a blend of opaque photo pixels at one alpha does: the table row (255 x alpha) >> 9,
// the multipliers of the photo's and the frame's term (picliner_opaque_lanes_of), the A rise
// (255 x alpha) >> 8, and log2 of the share of the runs' difference a blend leaves.
struct opaque_blend {
    uint8_t row, rise;
    int16_t of_photo, of_frame;
    float shrink;
};

inline std::array<opaque_blend, 256> make_opaque_blends()
{
    std::array<opaque_blend, 256> out{};
    const auto multiplier = [](uint32_t h) { return static_cast<int16_t>(builtin_blend_multiplier(h)); };
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        const uint32_t row = (255 * alpha) >> 9;
        out[alpha] = {static_cast<uint8_t>(row), static_cast<uint8_t>((255 * alpha) >> 8), multiplier(row),
                      multiplier(127 - row),
                      row == 127 ? -1000.0f : static_cast<float>(std::log2((127.0 - row) / 127.0))};
    }
    return out;
}

inline const std::array<opaque_blend, 256> opaque_blends = make_opaque_blends();

// The two runs of sixteen pixels: B, R and G, A in 16-bit lanes.
struct two_runs {
    __m512i lo_br, lo_ga, hi_br, hi_ga;
};

PICLINER_AVX512 inline __m512i div127(__m512i v)
{
    // floor(v / 127) for v up to 127 x 255.
    return _mm512_srli_epi16(_mm512_mulhi_epu16(v, _mm512_set1_epi16(static_cast<int16_t>(33027))), 6);
}

// A table of what each colour value becomes: t[v] for each 16-bit lane v of idx (0 .. 255), the table in eight registers of 32 entries.
PICLINER_AVX512 inline __m512i look_up(const __m512i (&t)[8], __m512i idx)
{
    const __m512i r0 = _mm512_permutex2var_epi16(t[0], idx, t[1]), r1 = _mm512_permutex2var_epi16(t[2], idx, t[3]);
    const __m512i r2 = _mm512_permutex2var_epi16(t[4], idx, t[5]), r3 = _mm512_permutex2var_epi16(t[6], idx, t[7]);
    const __mmask32 bit6 = _mm512_test_epi16_mask(idx, _mm512_set1_epi16(64));
    const __mmask32 bit7 = _mm512_test_epi16_mask(idx, _mm512_set1_epi16(128));
    return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, r0, r1), _mm512_mask_blend_epi16(bit6, r2, r3));
}

// One blend, count times, into the low run and (both) the high run.
template <bool both>
PICLINER_AVX512 inline void blend(two_runs &r, __m512i sv, bool opaque, uint8_t alpha, int32_t count)
{
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i sbr = _mm512_and_si512(sv, low_bytes), sga = _mm512_srli_epi16(sv, 8);
    if (opaque) {
        const opaque_blend &o = opaque_blends[alpha];
        if (o.row == 0)
            return; // the colour bytes as they are
        if (o.row == 127) {
            r.lo_br = r.hi_br = sbr;
            r.lo_ga = r.hi_ga = sga;
            return;
        }
        const __m512i ms = _mm512_set1_epi16(o.of_photo), md = _mm512_set1_epi16(o.of_frame);
        const __m512i tbr = _mm512_mulhi_epu16(sbr, ms), tga = _mm512_mulhi_epu16(sga, ms);
        for (int32_t c = 0; c < count; ++c) {
            const __m512i br = _mm512_add_epi16(tbr, _mm512_mulhi_epu16(r.lo_br, md));
            const __m512i ga = _mm512_add_epi16(tga, _mm512_mulhi_epu16(r.lo_ga, md));
            if constexpr (both) {
                const __m512i hbr = _mm512_add_epi16(tbr, _mm512_mulhi_epu16(r.hi_br, md));
                const __m512i hga = _mm512_add_epi16(tga, _mm512_mulhi_epu16(r.hi_ga, md));
                // A blend that leaves both runs as they are would leave them so again.
                const bool still = count > 1 && _mm512_cmpneq_epi16_mask(br, r.lo_br) == 0 &&
                                   _mm512_cmpneq_epi16_mask(ga, r.lo_ga) == 0 &&
                                   _mm512_cmpneq_epi16_mask(hbr, r.hi_br) == 0 &&
                                   _mm512_cmpneq_epi16_mask(hga, r.hi_ga) == 0;
                r.hi_br = hbr, r.hi_ga = hga;
                r.lo_br = br, r.lo_ga = ga;
                if (still)
                    return;
            } else {
                const bool still = count > 1 && _mm512_cmpneq_epi16_mask(br, r.lo_br) == 0 &&
                                   _mm512_cmpneq_epi16_mask(ga, r.lo_ga) == 0;
                r.lo_br = br, r.lo_ga = ga;
                if (still)
                    return;
            }
        }
        return;
    }
    // Each pixel's own row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its lanes.
    const __m512i a = _mm512_srli_epi32(sv, 24);
    const __m512i a2 = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
    const __m512i h = alpha == 255 ? _mm512_srli_epi16(a2, 1)
                                     : _mm512_srli_epi16(_mm512_mullo_epi16(a2, _mm512_set1_epi16(alpha)), 9);
    const __m512i hd = _mm512_sub_epi16(_mm512_set1_epi16(127), h);
    const __m512i tbr = div127(_mm512_mullo_epi16(sbr, h)), tga = div127(_mm512_mullo_epi16(sga, h));
    for (int32_t c = 0; c < count; ++c) {
        const __m512i br = _mm512_add_epi16(tbr, div127(_mm512_mullo_epi16(r.lo_br, hd)));
        const __m512i ga = _mm512_add_epi16(tga, div127(_mm512_mullo_epi16(r.lo_ga, hd)));
        bool still = count > 1 && _mm512_cmpneq_epi16_mask(br, r.lo_br) == 0 && _mm512_cmpneq_epi16_mask(ga, r.lo_ga) == 0;
        r.lo_br = br, r.lo_ga = ga;
        if constexpr (both) {
            const __m512i hbr = _mm512_add_epi16(tbr, div127(_mm512_mullo_epi16(r.hi_br, hd)));
            const __m512i hga = _mm512_add_epi16(tga, div127(_mm512_mullo_epi16(r.hi_ga, hd)));
            still = still && _mm512_cmpneq_epi16_mask(hbr, r.hi_br) == 0 && _mm512_cmpneq_epi16_mask(hga, r.hi_ga) == 0;
            r.hi_br = hbr, r.hi_ga = hga;
        }
        if (still)
            return;
    }
}

// Both runs end equal in every colour byte (the A lanes are not compared).
PICLINER_AVX512 inline bool runs_agree(const two_runs &r)
{
    return (_mm512_cmpneq_epi16_mask(r.lo_br, r.hi_br) | (_mm512_cmpneq_epi16_mask(r.lo_ga, r.hi_ga) & 0x55555555u)) ==
           0;
}

} // namespace picliner_suffix
