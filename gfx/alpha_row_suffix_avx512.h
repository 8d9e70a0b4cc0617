// alpha_row_suffix_avx512.h (internal to gfx/): what the loops of alpha_row_suffixes' sixteen-pixel
// body share: the blends of a block's two runs in 16-bit lanes, the block's segments, its
// source rows and its store, and the rows whose source rows stand for many segments at a time.
#pragma once

#include "gfx/alpha_row_blocks.h"
#include "gfx/alpha_row_suffix.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include "gfx/builtin_blend.h"

#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdint>
#include <span>

#define AVX512_BODY __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq,bmi,bmi2")))

namespace alpha_row_detail {

// Lanes lo .. hi - 1 of a block of 16 (bzhi reads only the low byte of its count, so the
// counts are held to 0 .. 16 first).
AVX512_BODY inline uint32_t lanes_between(int32_t lo, int32_t hi)
{
    return _bzhi_u32(0xFFFFu, static_cast<uint32_t>(std::clamp(hi, 0, 16))) &
           ~_bzhi_u32(0xFFFFu, static_cast<uint32_t>(std::clamp(lo, 0, 16)));
}

// The two runs of a block, from the lowest and from the highest start, in 16-bit lanes: B and
// R of each, and G of both side by side (the low run's below), so that three registers hold
// what both runs need. The A bytes are not worked out: the frame's are put back when the block
// is written.
struct two_runs {
    __m512i lo_br, hi_br, g;
};

// The byte shuffle that puts each pixel's G into both its 16-bit lanes (the high bytes 0).
AVX512_BODY inline __m512i g_into_both_lanes()
{
    return _mm512_set4_epi32(static_cast<int>(0x800D800Du), static_cast<int>(0x80098009u),
                             static_cast<int>(0x80058005u), static_cast<int>(0x80018001u));
}

// A picture's blend with what does not change from pixel to pixel: the table row of a constant
// alpha (and of opaque pixels at that alpha) and the multipliers of its two terms.
struct picture_blend {
    alpha_row_picture p;
    uint8_t row;
    int16_t of_source, of_frame;
};

// The source pixels s blended into both runs on the pixels on (into the low run alone
// without both; the high run's G lanes then hold nothing of use).
template <bool both = true>
AVX512_BODY inline void blend(two_runs &r, __m512i s, __mmask16 on, const picture_blend &b)
{
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i g_twice = g_into_both_lanes();
    // The masked moves and adds take each pixel's two 16-bit lanes as one 32-bit lane: their
    // values and sums stay below 2^16 (a blend's two terms add up to at most 255), so nothing
    // carries from one to the other.
    const __m512i sbr = _mm512_and_si512(s, low_bytes), sg = _mm512_shuffle_epi8(s, g_twice);
    if (!b.p.own || _mm512_mask_cmplt_epu32_mask(on, s, _mm512_set1_epi32(static_cast<int>(0xFF000000u))) == 0) {
        // One row of the table for every lane: the constant alpha's, or the own alpha's for
        // opaque pixels.
        if (b.row == 0)
            return; // the frame as it is
        if (b.row == 127) {
            r.lo_br = _mm512_mask_mov_epi32(r.lo_br, on, sbr);
            r.g = _mm512_mask_mov_epi32(r.g, on, sg);
            if constexpr (both)
                r.hi_br = _mm512_mask_mov_epi32(r.hi_br, on, sbr);
            return;
        }
        const __m512i ms = _mm512_set1_epi16(b.of_source), md = _mm512_set1_epi16(b.of_frame);
        const __m512i tbr = _mm512_mulhi_epu16(sbr, ms);
        r.lo_br = _mm512_mask_add_epi32(r.lo_br, on, tbr, _mm512_mulhi_epu16(r.lo_br, md));
        r.g = _mm512_mask_add_epi32(r.g, on, _mm512_mulhi_epu16(sg, ms), _mm512_mulhi_epu16(r.g, md));
        if constexpr (both)
            r.hi_br = _mm512_mask_add_epi32(r.hi_br, on, tbr, _mm512_mulhi_epu16(r.hi_br, md));
        return;
    }
    // Each pixel's row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its lanes.
    const __m512i a = _mm512_srli_epi32(s, 24);
    const __m512i a2 = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
    const __m512i h = b.p.alpha == 255 ? _mm512_srli_epi16(a2, 1)
                                       : _mm512_srli_epi16(_mm512_mullo_epi16(a2, _mm512_set1_epi16(b.p.alpha)), 9);
    const __m512i hd = _mm512_sub_epi16(_mm512_set1_epi16(127), h);
    const __m512i tbr = builtin_blend_div127_avx512(_mm512_mullo_epi16(sbr, h));
    r.lo_br = _mm512_mask_add_epi32(r.lo_br, on, tbr, builtin_blend_div127_avx512(_mm512_mullo_epi16(r.lo_br, hd)));
    r.g = _mm512_mask_add_epi32(r.g, on, builtin_blend_div127_avx512(_mm512_mullo_epi16(sg, h)), builtin_blend_div127_avx512(_mm512_mullo_epi16(r.g, hd)));
    if constexpr (both)
        r.hi_br = _mm512_mask_add_epi32(r.hi_br, on, tbr, builtin_blend_div127_avx512(_mm512_mullo_epi16(r.hi_br, hd)));
}

// Both runs end equal in every colour byte of every pixel.
AVX512_BODY inline bool runs_agree(const two_runs &r)
{
    return (_mm512_cmpneq_epi16_mask(r.lo_br, r.hi_br) | _mm512_cmpneq_epi16_mask(r.g, _mm512_rol_epi32(r.g, 16))) == 0;
}

// A block's segments: per lane the first and the last segment over it (kf, kl) and its source
// column; the lanes under some segment, and those that each picture holds; the lowest first
// and the highest last segment.
struct block_segments {
    __m512i kf, kl, column;
    __mmask16 covered, inside[2];
    int32_t kf_low, k_last;
};

// Where a row's segments lie: frame columns from .. to - 1, shifted by shift into the
// pictures, each under segments first[x] .. last[x].
struct row_span {
    int32_t from, to, shift;
    const int32_t *first, *last;
};

// The source rows sy[k_first .. k_last] of a block's steps: held in four registers where they
// are at most 64, so that each lane finds its own by two permutes rather than a gather.
struct held_rows {
    bool in_registers;
    int32_t k_first;
    __m512i held[4];
};

AVX512_BODY inline held_rows hold_rows(const int32_t *sy, int32_t k_first, int32_t k_last)
{
    held_rows h{k_last - k_first < 64, k_first, {}};
    if (h.in_registers)
        for (int32_t j = 0; j < 4; ++j)
            h.held[j] = _mm512_maskz_loadu_epi32(
                static_cast<__mmask16>(lanes_between(0, k_last + 1 - k_first - 16 * j)), sy + k_first + 16 * j);
    return h;
}

// The source rows of the active lanes' segments k.
AVX512_BODY inline __m512i rows_at(const held_rows &h, __m512i k, __mmask16 active, const int32_t *sy)
{
    if (!h.in_registers)
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), active, k, sy, 4);
    const __m512i at = _mm512_sub_epi32(k, _mm512_set1_epi32(h.k_first));
    return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(at, _mm512_set1_epi32(32)),
                                   _mm512_permutex2var_epi32(h.held[0], at, h.held[1]),
                                   _mm512_permutex2var_epi32(h.held[2], at, h.held[3]));
}

// The segments over the 16-pixel block at bx and the frame's pixels there (d); false where no
// segment covers any of its pixels.
AVX512_BODY inline bool block_at(int32_t bx, const row_span &span, const uint32_t *row,
                             std::span<const picture_blend> blends, block_segments &b, __m512i &d)
{
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto in_range = static_cast<__mmask16>(lanes_between(span.from - bx, span.to - bx));
    const __m512i kl = _mm512_maskz_loadu_epi32(in_range, span.last + bx);
    const __m512i kf = _mm512_maskz_loadu_epi32(in_range, span.first + bx);
    const __mmask16 covered = _mm512_mask_cmpge_epi32_mask(in_range, kl, kf);
    if (!covered)
        return false;
    d = _mm512_maskz_loadu_epi32(covered, row + bx);
    b = block_segments{kf, kl, _mm512_add_epi32(_mm512_set1_epi32(bx - span.shift), iota), covered, {0, 0},
                       _mm512_mask_reduce_min_epi32(covered, kf), _mm512_mask_reduce_max_epi32(covered, kl)};
    for (size_t j = 0; j < blends.size(); ++j)
        b.inside[j] = static_cast<__mmask16>(lanes_between(blends[j].p.lo - bx, blends[j].p.hi - bx) & covered);
    return true;
}

// The block's final pixels from the low run's lanes, the frame's A bytes kept.
AVX512_BODY inline void store_block(uint32_t *row, int32_t bx, __mmask16 covered, const two_runs &r, __m512i d)
{
    const __m512i out = _mm512_or_si512(r.lo_br, _mm512_slli_epi32(r.g, 8));
    _mm512_mask_storeu_epi32(row + bx, covered, _mm512_mask_mov_epi8(out, 0x8888888888888888ull, d));
}

// Whether most of a row's neighbouring segments share their source row: no more than one
// segment in sixteen takes another than the one before it.
AVX512_BODY bool stands_still_mostly(const int32_t *sy, int32_t segments);

// A row whose source rows stand for many segments at a time, block by block: each pixel run
// over windows of its last segments from 0 and 255, some segments before its last stretch of
// one source row, until both runs stand still in it.
AVX512_BODY void settling_row(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                          const int32_t *last, std::span<const int32_t> sy, std::span<const picture_blend> blends,
                          bool same_width, int32_t window);

} // namespace alpha_row_detail
