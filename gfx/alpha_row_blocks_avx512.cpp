// Row blends walked in blocks: the AVX-512 body, sixteen pixels a block (see blends_avx2, whose
// steps this follows with mask registers).
#include "gfx/alpha_row_bodies.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "gfx/builtin_blend.h"

#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>

namespace alpha_row_detail {

#define AVX512_BODY __attribute__((target("avx2,avx512f,avx512bw,avx512vl,bmi,bmi2")))

namespace {

// Lanes lo .. hi - 1 of a block of 16 (bzhi reads only the low byte of its count, so the
// counts are held to 0 .. 16 first).
AVX512_BODY inline uint32_t lanes_between(int32_t lo, int32_t hi)
{
    return _bzhi_u32(0xFFFFu, static_cast<uint32_t>(std::clamp(hi, 0, 16))) &
           ~_bzhi_u32(0xFFFFu, static_cast<uint32_t>(std::clamp(lo, 0, 16)));
}

} // namespace

AVX512_BODY void blends_avx512(uint32_t *row, int32_t width, int32_t shift, std::span<const alpha_row_blend> blends)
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
            dbr = _mm512_mask_add_epi16(dbr, m16, builtin_blend_div127_avx512(_mm512_mullo_epi16(sbr, h)), builtin_blend_div127_avx512(_mm512_mullo_epi16(dbr, hd)));
            dga = _mm512_mask_add_epi16(dga, m16, builtin_blend_div127_avx512(_mm512_mullo_epi16(sga, h)), builtin_blend_div127_avx512(_mm512_mullo_epi16(dga, hd)));
        }
        const __m512i out = _mm512_or_si512(dbr, _mm512_slli_epi16(dga, 8));
        _mm512_mask_storeu_epi32(row + bx, in_row, _mm512_mask_mov_epi8(out, 0x8888888888888888ull, d));
        bx += lanes;
    }
}

namespace {

// alpha_row_multiplier of every weight 0 .. 127 (127 itself never used: see layer16).
struct weight_multipliers {
    alignas(64) int16_t of[128];
    weight_multipliers()
    {
        for (uint32_t w = 0; w < 128; ++w)
            of[w] = alpha_row_multiplier(w);
    }
};

// One layer's part of a block of 16 pixels: each pixel's table row h (in both its 16-bit
// lanes), the source's term floor(h s / 127) of B, R and of G, A, the multiplier of the
// frame's weight 127 - h, and the lanes it changes: those inside the layer with h above 0
// (at h 0 the blend leaves the frame as it is, and 127 has no 16-bit multiplier).
struct layer16 {
    __m512i of_sbr, of_sga, frame_multiplier;
    __mmask32 lanes;
};

AVX512_BODY inline layer16 layer_block(const alpha_row_layer &l, int32_t bx, int32_t shift, uint32_t in_range,
                                   const weight_multipliers &table)
{
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const uint32_t inside = lanes_between(l.lo - bx, l.hi - bx) & in_range;
    if (!inside)
        return {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(), 0};
    const __m512i s = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(inside), source_at(l.source, bx, shift));
    __m512i h;
    if (l.own) {
        const __m512i a = _mm512_srli_epi32(s, 24);
        const __m512i a2 = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
        h = l.alpha == 255 ? _mm512_srli_epi16(a2, 1)
                           : _mm512_srli_epi16(_mm512_mullo_epi16(a2, _mm512_set1_epi16(l.alpha)), 9);
    } else {
        h = _mm512_set1_epi16(static_cast<int16_t>((l.alpha * 255u) >> 9));
    }
    const __m512i w = _mm512_sub_epi16(_mm512_set1_epi16(127), h);
    const __m512i below64 = _mm512_permutex2var_epi16(_mm512_load_si512(table.of), w, _mm512_load_si512(table.of + 32));
    const __m512i from64 =
        _mm512_permutex2var_epi16(_mm512_load_si512(table.of + 64), w, _mm512_load_si512(table.of + 96));
    const __mmask32 high = _mm512_cmpge_epu16_mask(w, _mm512_set1_epi16(64));
    const auto pixels = static_cast<__mmask32>(_pdep_u32(inside, 0x55555555u) * 3);
    return {builtin_blend_div127_avx512(_mm512_mullo_epi16(_mm512_and_si512(s, low_bytes), h)),
            builtin_blend_div127_avx512(_mm512_mullo_epi16(_mm512_srli_epi16(s, 8), h)), _mm512_mask_blend_epi16(high, below64, from64),
            static_cast<__mmask32>(pixels & _mm512_test_epi16_mask(h, h))};
}

// One block of the row as the repeats work on it: the frame's pixels as read, as B, R and as
// G, A in 16-bit lanes, the counts, and each layer's part.
struct block16 {
    __m512i d, dbr, dga, counts;
    int32_t most;
    layer16 l[2];
};

// The repeats left in a round from done on, in both 16-bit lanes of each pixel.
AVX512_BODY inline __m512i left_in(__m512i counts, int32_t done)
{
    const __m512i left =
        _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(counts, _mm512_set1_epi32(done)), _mm512_setzero_si512()),
                         _mm512_set1_epi32(repeats_a_round));
    return _mm512_or_si512(left, _mm512_slli_epi32(left, 16));
}

// The repeats of two blocks side by side: each repeat's blends of one block wait on the
// blends before them (a multiply and an add each), so two blocks' chains are run together.
template <int layers>
AVX512_BODY inline void repeat_blocks(block16 &a, block16 &b)
{
    const __m512i one = _mm512_set1_epi16(1);
    const int32_t most = std::max(a.most, b.most);
    auto blend = [](__m512i &dbr, __m512i &dga, __mmask32 on, const layer16 &l) AVX512_BODY {
        const __mmask32 m = on & l.lanes;
        dbr = _mm512_mask_add_epi16(dbr, m, l.of_sbr, _mm512_mulhi_epu16(dbr, l.frame_multiplier));
        dga = _mm512_mask_add_epi16(dga, m, l.of_sga, _mm512_mulhi_epu16(dga, l.frame_multiplier));
    };
    for (int32_t done = 0; done < most; done += repeats_a_round) {
        const __m512i left_a = left_in(a.counts, done), left_b = left_in(b.counts, done);
        const int32_t round = std::min(most - done, repeats_a_round);
        __m512i i = _mm512_setzero_si512();
        for (int32_t k = 0; k < round; ++k, i = _mm512_add_epi16(i, one)) {
            const __mmask32 on_a = _mm512_cmpgt_epi16_mask(left_a, i), on_b = _mm512_cmpgt_epi16_mask(left_b, i);
            const __m512i br_a = a.dbr, ga_a = a.dga, br_b = b.dbr, ga_b = b.dga;
            for (int j = 0; j < layers; ++j) {
                blend(a.dbr, a.dga, on_a, a.l[j]);
                blend(b.dbr, b.dga, on_b, b.l[j]);
            }
            // Every repeat applies the same map to a pixel, so once a repeat changes no colour
            // of any pixel still repeating, no later one can. The map mixes towards fixed
            // source terms and never lowers or never raises a value, so it settles after a few
            // repeats. (The A lanes, put back at the end, are left out.)
            const __mmask32 colour = 0x55555555u;
            if ((_mm512_cmpneq_epi16_mask(a.dbr, br_a) | (_mm512_cmpneq_epi16_mask(a.dga, ga_a) & colour) |
                 _mm512_cmpneq_epi16_mask(b.dbr, br_b) | (_mm512_cmpneq_epi16_mask(b.dga, ga_b) & colour)) == 0)
                return;
        }
    }
}

} // namespace

AVX512_BODY void repeats_avx512(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *counts,
                       std::span<const alpha_row_layer> layers)
{
    constexpr int32_t lanes = 16;
    static const weight_multipliers table;
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const int nl = static_cast<int>(std::min<size_t>(layers.size(), 2));
    // The block at bx, with nothing to do when its most is 0.
    auto load = [&](block16 &k, int32_t bx) AVX512_BODY {
        const uint32_t in_range = bx < to ? lanes_between(from - bx, to - bx) : 0;
        k.counts = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(in_range), counts + bx);
        k.most = std::max(_mm512_reduce_max_epi32(k.counts), 0);
        if (k.most == 0) {
            k.counts = k.d = k.dbr = k.dga = _mm512_setzero_si512();
            k.l[0] = k.l[1] = {k.d, k.d, k.d, 0};
            return;
        }
        for (int j = 0; j < nl; ++j)
            k.l[j] = layer_block(layers[j], bx, shift, in_range, table);
        k.d = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(in_range), row + bx);
        k.dbr = _mm512_and_si512(k.d, low_bytes);
        k.dga = _mm512_srli_epi16(k.d, 8);
    };
    auto store = [&](const block16 &k, int32_t bx) AVX512_BODY {
        if (k.most == 0)
            return;
        const uint32_t in_range = lanes_between(from - bx, to - bx);
        const __m512i out = _mm512_or_si512(k.dbr, _mm512_slli_epi16(k.dga, 8));
        _mm512_mask_storeu_epi32(row + bx, static_cast<__mmask16>(in_range),
                                 _mm512_mask_mov_epi8(out, 0x8888888888888888ull, k.d));
    };
    for (int32_t bx = from / lanes * lanes; bx < to; bx += 2 * lanes) {
        block16 a, b;
        load(a, bx);
        load(b, bx + lanes);
        if (a.most == 0 && b.most == 0)
            continue;
        // A block without repeats runs alongside with no lanes on.
        if (nl == 2)
            repeat_blocks<2>(a, b);
        else if (nl == 1)
            repeat_blocks<1>(a, b);
        store(a, bx);
        store(b, bx + lanes);
    }
}

#undef AVX512_BODY

} // namespace alpha_row_detail
