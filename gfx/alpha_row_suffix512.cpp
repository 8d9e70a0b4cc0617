// A row's segments worked out from each pixel's last segments: the AVX-512 body, sixteen
// pixels a block, each lane gathering the source pixels of its own segments.
#include "gfx/alpha_row_suffix.h"

#include "gfx/alpha_row_blocks.h"
#include "gfx/alpha_row_suffix8.h"
#include "gfx/vector_lanes.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

#define WIDE512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq,bmi,bmi2")))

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

// The two runs of a block, from the lowest and from the highest start, in 16-bit lanes: B and
// R of each, and G of both side by side (the low run's below), so that three registers hold
// what both runs need. The A bytes are not worked out: the frame's are put back when the block
// is written.
struct two_runs {
    __m512i lo_br, hi_br, g;
};

// The byte shuffle that puts each pixel's G into both its 16-bit lanes (the high bytes 0).
WIDE512 inline __m512i g_into_both_lanes()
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
WIDE512 inline void blend(two_runs &r, __m512i s, __mmask16 on, const picture_blend &b)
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
    const __m512i tbr = div127(_mm512_mullo_epi16(sbr, h));
    r.lo_br = _mm512_mask_add_epi32(r.lo_br, on, tbr, div127(_mm512_mullo_epi16(r.lo_br, hd)));
    r.g = _mm512_mask_add_epi32(r.g, on, div127(_mm512_mullo_epi16(sg, h)), div127(_mm512_mullo_epi16(r.g, hd)));
    if constexpr (both)
        r.hi_br = _mm512_mask_add_epi32(r.hi_br, on, tbr, div127(_mm512_mullo_epi16(r.hi_br, hd)));
}

// The pixels a step of a block's window takes from each picture, on the lanes on; kept for
// the window's last steps, which a longer window, run when the first does not settle the block,
// takes again.
struct step_pixels {
    __m512i s[2];
    __mmask16 on[2];
};

// Both runs end equal in every colour byte of every pixel.
WIDE512 inline bool runs_agree(const two_runs &r)
{
    return (_mm512_cmpneq_epi16_mask(r.lo_br, r.hi_br) | _mm512_cmpneq_epi16_mask(r.g, _mm512_rol_epi32(r.g, 16))) == 0;
}

// The lowest k (low < k <= last) such that every segment after k up to last takes the source
// row of the segment two before it: from k on a pixel's blends repeat every second segment.
WIDE512 int32_t alternating_from(const int32_t *sy, int32_t low, int32_t last)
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

WIDE512 inline held_rows hold_rows(const int32_t *sy, int32_t k_first, int32_t k_last)
{
    held_rows h{k_last - k_first < 64, k_first, {}};
    if (h.in_registers)
        for (int32_t j = 0; j < 4; ++j)
            h.held[j] = _mm512_maskz_loadu_epi32(
                static_cast<__mmask16>(lanes_between(0, k_last + 1 - k_first - 16 * j)), sy + k_first + 16 * j);
    return h;
}

// The source rows of the active lanes' segments k.
WIDE512 inline __m512i rows_at(const held_rows &h, __m512i k, __mmask16 active, const int32_t *sy)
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
WIDE512 inline bool block_at(int32_t bx, const row_span &span, const uint32_t *row,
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
WIDE512 inline void store_block(uint32_t *row, int32_t bx, __mmask16 covered, const two_runs &r, __m512i d)
{
    const __m512i out = _mm512_or_si512(r.lo_br, _mm512_slli_epi32(r.g, 8));
    _mm512_mask_storeu_epi32(row + bx, covered, _mm512_mask_mov_epi8(out, 0x8888888888888888ull, d));
}

// The block's pixels run from the frame's values d through all their segments, each lane's step
// i its segment kf + i, for a row whose every segment from the third on takes the source row of
// the one two before it: a pixel's blends then repeat every second segment, so a lane whose
// value after step i (2 or more) is that after step i - 2 holds it every second step to its
// last segment, and the lanes stop there. The pixels' values in the low run's lanes (B and R,
// and G in both of its 16-bit lanes).
WIDE512 two_runs from_frame(__m512i d, const block_segments &b, const int32_t *sy,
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
WIDE512 void alternating_row(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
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

// The block's pixels over windows of their last segments from 0 and 255, as suffixes16 runs
// them, for a row whose source rows stand for many segments at a time. A pixel's blend depends
// on nothing but the segment's source row (its column and the row's alphas are fixed), so the
// segments of one stretch of equal source rows apply one map f. A lane whose segment k lies in
// the stretch that runs to its last segment, and whose two runs come out of k as they went in
// (f(v) = v for both), holds both values through every later segment: it stops there (it
// blends on with the others, which leaves its values as they are, but the loop does not wait
// for it). Runs from 0 and 255 that start within that stretch stall so at the lowest and the
// highest fixed point of f, apart wherever f has more than one: each lane's first window
// therefore starts some segments before its last stretch. As in suffixes16, a pixel whose two
// runs end equal has the value every start leads to, and one whose window reaches its first
// segment starts from the frame's value. The last window's low run (B and R, and G in the low
// 16-bit lanes).
WIDE512 two_runs stretch_windows(__m512i d, const block_segments &b, const int32_t *sy, const int32_t *starts,
                                 std::span<const picture_blend> blends, bool same_width, int32_t window)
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
    // Each lane's window: its last span segments, at first from the first window's length
    // before its last stretch (so that both runs come into the stretch near one another), and
    // twice as long each time the runs end apart somewhere in the block.
    // (A span is held to the lane's number of segments, so that it cannot overflow.)
    const __m512i segments = _mm512_add_epi32(_mm512_sub_epi32(b.kl, b.kf), one);
    const int32_t first = std::min(window, 1 << 24);
    __m512i span = _mm512_min_epi32(
        segments, _mm512_max_epi32(_mm512_set1_epi32(first), _mm512_add_epi32(_mm512_sub_epi32(b.kl, last_stretch),
                                                                             _mm512_set1_epi32(1 + first))));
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
        for (__m512i k = start;; k = _mm512_add_epi32(k, one)) {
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
            __m512i at = zero;
            bool have_at = false;
            for (size_t j = 0; j < blends.size(); ++j) {
                const alpha_row_picture &p = blends[j].p;
                const __mmask16 on =
                    _mm512_mask_cmplt_epu32_mask(active & b.inside[j], rows, _mm512_set1_epi32(p.height));
                if (!on)
                    continue;
                if (on & fresh) {
                    if (!have_at || !same_width)
                        at = _mm512_add_epi32(_mm512_mullo_epi32(rows, _mm512_set1_epi32(p.width)), b.column);
                    have_at = true;
                    // Gathered apart from the pixels at hand, so that no gather waits for the last.
                    pixels[j] = _mm512_mask_mov_epi32(
                        pixels[j], on & fresh, _mm512_mask_i32gather_epi32(zero, on & fresh, at, p.pixels, 4));
                }
                blend(r, pixels[j], on, blends[j]);
            }
            const __mmask16 in_last = _mm512_mask_cmpge_epi32_mask(active, k, last_stretch);
            const __mmask16 still = _mm512_mask_cmpeq_epi32_mask(in_last, r.lo_br, before.lo_br) &
                                    _mm512_mask_cmpeq_epi32_mask(in_last, r.hi_br, before.hi_br) &
                                    _mm512_mask_cmpeq_epi32_mask(in_last, r.g, before.g);
            stalled |= still;
        }
        // A window that starts every pixel from the frame's value ends where the frame would.
        if (cut == 0 || runs_agree(r))
            break;
    }
    return r;
}

// A row whose source rows stand for many segments at a time, block by block (stretch_windows).
WIDE512 void settling_row(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                          const int32_t *last, std::span<const int32_t> sy, std::span<const picture_blend> blends,
                          bool same_width, int32_t window)
{
    thread_local std::vector<int32_t> starts;
    stretch_starts(sy.data(), static_cast<int32_t>(sy.size()), starts);
    constexpr int32_t lanes = 16;
    for (int32_t bx = from / lanes * lanes; bx < to; bx += lanes) {
        block_segments b;
        __m512i d;
        if (!block_at(bx, {from, to, shift, first, last}, row, blends, b, d))
            continue;
        store_block(row, bx, b.covered, stretch_windows(d, b, sy.data(), starts.data(), blends, same_width, window), d);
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

WIDE512 void suffixes16(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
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
    if (segments > 0 && stands_still_mostly(sy, segments)) {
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
        const __m512i d = _mm512_maskz_loadu_epi32(covered, row + bx);
        const __m512i column = _mm512_add_epi32(_mm512_set1_epi32(bx - shift), iota); // the source column
        __mmask16 inside[2];
        for (size_t j = 0; j < np; ++j)
            inside[j] = static_cast<__mmask16>(lanes_between(pictures[j].lo - bx, pictures[j].hi - bx) & covered);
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
            for (int32_t i = 0; i < w - known; ++i) {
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

#undef WIDE512

} // namespace

bool alpha_row_suffixes(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                        const int32_t *last, std::span<const int32_t> sy, std::span<const alpha_row_picture> pictures,
                        int32_t window)
{
    if (!vector_lanes::avx512_lanes()) // the 8-pixel body where AVX2 is the widest allowed
        return alpha_row_detail::suffixes8(row, from, to, shift, first, last, sy.data(), pictures,
                                           std::max(window, 1));
    suffixes16(row, from, to, shift, first, last, sy, pictures, std::max(window, 1));
    return true;
}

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
