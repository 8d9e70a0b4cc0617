// Row blends walked in blocks: the AVX-512 body, sixteen pixels a block (see blends8, whose
// steps this follows with mask registers).
#include "gfx/alpha_row_blocks_wide.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>

namespace alpha_row_detail {

#define WIDE512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,bmi,bmi2")))

namespace {

WIDE512 inline __m512i div127(__m512i v)
{
    return _mm512_srli_epi16(_mm512_mulhi_epu16(v, _mm512_set1_epi16(static_cast<int16_t>(33027))), 6);
}

// Lanes lo .. hi - 1 of a block of 16 (bzhi reads only the low byte of its count, so the
// counts are held to 0 .. 16 first).
WIDE512 inline uint32_t lanes_between(int32_t lo, int32_t hi)
{
    return _bzhi_u32(0xFFFFu, static_cast<uint32_t>(std::clamp(hi, 0, 16))) &
           ~_bzhi_u32(0xFFFFu, static_cast<uint32_t>(std::clamp(lo, 0, 16)));
}

} // namespace

WIDE512 void blends16(uint32_t *row, int32_t width, int32_t shift, std::span<const alpha_row_blend> blends)
{
    constexpr int32_t lanes = 16;
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i c127 = _mm512_set1_epi16(127);
    const size_t n = blends.size();
    size_t first = 0;
    int32_t bx = n ? blends[0].lo / lanes * lanes : 0;
    for (;;) {
        while (first < n && blends[first].hi <= bx)
            ++first;
        if (first == n)
            break;
        if (blends[first].lo >= bx + lanes)
            bx = blends[first].lo / lanes * lanes;
        const auto in_row = static_cast<__mmask16>(lanes_between(0, width - bx));
        const __m512i d = _mm512_maskz_loadu_epi32(in_row, row + bx);
        // B, R and G, A in 16-bit lanes. The blends work out the A lanes too (always 0 .. 255)
        // but the frame's A bytes are put back when the block is written.
        __m512i dbr = _mm512_and_si512(d, low_bytes), dga = _mm512_srli_epi16(d, 8);
        for (size_t k = first; k < n && blends[k].lo < bx + lanes; ++k) {
            const alpha_row_blend &b = blends[k];
            const uint32_t inside = lanes_between(b.lo - bx, b.hi - bx);
            if (!inside)
                continue;
            const auto m = static_cast<__mmask16>(inside);
            const auto m16 = static_cast<__mmask32>(_pdep_u32(inside, 0x55555555u) * 3); // both lanes of a pixel
            const __m512i s = _mm512_maskz_loadu_epi32(m, source_at(b.source, bx, shift));
            const __m512i sbr = _mm512_and_si512(s, low_bytes), sga = _mm512_srli_epi16(s, 8);
            if (!b.own || _mm512_mask_cmplt_epu32_mask(m, s, opaque) == 0) {
                // One row of the table for every lane: the constant alpha's, or the own alpha's
                // for opaque pixels.
                if (b.row == 0)
                    continue; // the frame as it is
                if (b.row == 127) {
                    dbr = _mm512_mask_mov_epi16(dbr, m16, sbr);
                    dga = _mm512_mask_mov_epi16(dga, m16, sga);
                    continue;
                }
                const __m512i ms = _mm512_set1_epi16(b.of_source), md = _mm512_set1_epi16(b.of_frame);
                dbr = _mm512_mask_add_epi16(dbr, m16, _mm512_mulhi_epu16(sbr, ms), _mm512_mulhi_epu16(dbr, md));
                dga = _mm512_mask_add_epi16(dga, m16, _mm512_mulhi_epu16(sga, ms), _mm512_mulhi_epu16(dga, md));
                continue;
            }
            // Each pixel's row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its lanes.
            const __m512i a = _mm512_srli_epi32(s, 24);
            const __m512i a2 = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
            const __m512i h = b.alpha == 255 ? _mm512_srli_epi16(a2, 1)
                                             : _mm512_srli_epi16(_mm512_mullo_epi16(a2, _mm512_set1_epi16(b.alpha)), 9);
            const __m512i hd = _mm512_sub_epi16(c127, h);
            dbr = _mm512_mask_add_epi16(dbr, m16, div127(_mm512_mullo_epi16(sbr, h)), div127(_mm512_mullo_epi16(dbr, hd)));
            dga = _mm512_mask_add_epi16(dga, m16, div127(_mm512_mullo_epi16(sga, h)), div127(_mm512_mullo_epi16(dga, hd)));
        }
        const __m512i out = _mm512_or_si512(dbr, _mm512_slli_epi16(dga, 8));
        _mm512_mask_storeu_epi32(row + bx, in_row, _mm512_mask_mov_epi8(out, 0x8888888888888888ull, d));
        bx += lanes;
    }
}

#undef WIDE512

} // namespace alpha_row_detail
