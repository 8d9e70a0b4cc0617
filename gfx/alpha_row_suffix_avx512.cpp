// A row's segments worked out from each pixel's last segments: the AVX-512 body, sixteen
// pixels a block, each lane gathering the source pixels of its own segments.
#include "gfx/alpha_row_suffix.h"

#include "gfx/alpha_row_suffix_avx512.h"
#include "gfx/alpha_row_bodies.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace alpha_row_detail;

// The pixels a step of a block's window takes from each picture, on the lanes on; kept for
// the window's last steps, which a longer window, run when the first does not settle the block,
// takes again.
struct step_pixels {
    __m512i s[2];
    __mmask16 on[2];
};

// The source pixels of two neighbouring steps of a block, for the blocks whose lanes' last
// segments follow one another (lane j + 1's is lane j's plus one), so that lane j + 1 takes at
// a step the segment that lane j takes at the next: the same source row, one column to the
// right. One 64-bit read at lane j's pixel of the next step (at_next[j], a row's offset plus
// column j) thus holds that pixel and, one offset on, lane j + 1's pixel of this step: two
// gathers of eight such reads take what two gathers of sixteen pixels would, and lane 0 of this
// step, which no read of the next step holds, is read on its own (at_now0). Every pixel on is
// read from the offset the 16-pixel gather reads it from; lanes off hold anything (the blends
// leave them out). The caller sees that columns 0 .. 16 lie inside the picture: a read whose
// one pixel is on has the other pixel in the same row, one column beside it, also inside.
struct two_steps_pixels {
    __m512i now, next;
};

AVX512_BODY inline two_steps_pixels gather_two_steps(const uint32_t *pixels, __m512i at_next, __mmask16 on_now,
                                                 __mmask16 on_next, int32_t at_now0)
{
    const __m512i zero = _mm512_setzero_si512();
    // Read j serves lane j of the next step and lane j + 1 of this one.
    const auto reads = static_cast<__mmask16>(on_next | (on_now >> 1));
    const __m512i low = _mm512_mask_i32gather_epi64(zero, static_cast<__mmask8>(reads),
                                                    _mm512_castsi512_si256(at_next), pixels, 4);
    const __m512i high = _mm512_mask_i32gather_epi64(zero, static_cast<__mmask8>(reads >> 8),
                                                     _mm512_extracti64x4_epi64(at_next, 1), pixels, 4);
    // Read j's pixels are 32-bit lanes 2j (next step, lane j) and 2j + 1 (this step, lane j + 1)
    // of low and high side by side.
    const __m512i first_halves = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i second_halves = _mm512_setr_epi32(0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29);
    two_steps_pixels out{_mm512_permutex2var_epi32(low, second_halves, high),
                         _mm512_permutex2var_epi32(low, first_halves, high)};
    if (on_now & 1)
        out.now = _mm512_mask_set1_epi32(out.now, 1, static_cast<int>(pixels[at_now0]));
    return out;
}

// The lowest and the highest of the source rows sy[low .. high] (low <= high).
struct source_rows_span {
    int32_t low, high;
};

AVX512_BODY inline source_rows_span rows_spanned(const int32_t *sy, int32_t low, int32_t high)
{
    __m512i lo = _mm512_set1_epi32(sy[low]), hi = lo;
    for (int32_t k = low; k <= high; k += 16) {
        const auto in = static_cast<__mmask16>(lanes_between(0, high + 1 - k));
        const __m512i v = _mm512_mask_loadu_epi32(lo, in, sy + k);
        lo = _mm512_min_epi32(lo, v);
        hi = _mm512_max_epi32(hi, v);
    }
    return {_mm512_reduce_min_epi32(lo), _mm512_reduce_max_epi32(hi)};
}

// The lowest k (low < k <= last) such that every segment after k up to last takes the source
// row of the segment two before it: from k on a pixel's blends repeat every second segment.
AVX512_BODY int32_t alternating_from(const int32_t *sy, int32_t low, int32_t last)
{
    // sy[j] against sy[j - 2] for j = top - 15 .. top, down to j = low + 2.
    for (int32_t top = last; top >= low + 2; top -= 16) {
        const auto in = static_cast<__mmask16>(lanes_between(low + 17 - top, 16));
        const __mmask16 differ = _mm512_mask_cmpneq_epi32_mask(in, _mm512_maskz_loadu_epi32(in, sy + top - 15),
                                                               _mm512_maskz_loadu_epi32(in, sy + top - 17));
        if (differ)
            return top - 15 + (31 - __builtin_clz(differ));
    }
    return std::min(low + 1, last);
}

// The block's pixels run from the frame's values d through all their segments, each lane's step
// i its segment kf + i, for a row whose every segment from the third on takes the source row of
// the one two before it: a pixel's blends then repeat every second segment, so a lane whose
// value after step i (2 or more) is that after step i - 2 holds it every second step to its
// last segment, and the lanes stop there. The pixels' values in the low run's lanes (B and R,
// and G in both of its 16-bit lanes).
AVX512_BODY two_runs from_frame(__m512i d, const block_segments &b, const int32_t *sy,
                            std::span<const picture_blend> blends, bool same_width)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i br = _mm512_and_si512(d, _mm512_set1_epi32(0x00FF00FF));
    two_runs r{br, br, _mm512_shuffle_epi8(d, g_into_both_lanes())};
    two_runs out = r, before1 = r, before2 = r;
    const held_rows held = hold_rows(sy, b.kf_low, b.k_last);
    for (int32_t i = 0;; ++i) {
        const __m512i k = _mm512_add_epi32(b.kf, _mm512_set1_epi32(i));
        const __mmask16 active = _mm512_mask_cmple_epi32_mask(b.covered, k, b.kl);
        if (!active)
            break;
        const __m512i rows = rows_at(held, k, active, sy);
        __m512i at = zero;
        bool have_at = false;
        for (size_t j = 0; j < blends.size(); ++j) {
            const alpha_row_picture &p = blends[j].p;
            const __mmask16 on =
                _mm512_mask_cmplt_epu32_mask(active & b.inside[j], rows, _mm512_set1_epi32(p.height));
            if (!on)
                continue;
            if (!have_at || !same_width)
                at = _mm512_add_epi32(_mm512_mullo_epi32(rows, _mm512_set1_epi32(p.width)), b.column);
            have_at = true;
            blend<false>(r, _mm512_mask_i32gather_epi32(zero, on, at, p.pixels, 4), on, blends[j]);
        }
        const __mmask16 ends = _mm512_mask_cmpeq_epi32_mask(active, k, b.kl);
        out.lo_br = _mm512_mask_mov_epi32(out.lo_br, ends, r.lo_br);
        out.g = _mm512_mask_mov_epi32(out.g, ends, r.g);
        const __mmask16 going = active & ~ends;
        if (i >= 2 && (_mm512_mask_cmpneq_epi32_mask(going, r.lo_br, before2.lo_br) |
                       _mm512_mask_cmpneq_epi32_mask(going, r.g, before2.g)) == 0) {
            // Lanes an even number of steps before their last segment hold the values they
            // have now, the others those of the step before.
            const __mmask16 odd =
                _mm512_mask_test_epi32_mask(going, _mm512_sub_epi32(b.kl, k), _mm512_set1_epi32(1));
            out.lo_br = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(out.lo_br, going, r.lo_br), odd, before1.lo_br);
            out.g = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(out.g, going, r.g), odd, before1.g);
            break;
        }
        before2 = before1;
        before1 = r;
    }
    return out;
}

// A row whose every segment from the third on takes the source row of the one two before it,
// block by block from the frame (from_frame).
AVX512_BODY void alternating_row(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                             const int32_t *last, const int32_t *sy, std::span<const picture_blend> blends,
                             bool same_width)
{
    constexpr int32_t lanes = 16;
    for (int32_t bx = from / lanes * lanes; bx < to; bx += lanes) {
        block_segments b;
        __m512i d;
        if (!block_at(bx, {from, to, shift, first, last}, row, blends, b, d))
            continue;
        store_block(row, bx, b.covered, from_frame(d, b, sy, blends, same_width), d);
    }
}

AVX512_BODY void suffixes_avx512_body(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                        const int32_t *last, std::span<const int32_t> sys,
                        std::span<const alpha_row_picture> pictures, int32_t window)
{
    const int32_t *sy = sys.data();
    constexpr int32_t lanes = 16;
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), zero = _mm512_setzero_si512();
    const __m512i g_twice = g_into_both_lanes();
    const size_t np = std::min<size_t>(pictures.size(), 2);
    picture_blend blends[2];
    for (size_t j = 0; j < np; ++j) {
        const alpha_row_blend b = alpha_row_blend_of(nullptr, 0, 0, pictures[j].alpha, pictures[j].own);
        blends[j] = {pictures[j], b.row, b.of_source, b.of_frame};
    }
    const bool same_width = np == 2 && pictures[0].width == pictures[1].width;
    // One more entry than kept, written by the steps further back and never read.
    constexpr int32_t kept_steps = 64;
    step_pixels steps[kept_steps + 1];
    // Where every segment of the row from its third on takes the source row of the one two
    // before it (a swing at half its period, or standing still), the pixels come round after a
    // few segments, whatever they start from: each block runs from the frame's values until
    // they do, rather than from 0 and 255 over windows that cannot settle.
    const auto segments = static_cast<int32_t>(sys.size());
    if (segments > 0 && alternating_from(sy, 0, segments - 1) <= 1) {
        alternating_row(row, from, to, shift, first, last, sy, {blends, np}, same_width);
        return;
    }
    // Where each segment's last blend replaces the frame's pixels (table row 127: picture 1 at
    // full alpha, or the only picture drawn), a pixel is settled by its last segment that draws
    // it, mostly its very last: the windows below take that one step, where the walk through
    // stretches of one source row first takes a lead of some windows before each pixel's last
    // stretch. Either way gives every pixel what drawing each segment in turn gives.
    const bool last_replaces = np > 0 && blends[np - 1].row == 127;
    if (segments > 0 && !last_replaces && stands_still_mostly(sy, segments)) {
        settling_row(row, from, to, shift, first, last, sys, {blends, np}, same_width, window);
        return;
    }
    for (int32_t bx = from / lanes * lanes; bx < to; bx += lanes) {
        const auto in_range = static_cast<__mmask16>(lanes_between(from - bx, to - bx));
        const __m512i kl = _mm512_maskz_loadu_epi32(in_range, last + bx);
        const __m512i kf = _mm512_maskz_loadu_epi32(in_range, first + bx);
        const __mmask16 covered = _mm512_mask_cmpge_epi32_mask(in_range, kl, kf);
        if (!covered)
            continue;
        // The source lines of the block two ahead, asked for now: each step's gathers read a
        // dozen lines of both pictures, which on a busy machine have mostly left the nearer
        // caches since the frame row above read them, and would wait on them in turn. The
        // block's first window takes the segments from its lowest last one less window - 1 to
        // its highest last one; the lines of their source rows at its first column and 15
        // further are asked for. Source rows mostly move by a row or none from segment to
        // segment: then every row between the lowest and the highest of theirs is asked for,
        // which takes a few vector compares where a walk over the segments took a branch each;
        // over a span of 32 rows or more each segment's row is asked for (once where
        // neighbouring segments share it). A hint only: no pixel is read by it.
        if (const int32_t ahead = bx + 2 * lanes; ahead + lanes <= to) {
            const int32_t k_high = last[ahead + lanes - 1];
            const int32_t k_low = std::max({first[ahead], last[ahead] - window + 1, 0});
            const source_rows_span band = k_low <= k_high ? rows_spanned(sy, k_low, k_high) : source_rows_span{0, -1};
            const bool narrow = int64_t{band.high} - band.low < 32;
            for (size_t j = 0; j < np; ++j) {
                const alpha_row_picture &p = pictures[j];
                // 0 <= column < width and 0 <= row < height, each in one unsigned compare.
                if (static_cast<uint32_t>(ahead - shift) >= static_cast<uint32_t>(p.width))
                    continue;
                const auto ask = [&](int32_t y) {
                    const char *at = reinterpret_cast<const char *>(p.pixels + int64_t{y} * p.width + (ahead - shift));
                    _mm_prefetch(at, _MM_HINT_T0);
                    _mm_prefetch(at + 60, _MM_HINT_T0);
                };
                if (narrow) {
                    for (int32_t y = std::max(band.low, 0); y <= std::min(band.high, p.height - 1); ++y)
                        ask(y);
                    continue;
                }
                int32_t before = -1; // a row outside the picture, never asked for
                for (int32_t k = k_low; k <= k_high; ++k) {
                    if (sy[k] == before)
                        continue;
                    before = sy[k];
                    if (static_cast<uint32_t>(before) < static_cast<uint32_t>(p.height))
                        ask(before);
                }
            }
        }
        // The frame's pixels four blocks ahead, asked for as well: the frame row is read once a
        // frame, block by block between the gathers, and has left the nearer caches since.
        if (bx + 4 * lanes < to)
            _mm_prefetch(reinterpret_cast<const char *>(row + bx + 4 * lanes), _MM_HINT_T0);
        const __m512i d = _mm512_maskz_loadu_epi32(covered, row + bx);
        const __m512i column = _mm512_add_epi32(_mm512_set1_epi32(bx - shift), iota); // the source column
        __mmask16 inside[2];
        for (size_t j = 0; j < np; ++j)
            inside[j] = static_cast<__mmask16>(lanes_between(pictures[j].lo - bx, pictures[j].hi - bx) & covered);
        // Whether every lane's last segment is the one before it plus one, and each picture holds
        // the block's columns and the one right of them (see gather_two_steps).
        const int32_t kl0 = _mm_cvtsi128_si32(_mm512_castsi512_si128(kl));
        bool follow_on = covered == 0xFFFF &&
                         _mm512_cmpneq_epi32_mask(kl, _mm512_add_epi32(_mm512_set1_epi32(kl0), iota)) == 0;
        for (size_t j = 0; j < np; ++j)
            follow_on = follow_on && bx - shift >= 0 && int64_t{bx} - shift + lanes < pictures[j].width;
        // The most segments over one pixel of the block: a window as long starts every pixel
        // from its first segment and the frame's value.
        const int32_t longest =
            _mm512_mask_reduce_max_epi32(covered, _mm512_add_epi32(_mm512_sub_epi32(kl, kf), _mm512_set1_epi32(1)));
        two_runs r;
        int32_t known = 0; // the last steps whose pixels are in steps
        for (int32_t w = std::min(window, longest);; w = std::min(2 * w, longest)) {
            const __m512i start = _mm512_sub_epi32(kl, _mm512_set1_epi32(w - 1));
            // Pixels whose window begins after their first segment start from 0 and from 255.
            const __mmask16 cut = _mm512_mask_cmpgt_epi32_mask(covered, start, kf);
            const __m512i lo = _mm512_mask_mov_epi32(d, cut, zero);
            const __m512i hi = _mm512_mask_mov_epi32(d, cut, _mm512_set1_epi32(-1));
            r = {_mm512_and_si512(lo, low_bytes), _mm512_and_si512(hi, low_bytes),
                 _mm512_mask_mov_epi16(_mm512_shuffle_epi8(lo, g_twice), 0xAAAAAAAAu, _mm512_shuffle_epi8(hi, g_twice))};
            // The source rows of the segments the block's windows take: four registers of them
            // where they are at most 64, so that each lane finds its own by two permutes
            // rather than a gather.
            const int32_t k_first = _mm512_mask_reduce_min_epi32(covered, _mm512_max_epi32(start, kf));
            const int32_t k_last = _mm512_mask_reduce_max_epi32(covered, kl);
            const held_rows held = hold_rows(sy, k_first, k_last);
            // The steps a shorter window did not take, gathered; those it took, from steps.
            // Where the lanes' last segments follow one another, two steps at a time.
            int32_t i = 0;
            if (follow_on)
                for (; i + 1 < w - known; i += 2) {
                    const __m512i k = _mm512_add_epi32(start, _mm512_set1_epi32(i));
                    const __m512i k_next = _mm512_add_epi32(k, _mm512_set1_epi32(1));
                    const __mmask16 active = _mm512_mask_cmpge_epi32_mask(covered, k, kf);
                    const __mmask16 active_next = _mm512_mask_cmpge_epi32_mask(covered, k_next, kf);
                    // Lane 0's segment of this step, read only where it is on (then k >= kf >= 0).
                    const int32_t k0 = kl0 - (w - 1) + i;
                    const __m512i rows = rows_at(held, k, active, sy);
                    const __m512i rows_next = rows_at(held, k_next, active_next, sy);
                    __m512i s_now[2] = {zero, zero}, s_next[2] = {zero, zero};
                    __mmask16 on_now[2] = {0, 0}, on_next[2] = {0, 0};
                    for (size_t j = 0; j < np; ++j) {
                        const alpha_row_picture &p = pictures[j];
                        const __m512i height = _mm512_set1_epi32(p.height);
                        on_now[j] = _mm512_mask_cmplt_epu32_mask(active & inside[j], rows, height);
                        on_next[j] = _mm512_mask_cmplt_epu32_mask(active_next & inside[j], rows_next, height);
                        if (!(on_now[j] | on_next[j]))
                            continue;
                        const __m512i at_next =
                            _mm512_add_epi32(_mm512_mullo_epi32(rows_next, _mm512_set1_epi32(p.width)), column);
                        const int32_t at_now0 = (on_now[j] & 1) ? sy[k0] * p.width + (bx - shift) : 0;
                        const two_steps_pixels two =
                            gather_two_steps(p.pixels, at_next, on_now[j], on_next[j], at_now0);
                        s_now[j] = two.now;
                        s_next[j] = two.next;
                    }
                    // The blends in the order of the steps, each picture's in turn.
                    for (size_t j = 0; j < np; ++j)
                        if (on_now[j])
                            blend(r, s_now[j], on_now[j], blends[j]);
                    for (size_t j = 0; j < np; ++j)
                        if (on_next[j])
                            blend(r, s_next[j], on_next[j], blends[j]);
                    step_pixels &g = steps[std::min(w - 1 - i, kept_steps)];
                    step_pixels &g_next = steps[std::min(w - 2 - i, kept_steps)];
                    g = {{s_now[0], s_now[1]}, {on_now[0], on_now[1]}};
                    g_next = {{s_next[0], s_next[1]}, {on_next[0], on_next[1]}};
                }
            for (; i < w - known; ++i) {
                // Every lane's segment of this step is its last but back.
                const int32_t back = w - 1 - i;
                step_pixels &g = steps[std::min(back, kept_steps)];
                const __m512i k = _mm512_add_epi32(start, _mm512_set1_epi32(i));
                const __mmask16 active = _mm512_mask_cmpge_epi32_mask(covered, k, kf);
                g.on[0] = g.on[1] = 0;
                if (!active)
                    continue;
                const __m512i rows = rows_at(held, k, active, sy);
                __m512i at = zero; // the pixels' offsets, taken again by a second picture as wide
                bool have_at = false;
                for (size_t j = 0; j < np; ++j) {
                    const alpha_row_picture &p = pictures[j];
                    // 0 <= row < height in one unsigned compare (a row below 0 is past 2^31).
                    const __mmask16 on =
                        _mm512_mask_cmplt_epu32_mask(active & inside[j], rows, _mm512_set1_epi32(p.height));
                    g.on[j] = on;
                    if (!on)
                        continue;
                    if (!have_at || !same_width)
                        at = _mm512_add_epi32(_mm512_mullo_epi32(rows, _mm512_set1_epi32(p.width)), column);
                    have_at = true;
                    g.s[j] = _mm512_mask_i32gather_epi32(zero, on, at, p.pixels, 4);
                    blend(r, g.s[j], on, blends[j]);
                }
            }
            // Where the runs already agree, the low one alone carries the value on.
            const bool one_run = known > 0 && runs_agree(r);
            for (int32_t back = known - 1; back >= 0; --back) {
                const step_pixels &g = steps[back];
                for (size_t j = 0; j < np; ++j)
                    if (g.on[j]) {
                        if (one_run)
                            blend<false>(r, g.s[j], g.on[j], blends[j]);
                        else
                            blend(r, g.s[j], g.on[j], blends[j]);
                    }
            }
            if (one_run) {
                r.hi_br = r.lo_br;
                r.g = _mm512_mask_mov_epi16(r.g, 0xAAAAAAAAu, _mm512_slli_epi32(r.g, 16));
            }
            known = std::min(w, kept_steps);
            // Settled where both runs end equal in every colour byte; a window as long as the
            // longest ran every pixel from the frame's value.
            if (runs_agree(r) || w >= longest)
                break;
        }
        const __m512i out = _mm512_or_si512(r.lo_br, _mm512_slli_epi32(r.g, 8));
        _mm512_mask_storeu_epi32(row + bx, covered, _mm512_mask_mov_epi8(out, 0x8888888888888888ull, d));
    }
}


} // namespace

namespace alpha_row_detail {

void suffixes_avx512(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first, const int32_t *last,
                     std::span<const int32_t> sy, std::span<const alpha_row_picture> pictures, int32_t window)
{
    suffixes_avx512_body(row, from, to, shift, first, last, sy, pictures, window);
}

} // namespace alpha_row_detail

int32_t alpha_row_suffix_window(int32_t weight1, int32_t weight2)
{
    // The runs' difference shrinks by about this share a segment; some 15 halvings bring most
    // pixels' 255 to 0 (the rounding down keeps a difference of 1 alive a while).
    const double share = weight1 * weight2 / (127.0 * 127.0);
    if (share <= 0)
        return 1;
    if (share >= 1)
        return 1 << 30;
    return static_cast<int32_t>(std::ceil(15.0 / -std::log2(share))) + 1;
}

