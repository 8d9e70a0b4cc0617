// Rows whose source rows stand for many segments at a time: the sixteen-pixel body's loop
// that walks each pixel stretch by stretch of equal source rows.
#include "gfx/alpha_row_suffix16.h"

#include <vector>

namespace alpha_row_detail {

namespace {

// Per segment k of a row, the first segment of the stretch of equal source rows that holds k:
// the highest j <= k where the source row changes (segment 0 counts as a change), sixteen
// segments at a time by a running maximum across the lanes.
WIDE512 void stretch_starts(const int32_t *sy, int32_t segments, std::vector<int32_t> &starts)
{
    starts.resize(static_cast<size_t>(segments));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i carry = zero; // the last segment's stretch start, in every lane
    for (int32_t k = 0; k < segments; k += 16) {
        const auto in = static_cast<__mmask16>(lanes_between(0, segments - k));
        const auto has_before = static_cast<__mmask16>(k > 0 ? in : in & ~1u);
        const __mmask16 same = _mm512_mask_cmpeq_epi32_mask(has_before, _mm512_maskz_loadu_epi32(in, sy + k),
                                                            _mm512_maskz_loadu_epi32(has_before, sy + k - 1));
        __m512i v = _mm512_maskz_add_epi32(static_cast<__mmask16>(~same), iota, _mm512_set1_epi32(k));
        v = _mm512_max_epi32(v, _mm512_alignr_epi32(v, zero, 15));
        v = _mm512_max_epi32(v, _mm512_alignr_epi32(v, zero, 14));
        v = _mm512_max_epi32(v, _mm512_alignr_epi32(v, zero, 12));
        v = _mm512_max_epi32(v, _mm512_alignr_epi32(v, zero, 8));
        v = _mm512_max_epi32(v, carry);
        _mm512_mask_storeu_epi32(starts.data() + k, in, v);
        carry = _mm512_permutexvar_epi32(_mm512_set1_epi32(15), v);
    }
}

// Per segment k of a row, the last segment of the stretch of equal source rows that holds k:
// the lowest j >= k after which the source row changes (the row's last segment counts), sixteen
// segments at a time by a running minimum across the lanes, from the row's end down.
WIDE512 void stretch_ends(const int32_t *sy, int32_t segments, std::vector<int32_t> &ends)
{
    ends.resize(static_cast<size_t>(segments));
    const __m512i none = _mm512_set1_epi32(INT32_MAX);
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i carry = none; // the stretch end of the segment above the block, in every lane
    for (int32_t k = (segments - 1) / 16 * 16; k >= 0; k -= 16) {
        const auto in = static_cast<__mmask16>(lanes_between(0, segments - k));
        const auto has_after = static_cast<__mmask16>(lanes_between(0, segments - 1 - k));
        const __mmask16 same = _mm512_mask_cmpeq_epi32_mask(has_after, _mm512_maskz_loadu_epi32(has_after, sy + k + 1),
                                                            _mm512_maskz_loadu_epi32(in, sy + k));
        __m512i v = _mm512_mask_mov_epi32(_mm512_add_epi32(iota, _mm512_set1_epi32(k)), same, none);
        v = _mm512_min_epi32(v, _mm512_alignr_epi32(none, v, 1));
        v = _mm512_min_epi32(v, _mm512_alignr_epi32(none, v, 2));
        v = _mm512_min_epi32(v, _mm512_alignr_epi32(none, v, 4));
        v = _mm512_min_epi32(v, _mm512_alignr_epi32(none, v, 8));
        v = _mm512_min_epi32(v, carry);
        _mm512_mask_storeu_epi32(ends.data() + k, in, v);
        carry = _mm512_permutexvar_epi32(_mm512_setzero_si512(), v);
    }
}

// The block's pixels over windows of their last segments from 0 and 255, as suffixes16 runs
// them, for a row whose source rows stand for many segments at a time. A pixel's blend depends
// on nothing but the segment's source row (its column and the row's alphas are fixed), so the
// segments of one stretch of equal source rows apply one map f. A lane whose two runs come out
// of a segment k as they went in (f(v) = v for both) holds both values through every later
// segment of k's stretch. In the stretch that runs to its last segment it stops there (it
// blends on with the others, which leaves its values as they are, but the loop does not wait
// for it); in an earlier one it goes on at the next stretch's first segment, so that a window
// that reaches back over many stretches takes a few steps in each rather than all of them.
// Runs from 0 and 255 that start within the last stretch stall at the lowest and the highest
// fixed point of f, apart wherever f has more than one: each lane's first window therefore
// starts some segments before its last stretch. As in suffixes16, a pixel whose two runs end
// equal has the value every start leads to, and one whose window reaches its first segment
// starts from the frame's value. The last window's low run (B and R, and G in the low 16-bit
// lanes).
WIDE512 two_runs stretch_windows(__m512i d, const block_segments &b, const int32_t *sy, const int32_t *starts,
                                 const int32_t *ends, std::span<const picture_blend> blends, bool same_width,
                                 int32_t window)
{
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), g_twice = g_into_both_lanes();
    // Each lane's last stretch begins here.
    const __m512i last_stretch = _mm512_mask_i32gather_epi32(zero, b.covered, b.kl, starts, 4);
    two_runs r;
    // Each lane's source pixels of the row pixels_row (where have): a lane takes its pixels
    // again only where its source row changes, some once in a stretch.
    __m512i pixels_row = zero, pixels[2] = {zero, zero};
    __mmask16 have = 0;
    // The pixels of each lane's last stretch, which every window of the block comes into: taken
    // once for the block rather than in each window's step into the stretch.
    const __m512i last_row = _mm512_mask_i32gather_epi32(zero, b.covered, b.kl, sy, 4);
    __m512i last_pixels[2] = {zero, zero};
    for (size_t j = 0; j < blends.size(); ++j) {
        const alpha_row_picture &p = blends[j].p;
        const __mmask16 on = _mm512_mask_cmplt_epu32_mask(b.inside[j], last_row, _mm512_set1_epi32(p.height));
        if (on)
            last_pixels[j] = _mm512_mask_i32gather_epi32(
                zero, on, _mm512_add_epi32(_mm512_mullo_epi32(last_row, _mm512_set1_epi32(p.width)), b.column),
                p.pixels, 4);
    }
    // Each lane's window: its last span segments, at first from four times the first window's
    // length before its last stretch (so that both runs come into the stretch near one another:
    // where they stand still in an earlier stretch they skip the rest of it, so that a long lead
    // costs a few steps in each stretch it reaches over, far fewer than a second window), and
    // twice as long each time the runs end apart somewhere in the block.
    // (A span is held to the lane's number of segments, so that it cannot overflow.)
    const __m512i segments = _mm512_add_epi32(_mm512_sub_epi32(b.kl, b.kf), one);
    const int32_t lead = 4 * std::min(window, 1 << 24);
    __m512i span = _mm512_min_epi32(
        segments, _mm512_add_epi32(_mm512_sub_epi32(b.kl, last_stretch), _mm512_set1_epi32(1 + lead)));
    for (;; span = _mm512_min_epi32(segments, _mm512_slli_epi32(span, 1))) {
        // Pixels whose window begins after their first segment start from 0 and from 255, the
        // others from the frame at their first segment (a span is at most the lane's segments):
        // each lane takes its own first step at the loop's first, so that a lane under few
        // segments does not wait for the others.
        const __m512i start = _mm512_sub_epi32(_mm512_add_epi32(b.kl, one), span);
        const __mmask16 cut = _mm512_mask_cmpgt_epi32_mask(b.covered, start, b.kf);
        const __m512i lo = _mm512_mask_mov_epi32(d, cut, zero);
        const __m512i hi = _mm512_mask_mov_epi32(d, cut, _mm512_set1_epi32(-1));
        r = {_mm512_and_si512(lo, low_bytes), _mm512_and_si512(hi, low_bytes),
             _mm512_mask_mov_epi16(_mm512_shuffle_epi8(lo, g_twice), 0xAAAAAAAAu, _mm512_shuffle_epi8(hi, g_twice))};
        __mmask16 stalled = 0;
        const int32_t k_first = _mm512_mask_reduce_min_epi32(b.covered, start);
        const held_rows held = hold_rows(sy, k_first, b.k_last);
        for (__m512i k = start;;) {
            // Stalled lanes blend on as their values stand: only the loop's end waits for them,
            // not the next steps' loads.
            const __mmask16 active = _mm512_mask_cmple_epi32_mask(b.covered, k, b.kl);
            if ((active & ~stalled) == 0)
                break;
            const __m512i rows = rows_at(held, k, active, sy);
            // A lane whose source row is the one of its pixels at hand blends them again.
            const __mmask16 fresh = active & ~_mm512_mask_cmpeq_epi32_mask(have, rows, pixels_row);
            pixels_row = _mm512_mask_mov_epi32(pixels_row, fresh, rows);
            have |= fresh;
            const two_runs before = r;
            // Lanes in their last stretch take its pixels from the block's.
            const __mmask16 in_last = _mm512_mask_cmpge_epi32_mask(active, k, last_stretch);
            const __mmask16 fresh_lead = fresh & ~in_last, fresh_last = fresh & in_last;
            __m512i at = zero;
            bool have_at = false;
            for (size_t j = 0; j < blends.size(); ++j) {
                const alpha_row_picture &p = blends[j].p;
                const __mmask16 on =
                    _mm512_mask_cmplt_epu32_mask(active & b.inside[j], rows, _mm512_set1_epi32(p.height));
                if (!on)
                    continue;
                pixels[j] = _mm512_mask_mov_epi32(pixels[j], fresh_last, last_pixels[j]);
                if (on & fresh_lead) {
                    if (!have_at || !same_width)
                        at = _mm512_add_epi32(_mm512_mullo_epi32(rows, _mm512_set1_epi32(p.width)), b.column);
                    have_at = true;
                    // Gathered apart from the pixels at hand, so that no gather waits for the last.
                    const __mmask16 taken = on & fresh_lead;
                    pixels[j] = _mm512_mask_mov_epi32(pixels[j], taken,
                                                      _mm512_mask_i32gather_epi32(zero, taken, at, p.pixels, 4));
                }
                blend(r, pixels[j], on, blends[j]);
            }
            // Lanes whose runs both come out of this step as they went in: the step's map holds
            // both values, and so do the later steps of its stretch, which apply the same map.
            const __mmask16 still = _mm512_mask_cmpeq_epi32_mask(active, r.lo_br, before.lo_br) &
                                    _mm512_mask_cmpeq_epi32_mask(active, r.hi_br, before.hi_br) &
                                    _mm512_mask_cmpeq_epi32_mask(active, r.g, before.g);
            stalled |= still & in_last;
            // A lane still in an earlier stretch goes on at the next stretch's first segment.
            const __mmask16 lead_still = still & ~in_last;
            k = lead_still ? _mm512_mask_i32gather_epi32(k, lead_still, k, ends, 4) : k;
            k = _mm512_add_epi32(k, one);
        }
        // A window that starts every pixel from the frame's value ends where the frame would.
        if (cut == 0 || runs_agree(r))
            break;
    }
    return r;
}

} // namespace

// A row whose source rows stand for many segments at a time, block by block (stretch_windows).
WIDE512 void settling_row(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                          const int32_t *last, std::span<const int32_t> sy, std::span<const picture_blend> blends,
                          bool same_width, int32_t window)
{
    thread_local std::vector<int32_t> starts, ends;
    stretch_starts(sy.data(), static_cast<int32_t>(sy.size()), starts);
    stretch_ends(sy.data(), static_cast<int32_t>(sy.size()), ends);
    constexpr int32_t lanes = 16;
    for (int32_t bx = from / lanes * lanes; bx < to; bx += lanes) {
        block_segments b;
        __m512i d;
        if (!block_at(bx, {from, to, shift, first, last}, row, blends, b, d))
            continue;
        store_block(row, bx, b.covered,
                    stretch_windows(d, b, sy.data(), starts.data(), ends.data(), blends, same_width, window), d);
    }
}

// Whether most of a row's neighbouring segments share their source row: no more than one
// segment in sixteen takes another than the one before it.
WIDE512 bool stands_still_mostly(const int32_t *sy, int32_t segments)
{
    int32_t changes = 0;
    const int32_t most = segments / 16;
    for (int32_t j = 1; j < segments; j += 16) {
        const auto in = static_cast<__mmask16>(lanes_between(0, segments - j));
        changes += __builtin_popcount(_mm512_mask_cmpneq_epi32_mask(in, _mm512_maskz_loadu_epi32(in, sy + j),
                                                                    _mm512_maskz_loadu_epi32(in, sy + j - 1)));
        if (changes > most)
            return false;
    }
    return true;
}

} // namespace alpha_row_detail
