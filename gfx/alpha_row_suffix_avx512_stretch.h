// alpha_row_suffix_avx512_stretch.h (internal to gfx/): the steps of a block in a row whose source
// rows stand for many segments at a time, with the block's state held apart, so that one loop
// can walk a block alone or two blocks side by side (each gather of one then overlaps the
// other's blends). alpha_row_suffix_avx512_stretches.cpp says how the windows run.
#pragma once

#include "gfx/alpha_row_suffix_avx512.h"

namespace alpha_row_detail {

// What a block's windows read of the row: the segments' source rows, their stretches' first and
// last segments, the pictures' blends (the functions below take their number, 0 .. 2, as a
// constant, so that the loops over them unroll and a block's state stays in registers).
struct stretch_row {
    const int32_t *sy, *starts, *ends;
    std::span<const picture_blend> blends;
    bool same_width;
    int32_t window;
};

// A block's window as it runs: its segments and frame pixels, its last stretch and that
// stretch's pixels, each lane's span of last segments and next segment k, the two runs.
struct stretch_block {
    block_segments b;
    __m512i d;
    __m512i last_stretch, last_pixels[2];
    __m512i segments, span;
    // Each lane's source pixels of the row pixels_row (where have): a lane takes its pixels
    // again only where its source row changes, some once in a stretch.
    __m512i pixels_row, pixels[2];
    __mmask16 have, stalled, cut;
    held_rows held;
    __m512i k;
    two_runs r;
};

// The block's last stretches and their pixels, which every window of the block comes into:
// taken once for the block rather than in each window's step into the stretch; and its first
// span: from four times the first window's length before its last stretch (so that both runs
// come into the stretch near one another: where they stand still in an earlier stretch they
// skip the rest of it, so that a long lead costs a few steps in each stretch it reaches over,
// far fewer than a second window). A span is held to the lane's number of segments, so that
// it cannot overflow.
template <int pictures>
AVX512_BODY inline void stretch_prepare(stretch_block &s, const stretch_row &row)
{
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const block_segments &b = s.b;
    s.last_stretch = _mm512_mask_i32gather_epi32(zero, b.covered, b.kl, row.starts, 4);
    const __m512i last_row = _mm512_mask_i32gather_epi32(zero, b.covered, b.kl, row.sy, 4);
    s.last_pixels[0] = s.last_pixels[1] = zero;
    for (int j = 0; j < pictures; ++j) {
        const alpha_row_picture &p = row.blends[j].p;
        const __mmask16 on = _mm512_mask_cmplt_epu32_mask(b.inside[j], last_row, _mm512_set1_epi32(p.height));
        if (on)
            s.last_pixels[j] = _mm512_mask_i32gather_epi32(
                zero, on, _mm512_add_epi32(_mm512_mullo_epi32(last_row, _mm512_set1_epi32(p.width)), b.column),
                p.pixels, 4);
    }
    s.pixels_row = s.pixels[0] = s.pixels[1] = zero;
    s.have = 0;
    s.segments = _mm512_add_epi32(_mm512_sub_epi32(b.kl, b.kf), one);
    const int32_t lead = 4 * std::min(row.window, 1 << 24);
    s.span = _mm512_min_epi32(s.segments,
                              _mm512_add_epi32(_mm512_sub_epi32(b.kl, s.last_stretch), _mm512_set1_epi32(1 + lead)));
}

// A window of the block's span: pixels whose window begins after their first segment start
// from 0 and from 255, the others from the frame at their first segment (a span is at most the
// lane's segments). Each lane takes its own first step at the loop's first, so that a lane
// under few segments does not wait for the others.
AVX512_BODY inline void window_begin(stretch_block &s, const stretch_row &row)
{
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), g_twice = g_into_both_lanes();
    const block_segments &b = s.b;
    const __m512i start = _mm512_sub_epi32(_mm512_add_epi32(b.kl, one), s.span);
    s.cut = _mm512_mask_cmpgt_epi32_mask(b.covered, start, b.kf);
    const __m512i lo = _mm512_mask_mov_epi32(s.d, s.cut, zero);
    const __m512i hi = _mm512_mask_mov_epi32(s.d, s.cut, _mm512_set1_epi32(-1));
    s.r = {_mm512_and_si512(lo, low_bytes), _mm512_and_si512(hi, low_bytes),
           _mm512_mask_mov_epi16(_mm512_shuffle_epi8(lo, g_twice), 0xAAAAAAAAu, _mm512_shuffle_epi8(hi, g_twice))};
    s.stalled = 0;
    s.held = hold_rows(row.sy, _mm512_mask_reduce_min_epi32(b.covered, start), b.k_last);
    s.k = start;
}

// One step of the block's window; false, with nothing done, once every lane has come past its
// last segment or stands still in its last stretch.
template <int pictures>
AVX512_BODY inline bool window_step(stretch_block &s, const stretch_row &row)
{
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const block_segments &b = s.b;
    // Stalled lanes blend on as their values stand: only the loop's end waits for them, not
    // the next steps' loads.
    const __mmask16 active = _mm512_mask_cmple_epi32_mask(b.covered, s.k, b.kl);
    if ((active & ~s.stalled) == 0)
        return false;
    const __m512i rows = rows_at(s.held, s.k, active, row.sy);
    // A lane whose source row is the one of its pixels at hand blends them again.
    const __mmask16 fresh = active & ~_mm512_mask_cmpeq_epi32_mask(s.have, rows, s.pixels_row);
    s.pixels_row = _mm512_mask_mov_epi32(s.pixels_row, fresh, rows);
    s.have |= fresh;
    const two_runs before = s.r;
    // Lanes in their last stretch take its pixels from the block's.
    const __mmask16 in_last = _mm512_mask_cmpge_epi32_mask(active, s.k, s.last_stretch);
    const __mmask16 fresh_lead = fresh & ~in_last, fresh_last = fresh & in_last;
    __m512i at = zero;
    bool have_at = false;
    for (int j = 0; j < pictures; ++j) {
        const alpha_row_picture &p = row.blends[j].p;
        const __mmask16 on = _mm512_mask_cmplt_epu32_mask(active & b.inside[j], rows, _mm512_set1_epi32(p.height));
        if (!on)
            continue;
        s.pixels[j] = _mm512_mask_mov_epi32(s.pixels[j], fresh_last, s.last_pixels[j]);
        if (on & fresh_lead) {
            if (!have_at || !row.same_width)
                at = _mm512_add_epi32(_mm512_mullo_epi32(rows, _mm512_set1_epi32(p.width)), b.column);
            have_at = true;
            // Gathered apart from the pixels at hand, so that no gather waits for the last.
            const __mmask16 taken = on & fresh_lead;
            s.pixels[j] =
                _mm512_mask_mov_epi32(s.pixels[j], taken, _mm512_mask_i32gather_epi32(zero, taken, at, p.pixels, 4));
        }
        blend(s.r, s.pixels[j], on, row.blends[j]);
    }
    // Lanes whose runs both come out of this step as they went in: the step's map holds both
    // values, and so do the later steps of its stretch, which apply the same map.
    const __mmask16 still = _mm512_mask_cmpeq_epi32_mask(active, s.r.lo_br, before.lo_br) &
                            _mm512_mask_cmpeq_epi32_mask(active, s.r.hi_br, before.hi_br) &
                            _mm512_mask_cmpeq_epi32_mask(active, s.r.g, before.g);
    s.stalled |= still & in_last;
    // A lane still in an earlier stretch goes on at the next stretch's first segment.
    const __mmask16 lead_still = still & ~in_last;
    s.k = lead_still ? _mm512_mask_i32gather_epi32(s.k, lead_still, s.k, row.ends, 4) : s.k;
    s.k = _mm512_add_epi32(s.k, one);
    return true;
}

// Whether the window just run gives the block's pixels: it started every pixel from the
// frame's value, or both runs ended equal.
AVX512_BODY inline bool window_settled(const stretch_block &s)
{
    return s.cut == 0 || runs_agree(s.r);
}

// The next window of the block: twice as long, held to the lanes' segments.
AVX512_BODY inline void window_grow(stretch_block &s)
{
    s.span = _mm512_min_epi32(s.segments, _mm512_slli_epi32(s.span, 1));
}

// The block's windows after a first that did not settle it, each twice the last, until one does.
template <int pictures>
AVX512_BODY inline void later_windows(stretch_block &s, const stretch_row &row)
{
    do {
        window_grow(s);
        window_begin(s, row);
        while (window_step<pictures>(s, row)) {
        }
    } while (!window_settled(s));
}

// The blocks at bx and bx + 16 of a row (either may lie under no segment), their windows run
// side by side in one loop, and their pixels stored.
template <int pictures>
AVX512_BODY void blocks_side_by_side(uint32_t *row, int32_t bx, const row_span &span, const stretch_row &walk);

} // namespace alpha_row_detail
