// picliner_column_chain.h: one frame column's band rows (sixteen lanes) through all of its
// column runs in turn, held split in registers from the first run to the last.
//
// Blending a packed pixel costs its split into B, R and G, A lanes and the join back at every
// run. Here the column is split once: B and R in one register, G (its A lanes unused) in
// another, 16-bit lanes, as the runs from the frame hold them (picliner_frame_runs.h), so an
// opaque run costs two multiplies and two adds on the column besides its photo pixels' own.
// Each colour byte is floor(h s / 127) + floor((127 - h) d / 127) as picliner_composite gives
// under the built-in table (the multipliers of picliner_suffix::opaque_blends, those of
// picliner_opaque_lanes_of). The A byte rises by a capped sum, min(255, A + every rise), the
// same as raising it run by run, saturating; it is summed uncapped and capped at the join.
#pragma once

#include "sources/picliner/picliner_ready_run.h"
#include "sources/picliner/picliner_repeat.h"
#include "sources/picliner/picliner_repeat_table.h"
#include "sources/picliner/picliner_suffix_lanes.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace picliner_column_chain {

struct split_column {
    __m512i br, ga, a; // a: the A byte plus the rises so far, uncapped, in 32-bit lanes
};

PICLINER_AVX512 inline split_column split(const uint32_t column[16])
{
    const __m512i d = _mm512_loadu_si512(column);
    return {_mm512_and_si512(d, _mm512_set1_epi32(0x00FF00FF)), _mm512_srli_epi16(d, 8), _mm512_srli_epi32(d, 24)};
}

PICLINER_AVX512 inline void join(const split_column &c, uint32_t column[16])
{
    const __m512i colour = _mm512_or_si512(c.br, _mm512_slli_epi16(c.ga, 8));
    const __m512i a = _mm512_min_epu32(c.a, _mm512_set1_epi32(255));
    _mm512_storeu_si512(column, _mm512_or_si512(_mm512_and_si512(colour, _mm512_set1_epi32(0x00FFFFFF)),
                                                _mm512_slli_epi32(a, 24)));
}

// The constants of count blends of opaque photo pixels at alpha.
inline picliner_blend_constants constants_of(uint8_t alpha, int32_t count)
{
    const picliner_suffix::opaque_blend &o = picliner_suffix::opaque_blends[alpha];
    return {static_cast<int32_t>(std::min<int64_t>(255, int64_t{o.rise} * count)), o.of_photo, o.of_frame, o.row};
}

// One run of count blends (constants k) over the lanes rows (the band's rows it covers),
// photo pixels sv (every one of those lanes A 255). A sum below 256 in a 16-bit lane never
// carries, so the 32-bit masked add merges the rows' pixels whole. repeated: the table of
// the count blends, if any (picliner_repeat_table.h).
PICLINER_AVX512 inline void blend_opaque(split_column &c, __m512i sv, __mmask16 rows, const picliner_blend_constants &k,
                                       int32_t count, const uint8_t *repeated = nullptr)
{
    c.a = _mm512_mask_add_epi32(c.a, rows, c.a, _mm512_set1_epi32(k.rise));
    if (k.row == 0)
        return; // the colour bytes as they are
    const __m512i sbr = _mm512_and_si512(sv, _mm512_set1_epi32(0x00FF00FF)), sga = _mm512_srli_epi16(sv, 8);
    if (k.row == 127) {
        c.br = _mm512_mask_mov_epi32(c.br, rows, sbr);
        c.ga = _mm512_mask_mov_epi32(c.ga, rows, sga);
        return;
    }
    const __m512i ms = _mm512_set1_epi16(k.of_photo), md = _mm512_set1_epi16(k.of_frame);
    const __m512i tbr = _mm512_mulhi_epu16(sbr, ms), tga = _mm512_mulhi_epu16(sga, ms);
    if (repeated != nullptr) { // all count blends looked up
        picliner_repeat_split(c.br, c.ga, tbr, tga, rows, repeated);
        return;
    }
    for (int32_t n = 0; n < count; ++n) {
        const __m512i br = _mm512_mask_add_epi32(c.br, rows, tbr, _mm512_mulhi_epu16(c.br, md));
        const __m512i ga = _mm512_mask_add_epi32(c.ga, rows, tga, _mm512_mulhi_epu16(c.ga, md));
        // A blend that leaves the column as it is would leave it so again.
        const bool still = count > 1 && _mm512_cmpneq_epi32_mask(br, c.br) == 0 && _mm512_cmpneq_epi32_mask(ga, c.ga) == 0;
        c.br = br, c.ga = ga;
        if (still)
            return;
    }
}

// The run whose photo pixels sv over rows (band row 0 at lane 0) start at s (the photo pixel
// of band row first, pw a photo row below the other): opaque ones in the lanes (constants k,
// constants_of(alpha, count); repeated, the table of its blends, if any), any other by the
// blend table on the joined column.
PICLINER_AVX512 inline void blend_run(split_column &c, uint32_t column[16], __m512i sv, __mmask16 rows, int32_t first,
                                    int32_t n, const uint32_t *s, int32_t pw, uint8_t alpha, int32_t count,
                                    const picliner_blend_constants &k, const uint8_t *repeated = nullptr)
{
    if (_mm512_mask_cmplt_epu32_mask(rows, sv, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u))) == 0) {
        blend_opaque(c, sv, rows, k, count, repeated);
        return;
    }
    join(c, column);
    picliner_composite_repeat_column(column + first, 1, s, pw, n, alpha, count, count > 1, picliner_lanes::sse2);
    c = split(column);
}

} // namespace picliner_column_chain
