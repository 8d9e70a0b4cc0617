// A row's segments worked out from each pixel's last segments: the AVX2 body, eight pixels a
// block, each lane gathering the source pixels of its own segments.
//
// It gives what drawing the segments in turn gives for the reason told in alpha_row_suffix.h:
// each blend it applies is the built-in table's map of the old byte, T[s] + floor(w d / 127)
// (worked out exactly by the multipliers of alpha_row_multiplier, or by builtin_blend_div127 where the
// pixels' own alpha picks w per pixel), which never lowers as d rises; so a byte that ends
// equal from 0 and from 255 ends so from any start. A pixel's runs start from the frame's own
// value where its window reaches its first segment, and a block is settled only when every
// covered pixel's runs agree in B, G and R (or every window reached the first segment).
#include "gfx/alpha_row_bodies.h"

#include "gfx/alpha_row_blocks.h"

#include "gfx/builtin_blend.h"

#include <immintrin.h>

#include <algorithm>

namespace alpha_row_detail {

namespace {

#define AVX2_BODY __attribute__((target("avx2")))

// All ones in the lanes lo .. hi - 1 of a block of 8 (iota: 0 .. 7).
AVX2_BODY inline __m256i lanes_between(__m256i iota, int32_t lo, int32_t hi)
{
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(lo), iota),
                               _mm256_cmpgt_epi32(_mm256_set1_epi32(hi), iota));
}

// The largest of the eight lanes.
AVX2_BODY inline int32_t lanes_max(__m256i v)
{
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}

// One bit per lane of a mask of whole lanes.
AVX2_BODY inline int lane_bits(__m256i mask)
{
    return _mm256_movemask_ps(_mm256_castsi256_ps(mask));
}

// The two runs of a block, from the lowest and from the highest start: the B and R bytes of
// each in 16-bit lanes, and the G bytes of both in one register, the low run's in the low half
// of each pixel and the high run's in the high half, so that a blend takes three registers
// rather than four. The A bytes are not worked out: the frame's are put back when the block
// is written.
struct two_runs {
    __m256i lo_br, hi_br, g;
};

// A picture's blend with what does not change from pixel to pixel: the table row of a constant
// alpha (and of opaque pixels at that alpha) and the multipliers of its two terms.
struct picture_blend {
    alpha_row_picture p;
    uint8_t row;
    int16_t of_source, of_frame;
};

// The pixels a step of a block's window takes from each picture, on the lanes on (bits: one
// bit a lane, 0 where the picture takes none); kept for the window's last steps, which a
// longer window, run when the first does not settle the block, takes again.
struct step_pixels {
    __m256i s[2], on[2];
    int bits[2];
};

// v on the lanes on, run elsewhere (all: every lane on).
AVX2_BODY inline __m256i take(__m256i run, __m256i v, __m256i on, bool all)
{
    return all ? v : _mm256_blendv_epi8(run, v, on);
}

// The source pixels s blended into both runs on the lanes on (into the low run's B and R
// without both; the G register takes it in both halves, which stay equal where the runs
// agree).
template <bool both = true>
AVX2_BODY inline void blend(two_runs &r, __m256i s, __m256i on, int bits, const picture_blend &b)
{
    const __m256i low_bytes = _mm256_set1_epi32(0x00FF00FF);
    // Each pixel's G byte into both its 16-bit halves.
    const __m256i g_twice = _mm256_setr_epi8(1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128,
                                             1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128);
    const __m256i sbr = _mm256_and_si256(s, low_bytes), sg = _mm256_shuffle_epi8(s, g_twice);
    const bool all = bits == 0xFF;
    // Opaque where every lane on has all the bits of A.
    if (!b.p.own || _mm256_testc_si256(s, _mm256_and_si256(on, _mm256_set1_epi32(static_cast<int>(0xFF000000u))))) {
        // One row of the table for every lane: the constant alpha's, or the own alpha's for
        // opaque pixels.
        if (b.row == 0)
            return; // the frame as it is
        if (b.row == 127) {
            r.lo_br = take(r.lo_br, sbr, on, all);
            r.g = take(r.g, sg, on, all);
            if constexpr (both)
                r.hi_br = take(r.hi_br, sbr, on, all);
            return;
        }
        const __m256i ms = _mm256_set1_epi16(b.of_source), md = _mm256_set1_epi16(b.of_frame);
        const __m256i tbr = _mm256_mulhi_epu16(sbr, ms), tg = _mm256_mulhi_epu16(sg, ms);
        r.lo_br = take(r.lo_br, _mm256_add_epi16(tbr, _mm256_mulhi_epu16(r.lo_br, md)), on, all);
        r.g = take(r.g, _mm256_add_epi16(tg, _mm256_mulhi_epu16(r.g, md)), on, all);
        if constexpr (both)
            r.hi_br = take(r.hi_br, _mm256_add_epi16(tbr, _mm256_mulhi_epu16(r.hi_br, md)), on, all);
        return;
    }
    // Each pixel's row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its halves.
    const __m256i a = _mm256_srli_epi32(s, 24);
    const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i h = b.p.alpha == 255 ? _mm256_srli_epi16(a2, 1)
                                       : _mm256_srli_epi16(_mm256_mullo_epi16(a2, _mm256_set1_epi16(b.p.alpha)), 9);
    const __m256i hd = _mm256_sub_epi16(_mm256_set1_epi16(127), h);
    const __m256i tbr = builtin_blend_div127_avx2(_mm256_mullo_epi16(sbr, h)), tg = builtin_blend_div127_avx2(_mm256_mullo_epi16(sg, h));
    r.lo_br = take(r.lo_br, _mm256_add_epi16(tbr, builtin_blend_div127_avx2(_mm256_mullo_epi16(r.lo_br, hd))), on, all);
    r.g = take(r.g, _mm256_add_epi16(tg, builtin_blend_div127_avx2(_mm256_mullo_epi16(r.g, hd))), on, all);
    if constexpr (both)
        r.hi_br = take(r.hi_br, _mm256_add_epi16(tbr, builtin_blend_div127_avx2(_mm256_mullo_epi16(r.hi_br, hd))), on, all);
}

// Both runs end equal in B, G and R of every pixel.
AVX2_BODY inline bool runs_agree(const two_runs &r)
{
    const __m256i g_differ = _mm256_slli_epi32(_mm256_xor_si256(r.g, _mm256_srli_epi32(r.g, 16)), 16);
    const __m256i differ = _mm256_or_si256(_mm256_xor_si256(r.lo_br, r.hi_br), g_differ);
    return _mm256_testz_si256(differ, differ);
}

// How far a row's segments are known to take their source rows by turns: every segment from
// the third through segment through takes the source row of the one two before it, so that
// segment k up to there takes sy[k % 2].
struct turns_known {
    int32_t through = 1;
};

// Whether segments 2 .. k take their source rows by turns, reading sy no further than k (the
// row's last segment may be any pixel's last); the check goes on from where it stopped.
AVX2_BODY inline bool by_turns_through(const int32_t *sy, int32_t k, turns_known &known)
{
    while (known.through < k) {
        const int32_t j = known.through + 1;
        if (k - j >= 7) {
            const __m256i same = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(sy + j)),
                                                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sy + j - 2)));
            if (lane_bits(same) != 0xFF)
                return false;
            known.through += 8;
        } else {
            if (sy[j] != sy[j - 2])
                return false;
            ++known.through;
        }
    }
    return true;
}

// A block of pixels whose segments take their source rows by turns (even segments sy_even, odd
// ones sy_odd), run from the frame's values d: each picture gives a lane one source pixel for
// its even segments and one for its odd ones, gathered once, and a pixel's blends repeat every
// second segment. So a lane whose value after step i (2 or more) is its value after step i - 2
// holds it every second step up to its last segment, and the lanes stop when every lane still
// going has come round so. The result on the covered lanes, the frame's A bytes kept.
template <size_t np>
AVX2_BODY void block_by_turns(uint32_t *px, __m256i d, __m256i covered, __m256i kf, __m256i kl, __m256i column,
                         const __m256i *inside, int32_t sy_even, int32_t sy_odd, const picture_blend *blends)
{
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    const __m256i g_twice = _mm256_setr_epi8(1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128,
                                             1, -128, 1, -128, 5, -128, 5, -128, 9, -128, 9, -128, 13, -128, 13, -128);
    // Per picture, the lanes and the source pixels of the even and of the odd segments.
    __m256i on_at[np][2], s_at[np][2];
    for (size_t j = 0; j < np; ++j)
        for (int32_t odd = 0; odd < 2; ++odd) {
            const alpha_row_picture &p = blends[j].p;
            const int32_t rows = odd ? sy_odd : sy_even;
            on_at[j][odd] = rows >= 0 && rows < p.height ? inside[j] : zero;
            s_at[j][odd] = _mm256_testz_si256(on_at[j][odd], on_at[j][odd])
                               ? zero
                               : _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int *>(p.pixels),
                                                             _mm256_add_epi32(_mm256_set1_epi32(rows * p.width), column),
                                                             on_at[j][odd], 4);
        }
    const __m256i br = _mm256_and_si256(d, _mm256_set1_epi32(0x00FF00FF));
    two_runs r{br, br, _mm256_shuffle_epi8(d, g_twice)};
    two_runs out = r, before1 = r, before2 = r;
    for (int32_t i = 0;; ++i) {
        const __m256i k = _mm256_add_epi32(kf, _mm256_set1_epi32(i));
        const __m256i active = _mm256_andnot_si256(_mm256_cmpgt_epi32(k, kl), covered);
        if (_mm256_testz_si256(active, active))
            break;
        const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(k, one), one);
        for (size_t j = 0; j < np; ++j) {
            const __m256i on = _mm256_and_si256(active, _mm256_blendv_epi8(on_at[j][0], on_at[j][1], odd));
            const int bits = lane_bits(on);
            if (bits)
                blend<false>(r, _mm256_blendv_epi8(s_at[j][0], s_at[j][1], odd), on, bits, blends[j]);
        }
        const __m256i ends = _mm256_and_si256(active, _mm256_cmpeq_epi32(k, kl));
        out.lo_br = _mm256_blendv_epi8(out.lo_br, r.lo_br, ends);
        out.g = _mm256_blendv_epi8(out.g, r.g, ends);
        const __m256i going = _mm256_andnot_si256(ends, active);
        if (i >= 2 && _mm256_testz_si256(_mm256_or_si256(_mm256_xor_si256(r.lo_br, before2.lo_br),
                                                         _mm256_xor_si256(r.g, before2.g)),
                                         going)) {
            // Lanes an even number of steps before their last segment hold the values they
            // have now, the others those of the step before.
            const __m256i odd_left = _mm256_and_si256(
                going, _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_sub_epi32(kl, k), one), one));
            out.lo_br = _mm256_blendv_epi8(_mm256_blendv_epi8(out.lo_br, r.lo_br, going), before1.lo_br, odd_left);
            out.g = _mm256_blendv_epi8(_mm256_blendv_epi8(out.g, r.g, going), before1.g, odd_left);
            break;
        }
        before2 = before1;
        before1 = r;
    }
    const __m256i g = _mm256_slli_epi32(_mm256_and_si256(out.g, _mm256_set1_epi32(0xFF)), 8);
    const __m256i pixels = _mm256_or_si256(_mm256_or_si256(out.lo_br, g),
                                           _mm256_and_si256(d, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
    _mm256_maskstore_epi32(reinterpret_cast<int *>(px), covered, pixels);
}

// The row's blocks from the left while their segments take source rows by turns
// (block_by_turns); the first block left for the windows' loop (past to where none is).
// Out of line, so that the windows' loop keeps its registers.
template <size_t np>
AVX2_BODY __attribute__((noinline)) int32_t blocks_by_turns(uint32_t *row, int32_t from, int32_t to, int32_t shift,
                                                       const int32_t *first, const int32_t *last, const int32_t *sy,
                                                       const picture_blend *blends)
{
    constexpr int32_t lanes = 8;
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    turns_known known;
    int32_t bx = from / lanes * lanes;
    for (; bx < to; bx += lanes) {
        const __m256i in_range = lanes_between(iota, from - bx, to - bx);
        const __m256i kl = _mm256_maskload_epi32(last + bx, in_range);
        const __m256i kf = _mm256_maskload_epi32(first + bx, in_range);
        const __m256i covered = _mm256_andnot_si256(_mm256_cmpgt_epi32(kf, kl), in_range);
        if (_mm256_testz_si256(covered, covered))
            continue;
        const int32_t k_last = lanes_max(_mm256_and_si256(kl, covered)); // covered lanes' segments are >= 0
        if (!by_turns_through(sy, k_last, known))
            break;
        __m256i inside[np];
        for (size_t j = 0; j < np; ++j)
            inside[j] = _mm256_and_si256(lanes_between(iota, blends[j].p.lo - bx, blends[j].p.hi - bx), covered);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + bx), covered);
        block_by_turns<np>(row + bx, d, covered, kf, kl, _mm256_add_epi32(_mm256_set1_epi32(bx - shift), iota), inside,
                           sy[0], k_last >= 1 ? sy[1] : sy[0], blends);
    }
    return bx;
}

// The body for np pictures (1 or 2), so that the loops over them unroll.
template <size_t np>
AVX2_BODY void suffixes_avx2_body(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                         const int32_t *last, const int32_t *sy, std::span<const alpha_row_picture> pictures,
                         int32_t window)
{
    constexpr int32_t lanes = 8;
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low_bytes = _mm256_set1_epi32(0x00FF00FF), zero = _mm256_setzero_si256();
    picture_blend blends[2];
    for (size_t j = 0; j < np; ++j) {
        const alpha_row_blend b = alpha_row_blend_of(nullptr, 0, 0, pictures[j].alpha, pictures[j].own);
        blends[j] = {pictures[j], b.row, b.of_source, b.of_frame};
    }
    const bool one_width = np == 2 && pictures[0].width == pictures[1].width;
    // One more entry than kept, written by the steps further back and never read.
    constexpr int32_t kept_steps = 64;
    step_pixels steps[kept_steps + 1];
    // Where the segments over the row's first blocks take their source rows by turns (a swing
    // at half its period, or standing still), their pixels come round after a few segments,
    // whatever they start from: those blocks run from the frame's values until they do,
    // rather than from 0 and 255 over windows that cannot settle.
    for (int32_t bx = blocks_by_turns<np>(row, from, to, shift, first, last, sy, blends); bx < to; bx += lanes) {
        const __m256i in_range = lanes_between(iota, from - bx, to - bx);
        const __m256i kl = _mm256_maskload_epi32(last + bx, in_range);
        const __m256i kf = _mm256_maskload_epi32(first + bx, in_range);
        const __m256i covered = _mm256_andnot_si256(_mm256_cmpgt_epi32(kf, kl), in_range);
        if (_mm256_testz_si256(covered, covered))
            continue;
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int *>(row + bx), covered);
        // Every lane covered and each lane's last segment one past the lane before's (steps of
        // 1, the usual block): lane L's segment at any step is then lane 0's plus L, so a
        // step's source rows are eight side by side in sy, read by one load.
        const bool rising = lane_bits(covered) == 0xFF &&
                            lane_bits(_mm256_cmpeq_epi32(
                                kl, _mm256_add_epi32(_mm256_permutevar8x32_epi32(kl, zero), iota))) == 0xFF;
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(bx - shift), iota); // the source column
        __m256i inside[2];
        for (size_t j = 0; j < np; ++j)
            inside[j] = _mm256_and_si256(lanes_between(iota, pictures[j].lo - bx, pictures[j].hi - bx), covered);
        // The most segments over one pixel of the block: a window as long starts every pixel
        // from its first segment and the frame's value.
        const int32_t longest =
            lanes_max(_mm256_and_si256(_mm256_sub_epi32(kl, _mm256_sub_epi32(kf, _mm256_set1_epi32(1))), covered));
        two_runs r;
        int32_t known = 0; // the last steps whose pixels are in steps
        for (int32_t w = std::min(window, longest);; w = std::min(2 * w, longest)) {
            const __m256i start = _mm256_sub_epi32(kl, _mm256_set1_epi32(w - 1));
            // Pixels whose window begins after their first segment start from 0 and from 255.
            const __m256i cut = _mm256_and_si256(_mm256_cmpgt_epi32(start, kf), covered);
            const __m256i lo = _mm256_andnot_si256(cut, d), hi = _mm256_or_si256(d, cut);
            r = {_mm256_and_si256(lo, low_bytes), _mm256_and_si256(hi, low_bytes),
                 _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(lo, 8), _mm256_set1_epi32(0xFF)),
                                 _mm256_and_si256(_mm256_slli_epi32(hi, 8), _mm256_set1_epi32(0x00FF0000)))};
            // The steps a shorter window did not take, gathered; those it took, from steps.
            const int32_t lane0_at_step0 = _mm256_cvtsi256_si32(kl) - (w - 1); // lane 0's segment at step 0
            for (int32_t i = 0; i < w - known; ++i) {
                // Every lane's segment of this step is its last but back.
                const int32_t back = w - 1 - i;
                step_pixels &g = steps[std::min(back, kept_steps)];
                const __m256i k = _mm256_add_epi32(start, _mm256_set1_epi32(i));
                const __m256i active = _mm256_andnot_si256(_mm256_cmpgt_epi32(kf, k), covered);
                g.bits[0] = g.bits[1] = 0;
                if (_mm256_testz_si256(active, active))
                    continue;
                // A lane whose segment lies before segment 0 is not active (none is over it);
                // while lane 0's does, the step's rows are gathered, so that no address
                // before sy is formed.
                const __m256i rows = rising && lane0_at_step0 + i >= 0
                                         ? _mm256_maskload_epi32(sy + lane0_at_step0 + i, active)
                                         : _mm256_mask_i32gather_epi32(zero, sy, k, active, 4);
                // Each lane's source row's first pixel, once for both pictures where they are
                // as wide.
                const __m256i row_at0 = _mm256_mullo_epi32(rows, _mm256_set1_epi32(pictures[0].width));
                for (size_t j = 0; j < np; ++j) {
                    const alpha_row_picture &p = pictures[j];
                    const __m256i in_picture = _mm256_andnot_si256(
                        _mm256_cmpgt_epi32(zero, rows), _mm256_cmpgt_epi32(_mm256_set1_epi32(p.height), rows));
                    const __m256i on = _mm256_and_si256(_mm256_and_si256(active, inside[j]), in_picture);
                    const int bits = lane_bits(on);
                    g.bits[j] = bits;
                    if (!bits)
                        continue;
                    g.on[j] = on;
                    const __m256i row_at = j == 0 || one_width ? row_at0
                                                               : _mm256_mullo_epi32(rows, _mm256_set1_epi32(p.width));
                    const __m256i at = _mm256_add_epi32(row_at, column);
                    g.s[j] = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int *>(p.pixels), at, on, 4);
                    blend(r, g.s[j], on, bits, blends[j]);
                }
            }
            // Where the runs already agree, the low one alone carries the value on.
            const bool one_run = known > 0 && runs_agree(r);
            for (int32_t back = known - 1; back >= 0; --back) {
                const step_pixels &g = steps[back];
                for (size_t j = 0; j < np; ++j)
                    if (g.bits[j]) {
                        if (one_run)
                            blend<false>(r, g.s[j], g.on[j], g.bits[j], blends[j]);
                        else
                            blend(r, g.s[j], g.on[j], g.bits[j], blends[j]);
                    }
            }
            if (one_run)
                r.hi_br = r.lo_br;
            known = std::min(w, kept_steps);
            // Settled where both runs end equal in every colour byte; a window as long as the
            // longest ran every pixel from the frame's value.
            if (runs_agree(r) || w >= longest)
                break;
        }
        const __m256i g = _mm256_slli_epi32(_mm256_and_si256(r.g, _mm256_set1_epi32(0xFF)), 8);
        const __m256i out = _mm256_or_si256(_mm256_or_si256(r.lo_br, g),
                                            _mm256_and_si256(d, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
        _mm256_maskstore_epi32(reinterpret_cast<int *>(row + bx), covered, out);
    }
}

#undef AVX2_BODY

} // namespace

void suffixes_avx2(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first, const int32_t *last,
                   const int32_t *sy, std::span<const alpha_row_picture> pictures, int32_t window)
{
    if (pictures.size() >= 2)
        suffixes_avx2_body<2>(row, from, to, shift, first, last, sy, pictures, window);
    else if (pictures.size() == 1)
        suffixes_avx2_body<1>(row, from, to, shift, first, last, sy, pictures, window);
}

} // namespace alpha_row_detail
