// Row blends walked in blocks: the AVX2 body, eight pixels a block.
#include "gfx/alpha_row_blocks.h"

#include "gfx/alpha_row_bodies.h"

#include "gfx/builtin_blend.h"

#include <immintrin.h>

#include <algorithm>

namespace alpha_row_detail {

#define AVX2_BODY __attribute__((target("avx2")))

namespace {

// All ones in the lanes lo .. hi - 1 of a block of 8 (iota: 0 .. 7).
AVX2_BODY inline __m256i lanes_between8(__m256i iota, int32_t lo, int32_t hi)
{
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(lo), iota),
                               _mm256_cmpgt_epi32(_mm256_set1_epi32(hi), iota));
}

} // namespace

// The block is held as B, R and as G, A in 16-bit lanes (dbr, dga), the form the blends work in,
// and joined once when it is written. The blends work out the A lanes too (always 0 .. 255),
// but the frame's A bytes are put back when the block is written.
AVX2_BODY void blends_avx2(uint32_t *row, int32_t width, int32_t shift, std::span<const alpha_row_blend> blends)
{
    constexpr int32_t lanes = 8;
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low_bytes = _mm256_set1_epi32(0x00FF00FF), colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i c127 = _mm256_set1_epi16(127);
    const size_t n = blends.size();
    size_t first = 0;
    int32_t bx = n ? blends[0].lo / lanes * lanes : 0;
    for (;;) {
        // Blends that end before this block are done for good, since blocks only move right.
        while (first < n && blends[first].hi <= bx)
            ++first;
        if (first == n)
            break;
        if (blends[first].lo >= bx + lanes) // no blend before the next one's block
            bx = blends[first].lo / lanes * lanes;
        const __m256i in_row = _mm256_cmpgt_epi32(_mm256_set1_epi32(width - bx), iota);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + bx), in_row);
        __m256i dbr = _mm256_and_si256(d, low_bytes), dga = _mm256_srli_epi16(d, 8);
        for (size_t k = first; k < n && blends[k].lo < bx + lanes; ++k) {
            const alpha_row_blend &b = blends[k];
            const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(b.lo - bx), iota),
                                                       _mm256_cmpgt_epi32(_mm256_set1_epi32(b.hi - bx), iota));
            if (_mm256_testz_si256(inside, inside))
                continue;
            const __m256i s =
                _mm256_maskload_epi32(reinterpret_cast<const int *>(source_at(b.source, bx, shift)), inside);
            const __m256i sbr = _mm256_and_si256(s, low_bytes), sga = _mm256_srli_epi16(s, 8);
            __m256i nbr, nga;
            const __m256i clear = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_or_si256(s, colour), all), inside);
            if (!b.own || _mm256_testz_si256(clear, clear)) {
                // One row of the table for every lane: the constant alpha's, or the own alpha's
                // for opaque pixels.
                if (b.row == 0)
                    continue; // the frame as it is
                if (b.row == 127) {
                    nbr = sbr;
                    nga = sga;
                } else {
                    const __m256i ms = _mm256_set1_epi16(b.of_source), md = _mm256_set1_epi16(b.of_frame);
                    nbr = _mm256_add_epi16(_mm256_mulhi_epu16(sbr, ms), _mm256_mulhi_epu16(dbr, md));
                    nga = _mm256_add_epi16(_mm256_mulhi_epu16(sga, ms), _mm256_mulhi_epu16(dga, md));
                }
            } else {
                // Each pixel's row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its lanes.
                const __m256i a = _mm256_srli_epi32(s, 24);
                const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
                const __m256i h = b.alpha == 255 ? _mm256_srli_epi16(a2, 1)
                                                 : _mm256_srli_epi16(_mm256_mullo_epi16(a2, _mm256_set1_epi16(b.alpha)), 9);
                const __m256i hd = _mm256_sub_epi16(c127, h);
                nbr = _mm256_add_epi16(builtin_blend_div127_avx2(_mm256_mullo_epi16(sbr, h)), builtin_blend_div127_avx2(_mm256_mullo_epi16(dbr, hd)));
                nga = _mm256_add_epi16(builtin_blend_div127_avx2(_mm256_mullo_epi16(sga, h)), builtin_blend_div127_avx2(_mm256_mullo_epi16(dga, hd)));
            }
            dbr = _mm256_blendv_epi8(dbr, nbr, inside);
            dga = _mm256_blendv_epi8(dga, nga, inside);
        }
        const __m256i out = _mm256_or_si256(dbr, _mm256_slli_epi16(dga, 8));
        _mm256_maskstore_epi32(reinterpret_cast<int *>(row + bx), in_row, _mm256_blendv_epi8(d, out, colour));
        bx += lanes;
    }
}

// The repeats of a block of 8: each layer's source term worked out once, then per repeat
// floor(w d / 127) by a multiply and the division of builtin_blend_div127 (at h 0, w 127 gives d back).
AVX2_BODY void repeats_avx2(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *counts,
                   std::span<const alpha_row_layer> layers)
{
    constexpr int32_t lanes = 8;
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low_bytes = _mm256_set1_epi32(0x00FF00FF), colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i c127 = _mm256_set1_epi16(127), one = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
    const __m256i alpha_lanes = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u)); // of G, A
    struct layer8 {
        __m256i of_sbr, of_sga, w, lanes;
    };
    const int nl = static_cast<int>(std::min<size_t>(layers.size(), 2));
    for (int32_t bx = from / lanes * lanes; bx < to; bx += lanes) {
        const __m256i in_range = lanes_between8(iota, from - bx, to - bx);
        const __m256i c = _mm256_maskload_epi32(counts + bx, in_range);
        __m256i m = _mm256_max_epi32(c, _mm256_shuffle_epi32(c, 0x4E));
        m = _mm256_max_epi32(m, _mm256_shuffle_epi32(m, 0xB1));
        const int32_t most = std::max(_mm256_extract_epi32(m, 0), _mm256_extract_epi32(m, 4));
        if (most <= 0)
            continue;
        layer8 l[2];
        for (int j = 0; j < nl; ++j) {
            const alpha_row_layer &a = layers[j];
            const __m256i inside = _mm256_and_si256(lanes_between8(iota, a.lo - bx, a.hi - bx), in_range);
            const __m256i s =
                _mm256_maskload_epi32(reinterpret_cast<const int *>(source_at(a.source, bx, shift)), inside);
            __m256i h;
            if (a.own) {
                const __m256i al = _mm256_srli_epi32(s, 24);
                const __m256i a2 = _mm256_or_si256(al, _mm256_slli_epi32(al, 16));
                h = a.alpha == 255 ? _mm256_srli_epi16(a2, 1)
                                   : _mm256_srli_epi16(_mm256_mullo_epi16(a2, _mm256_set1_epi16(a.alpha)), 9);
            } else {
                h = _mm256_set1_epi16(static_cast<int16_t>((a.alpha * 255u) >> 9));
            }
            l[j] = {builtin_blend_div127_avx2(_mm256_mullo_epi16(_mm256_and_si256(s, low_bytes), h)),
                    builtin_blend_div127_avx2(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), h)), _mm256_sub_epi16(c127, h), inside};
        }
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + bx), in_range);
        __m256i dbr = _mm256_and_si256(d, low_bytes), dga = _mm256_srli_epi16(d, 8);
        for (int32_t done = 0; done < most; done += repeats_a_round) {
            const __m256i left = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(c, _mm256_set1_epi32(done)), zero),
                                                  _mm256_set1_epi32(repeats_a_round));
            const __m256i left2 = _mm256_or_si256(left, _mm256_slli_epi32(left, 16));
            const int32_t round = std::min(most - done, repeats_a_round);
            __m256i i = zero;
            bool settled = false;
            for (int32_t k = 0; k < round && !settled; ++k, i = _mm256_add_epi16(i, one)) {
                const __m256i on = _mm256_cmpgt_epi16(left2, i);
                const __m256i br = dbr, ga = dga;
                for (int j = 0; j < nl; ++j) {
                    const __m256i take = _mm256_and_si256(on, l[j].lanes);
                    const __m256i nbr = _mm256_add_epi16(l[j].of_sbr, builtin_blend_div127_avx2(_mm256_mullo_epi16(dbr, l[j].w)));
                    const __m256i nga = _mm256_add_epi16(l[j].of_sga, builtin_blend_div127_avx2(_mm256_mullo_epi16(dga, l[j].w)));
                    dbr = _mm256_blendv_epi8(dbr, nbr, take);
                    dga = _mm256_blendv_epi8(dga, nga, take);
                }
                // Settled once a repeat changes no colour (see repeat_blocks in the AVX-512 body).
                const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi16(dbr, br),
                                                      _mm256_or_si256(_mm256_cmpeq_epi16(dga, ga), alpha_lanes));
                settled = _mm256_movemask_epi8(same) == -1;
            }
            if (settled)
                break;
        }
        const __m256i out = _mm256_or_si256(dbr, _mm256_slli_epi16(dga, 8));
        _mm256_maskstore_epi32(reinterpret_cast<int *>(row + bx), in_range, _mm256_blendv_epi8(d, out, colour));
    }
}

#undef AVX2_BODY

} // namespace alpha_row_detail
