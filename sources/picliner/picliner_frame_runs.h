// picliner_frame_runs.h: the blocks of sixteen pixels of a frame row run from the frame's own
// pixels through every blend over them, several blocks at a time.
//
// A block's run is one long chain of dependent multiplies, each blend waiting for the last;
// blocks run side by side keep the multipliers busy while any waits. The blend is the one of
// picliner_suffix::blend, lane for lane, so each block comes out byte for byte as run alone.
#pragma once

#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_strip_suffix.h"
#include "sources/picliner/picliner_suffix_lanes.h"

#include <immintrin.h>

#include <cstdint>
#include <span>

namespace picliner_suffix {

// The blocks' runs in 16-bit lanes: B and R of block k in br[k]; G of blocks 2j and 2j + 1 in
// g[j], block 2j's in the low lane of each pixel and block 2j + 1's in the high one (the high
// lanes of an odd last block's g held at 0). The A lanes that a split of G and A would carry
// along unread are so put to use: three registers hold two blocks' colours where four did.
template <int n>
struct frame_runs {
    static constexpr int pairs = (n + 1) / 2;
    __m512i br[n], g[pairs];
};

// The photo pixels of each block split as the runs are.
template <int n>
struct photo_runs {
    __m512i sv[n], br[n], g[frame_runs<n>::pairs];
};

// G of blocks a and b (b absent: nullptr) packed as frame_runs holds them: byte 1 of each
// pixel (4 j + 1 for pixel j of a 128-bit lane) shuffled to byte 0 of a's pixels and to byte 2
// of b's, every other byte 0 (an index of 0x80).
PICLINER_AVX512 inline __m512i pack_g(__m512i a, const __m512i *b)
{
    const auto four = [](uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3) {
        return _mm_setr_epi32(static_cast<int32_t>(v0), static_cast<int32_t>(v1), static_cast<int32_t>(v2),
                              static_cast<int32_t>(v3));
    };
    const __m512i g = _mm512_shuffle_epi8(a, _mm512_broadcast_i32x4(four(0x80808001u, 0x80808005u, 0x80808009u, 0x8080800Du)));
    if (!b)
        return g;
    return _mm512_mask_shuffle_epi8(g, 0x4444444444444444ull, *b,
                                    _mm512_broadcast_i32x4(four(0x80018080u, 0x80058080u, 0x80098080u, 0x800D8080u)));
}

template <int n>
PICLINER_AVX512 inline void split_runs(const __m512i (&v)[n], __m512i (&br)[n], __m512i (&g)[frame_runs<n>::pairs])
{
    for (int k = 0; k < n; ++k)
        br[k] = _mm512_and_si512(v[k], _mm512_set1_epi32(0x00FF00FF));
    for (int j = 0; j < frame_runs<n>::pairs; ++j)
        g[j] = pack_g(v[2 * j], 2 * j + 1 < n ? &v[2 * j + 1] : nullptr);
}

// Under one table row (terms) a repeated blend mostly finds the runs either at rest before its
// first repeat or still moving when its count is done (under alpha 100, 34 % and 65 % of the
// calls at count 4, the rest at 8 and 6 mostly coming to rest past their fourth repeat): so
// past the first repeat they are checked for rest only from repeat terms_rest_from on.
constexpr int32_t terms_rest_from = 4;

// One blend, count times, into each block's run; p the photo pixels of the blocks (terms: their
// terms, as settle_blend takes them). A repeat that leaves every run as it was would leave
// them so again, so the rest is skipped (the last repeat, with none left, is not checked).
template <int n, bool terms = false>
PICLINER_AVX512 inline void blend_runs(frame_runs<n> &r, const photo_runs<n> &p, bool opaque, uint8_t alpha, int32_t count)
{
    constexpr int pairs = frame_runs<n>::pairs;
    __m512i tbr[n], tg[pairs], hd[n], hdg[pairs];
    // Terms are made only for blends all opaque and of one table row of 1 .. 126: neither the
    // translucent blend nor the rows that keep or replace the bytes are met there.
    if (terms || opaque) {
        const opaque_blend &o = opaque_blends[alpha];
        if (!terms && o.row == 0)
            return; // the colour bytes as they are
        if (!terms && o.row == 127) {
            for (int k = 0; k < n; ++k)
                r.br[k] = p.br[k];
            for (int j = 0; j < pairs; ++j)
                r.g[j] = p.g[j];
            return;
        }
        const __m512i ms = _mm512_set1_epi16(o.of_photo), md = _mm512_set1_epi16(o.of_frame);
        for (int k = 0; k < n; ++k)
            tbr[k] = terms ? p.br[k] : _mm512_mulhi_epu16(p.br[k], ms);
        for (int j = 0; j < pairs; ++j)
            tg[j] = terms ? p.g[j] : _mm512_mulhi_epu16(p.g[j], ms);
        for (int32_t c = 0; c < count; ++c) {
            bool still = c + 1 < count && (!terms || c == 0 || c >= terms_rest_from);
            for (int k = 0; k < n; ++k) {
                const __m512i m = _mm512_add_epi16(tbr[k], _mm512_mulhi_epu16(r.br[k], md));
                still = still && _mm512_cmpneq_epi16_mask(m, r.br[k]) == 0;
                r.br[k] = m;
            }
            for (int j = 0; j < pairs; ++j) {
                const __m512i m = _mm512_add_epi16(tg[j], _mm512_mulhi_epu16(r.g[j], md));
                still = still && _mm512_cmpneq_epi16_mask(m, r.g[j]) == 0;
                r.g[j] = m;
            }
            if (still)
                return;
        }
        return;
    }
    if constexpr (terms)
        return;
    // Each pixel's own row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its lanes; the
    // G lanes take the row of the block whose G they hold.
    __m512i h[n];
    for (int k = 0; k < n; ++k) {
        const __m512i a = _mm512_srli_epi32(p.sv[k], 24);
        const __m512i a2 = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
        h[k] = alpha == 255 ? _mm512_srli_epi16(a2, 1) : _mm512_srli_epi16(_mm512_mullo_epi16(a2, _mm512_set1_epi16(alpha)), 9);
        hd[k] = _mm512_sub_epi16(_mm512_set1_epi16(127), h[k]);
        tbr[k] = div127(_mm512_mullo_epi16(p.br[k], h[k]));
    }
    for (int j = 0; j < pairs; ++j) {
        const __m512i hg = 2 * j + 1 < n ? _mm512_mask_blend_epi16(0xAAAAAAAAu, h[2 * j], h[2 * j + 1]) : h[2 * j];
        hdg[j] = _mm512_sub_epi16(_mm512_set1_epi16(127), hg);
        tg[j] = div127(_mm512_mullo_epi16(p.g[j], hg));
    }
    for (int32_t c = 0; c < count; ++c) {
        bool still = c + 1 < count;
        for (int k = 0; k < n; ++k) {
            const __m512i m = _mm512_add_epi16(tbr[k], div127(_mm512_mullo_epi16(r.br[k], hd[k])));
            still = still && _mm512_cmpneq_epi16_mask(m, r.br[k]) == 0;
            r.br[k] = m;
        }
        for (int j = 0; j < pairs; ++j) {
            const __m512i m = _mm512_add_epi16(tg[j], div127(_mm512_mullo_epi16(r.g[j], hdg[j])));
            still = still && _mm512_cmpneq_epi16_mask(m, r.g[j]) == 0;
            r.g[j] = m;
        }
        if (still)
            return;
    }
}

// Every lane of every register of a and b equal.
template <int n>
PICLINER_AVX512 inline bool same_runs(const frame_runs<n> &a, const frame_runs<n> &b)
{
    __mmask32 differ = 0;
    for (int k = 0; k < n; ++k)
        differ |= _mm512_cmpneq_epi16_mask(a.br[k], b.br[k]);
    for (int j = 0; j < frame_runs<n>::pairs; ++j)
        differ |= _mm512_cmpneq_epi16_mask(a.g[j], b.g[j]);
    return differ == 0;
}

// Blocks of sixteen pixels at bx[k] (masks on[k] of the pixels to draw, frame pixels d[k])
// run from d[k] through every blend; each block's colour, with a[k] as its A byte, stored.
// terms: photo holds the photo's terms (picliner_strip_terms.h). cycles: the stretches where
// the blends come round, in order and apart (picliner_blend_cycle.h,
// picliner_blend_stretches.h).
template <int n, bool terms = false>
[[gnu::always_inline]] PICLINER_AVX512 inline void run_from_frame(uint32_t *row, const uint32_t *photo, const picliner_row_blends &rb,
                                         const int32_t (&bx)[n], const __mmask16 (&on)[n], const __m512i (&d)[n],
                                         const __m512i (&a)[n], std::span<const picliner_blend_cycle> cycles = {})
{
    frame_runs<n> r;
    split_runs<n>(d, r.br, r.g);
    // Blends one after another often read the same photo pixels (at other alphas): those are
    // loaded and split once.
    photo_runs<n> p;
    int64_t loaded = 0;
    bool have = false;
    const auto blend_one = [&](const picliner_row_blend &b) PICLINER_AVX512 {
        if (!have || b.at != loaded) {
            for (int k = 0; k < n; ++k)
                p.sv[k] = _mm512_maskz_loadu_epi32(on[k], photo + b.at + bx[k]);
            split_runs<n>(p.sv, p.br, p.g);
            loaded = b.at, have = true;
        }
        blend_runs<n, terms>(r, p, b.opaque, b.alpha, b.count);
    };
    const auto m = static_cast<int32_t>(rb.blends.size());
    int32_t i = 0;
    // The runs before each blend of the last round run, at their place in the round.
    frame_runs<n> before[picliner_longest_round];
    for (const picliner_blend_cycle &cycle : cycles) {
        const int32_t period = cycle.period;
        for (; i < cycle.start; ++i)
            blend_one(rb.blends[static_cast<size_t>(i)]);
        // Blends j and j + period are equal for start <= j < end - period, and each maps the
        // runs by a fixed function of them. So where the runs before blend i are those before
        // blend i - period, the blends from i on repeat what those from i - period did, and
        // the runs before every later blend j up to the end are those before j - period:
        // before the end, those before the one blend of i - period .. i - 1 a whole number of
        // rounds before it, whose place in the round the end has. A block that the frame
        // already leaves at the rounds' colours is so found after one round, the others as
        // soon as the blends have worn away their frame pixels, mostly a few blends into the
        // second round. The blends' early stop is exact, so the runs are the pixels' true
        // values before every blend.
        const int32_t first = i, end_place = (cycle.end - cycle.start) % period;
        for (int32_t place = (i - cycle.start) % period; i < cycle.end; ++i) {
            if (i >= first + period && same_runs(r, before[place])) {
                r = before[end_place];
                i = cycle.end;
                break;
            }
            before[place] = r;
            place = place + 1 == period ? 0 : place + 1;
            blend_one(rb.blends[static_cast<size_t>(i)]);
        }
    }
    for (; i < m; ++i)
        blend_one(rb.blends[static_cast<size_t>(i)]);
    for (int k = 0; k < n; ++k) {
        const __m512i g = r.g[k / 2];
        const __m512i g8 = k % 2 == 0 ? _mm512_slli_epi32(_mm512_and_si512(g, _mm512_set1_epi32(0xFF)), 8)
                                      : _mm512_and_si512(_mm512_srli_epi32(g, 8), _mm512_set1_epi32(0xFF00));
        const __m512i out = _mm512_or_si512(_mm512_or_si512(r.br[k], g8), _mm512_slli_epi32(a[k], 24));
        // A whole block is stored plainly: with masked stores (and loads) of the frame row,
        // each later block's first load of its frame pixels stalled.
        if (on[k] == 0xFFFF)
            _mm512_storeu_si512(row + bx[k], out);
        else
            _mm512_mask_storeu_epi32(row + bx[k], on[k], out);
    }
}

} // namespace picliner_suffix
