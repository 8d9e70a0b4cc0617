// picliner_settle_runs.h: the two runs of sixteen pixels through a line's last blends, from 0
// and from 255 in every colour byte, in three registers: B and R of the run from 0, B and R
// of the run from 255, and the G bytes of both, the run from 0's in the low lane of each
// pixel and the run from 255's in the high one (16-bit lanes).
//
// Both runs blend with the same photo pixels at the same table rows, so their G bytes take
// one multiply and one add a blend side by side where picliner_suffix::two_runs, which
// carries each run's A lanes along unread, takes two of each. The blend is that of
// picliner_suffix::blend, lane for lane, so the runs end byte for byte as there.
#pragma once

#include "sources/picliner/picliner_suffix_lanes.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <cstdint>

namespace picliner_suffix {

struct settle_runs {
    __m512i lo_br, hi_br, g;
};

// The runs' starts: every colour byte 0 in one, 255 in the other.
PICLINER_AVX512 inline settle_runs settle_start()
{
    return {_mm512_setzero_si512(), _mm512_set1_epi32(0x00FF00FF), _mm512_set1_epi32(0x00FF0000)};
}

PICLINER_AVX512 inline bool same(const settle_runs &a, const settle_runs &b)
{
    return _mm512_cmpneq_epi16_mask(a.lo_br, b.lo_br) == 0 && _mm512_cmpneq_epi16_mask(a.hi_br, b.hi_br) == 0 &&
           _mm512_cmpneq_epi16_mask(a.g, b.g) == 0;
}

// One blend, count times, of the photo pixels sv[j] into both runs of each of n blocks, side
// by side: each block's chain of multiplies waits on its last blend, so the blocks keep the
// multipliers busy between them. A repeat that leaves every run as it was would leave them
// so again, so the rest is skipped. terms: sv[j] holds the photo's terms of an opaque blend
// of a table row of 1 .. 126 (picliner_strip_terms.h) rather than the photo pixels.
template <int n, bool terms = false>
PICLINER_AVX512 inline void settle_blend(settle_runs (&r)[n], const __m512i (&sv)[n], bool opaque, uint8_t alpha,
                                       int32_t count)
{
    __m512i sbr[n], sg[n], tbr[n], tg[n];
    for (int j = 0; j < n; ++j) {
        sbr[j] = _mm512_and_si512(sv[j], _mm512_set1_epi32(0x00FF00FF));
        // Each pixel's G byte (byte 4 i + 1 of a 128-bit lane) into both its lanes.
        sg[j] = _mm512_shuffle_epi8(
            sv[j], _mm512_broadcast_i32x4(_mm_setr_epi32(static_cast<int32_t>(0x80018001u), static_cast<int32_t>(0x80058005u),
                                                         static_cast<int32_t>(0x80098009u), static_cast<int32_t>(0x800D800Du))));
    }
    if (opaque) {
        const opaque_blend &o = opaque_blends[alpha];
        if (o.row == 0)
            return; // the colour bytes as they are
        if (o.row == 127) {
            for (int j = 0; j < n; ++j)
                r[j] = {sbr[j], sbr[j], sg[j]};
            return;
        }
        const __m512i ms = _mm512_set1_epi16(o.of_photo), md = _mm512_set1_epi16(o.of_frame);
        for (int j = 0; j < n; ++j) {
            if constexpr (terms)
                tbr[j] = sbr[j], tg[j] = sg[j];
            else
                tbr[j] = _mm512_mulhi_epu16(sbr[j], ms), tg[j] = _mm512_mulhi_epu16(sg[j], ms);
        }
        for (int32_t c = 0; c < count; ++c) {
            bool still = count > 1;
            for (int j = 0; j < n; ++j) {
                const settle_runs next{_mm512_add_epi16(tbr[j], _mm512_mulhi_epu16(r[j].lo_br, md)),
                                       _mm512_add_epi16(tbr[j], _mm512_mulhi_epu16(r[j].hi_br, md)),
                                       _mm512_add_epi16(tg[j], _mm512_mulhi_epu16(r[j].g, md))};
                still = still && same(next, r[j]);
                r[j] = next;
            }
            if (still)
                return;
        }
        return;
    }
    // Each pixel's own row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its lanes.
    __m512i hd[n];
    for (int j = 0; j < n; ++j) {
        const __m512i a = _mm512_srli_epi32(sv[j], 24);
        const __m512i a2 = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
        const __m512i h = alpha == 255 ? _mm512_srli_epi16(a2, 1)
                                         : _mm512_srli_epi16(_mm512_mullo_epi16(a2, _mm512_set1_epi16(alpha)), 9);
        hd[j] = _mm512_sub_epi16(_mm512_set1_epi16(127), h);
        tbr[j] = div127(_mm512_mullo_epi16(sbr[j], h)), tg[j] = div127(_mm512_mullo_epi16(sg[j], h));
    }
    for (int32_t c = 0; c < count; ++c) {
        bool still = count > 1;
        for (int j = 0; j < n; ++j) {
            const settle_runs next{_mm512_add_epi16(tbr[j], div127(_mm512_mullo_epi16(r[j].lo_br, hd[j]))),
                                   _mm512_add_epi16(tbr[j], div127(_mm512_mullo_epi16(r[j].hi_br, hd[j]))),
                                   _mm512_add_epi16(tg[j], div127(_mm512_mullo_epi16(r[j].g, hd[j])))};
            still = still && same(next, r[j]);
            r[j] = next;
        }
        if (still)
            return;
    }
}

// Both runs end equal in every colour byte.
PICLINER_AVX512 inline bool settle_agree(const settle_runs &r)
{
    return _mm512_cmpneq_epi16_mask(r.lo_br, r.hi_br) == 0 && _mm512_cmpneq_epi32_mask(r.g, _mm512_ror_epi32(r.g, 16)) == 0;
}

// The colour bytes of the run from 0, A 0.
PICLINER_AVX512 inline __m512i settle_colour(const settle_runs &r)
{
    return _mm512_or_si512(r.lo_br, _mm512_slli_epi32(_mm512_and_si512(r.g, _mm512_set1_epi32(0xFF)), 8));
}

} // namespace picliner_suffix
