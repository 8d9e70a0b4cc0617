// Rows whose source rows stand for many segments at a time: the sixteen-pixel body's loop
// that walks each pixel stretch by stretch of equal source rows.
#include "gfx/alpha_row_suffix_avx512_stretch.h"

#include <vector>

namespace alpha_row_detail {

namespace {

// Per segment k of a row, the first segment of the stretch of equal source rows that holds k:
// the highest j <= k where the source row changes (segment 0 counts as a change), sixteen
// segments at a time by a running maximum across the lanes.
AVX512_BODY void stretch_starts(const int32_t *sy, int32_t segments, std::vector<int32_t> &starts)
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
AVX512_BODY void stretch_ends(const int32_t *sy, int32_t segments, std::vector<int32_t> &ends)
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

} // namespace

// A row whose source rows stand for many segments at a time, block by block: each block's
// pixels over windows of their last segments from 0 and 255, as suffixes_avx512 runs them,
// for a row whose source rows stand for many segments at a time. A pixel's blend depends
// on nothing but the segment's source row (its column and the row's alphas are fixed), so the
// segments of one stretch of equal source rows apply one map f. A lane whose two runs come out
// of a segment k as they went in (f(v) = v for both) holds both values through every later
// segment of k's stretch. In the stretch that runs to its last segment it stops there (it
// blends on with the others, which leaves its values as they are, but the loop does not wait
// for it); in an earlier one it goes on at the next stretch's first segment, so that a window
// that reaches back over many stretches takes a few steps in each rather than all of them.
// Runs from 0 and 255 that start within the last stretch stall at the lowest and the highest
// fixed point of f, apart wherever f has more than one: each lane's first window therefore
// starts some segments before its last stretch. As in suffixes_avx512, a pixel whose two runs
// end equal has the value every start leads to, and one whose window reaches its first
// segment starts from the frame's value.
// Blocks are taken two at a time, their windows side by side.
AVX512_BODY void settling_row(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                          const int32_t *last, std::span<const int32_t> sy, std::span<const picture_blend> blends,
                          bool same_width, int32_t window)
{
    // The row's own: a row's segments are a few thousand at most, and the tables go with it
    // (gfx code run on several decks' threads keeps nothing per thread).
    std::vector<int32_t> starts, ends;
    stretch_starts(sy.data(), static_cast<int32_t>(sy.size()), starts);
    stretch_ends(sy.data(), static_cast<int32_t>(sy.size()), ends);
    const stretch_row walk{sy.data(), starts.data(), ends.data(), blends, same_width, window};
    const row_span span{from, to, shift, first, last};
    constexpr int32_t lanes = 16;
    for (int32_t bx = from / lanes * lanes; bx < to; bx += 2 * lanes) {
        if (blends.size() >= 2)
            blocks_side_by_side<2>(row, bx, span, walk);
        else if (blends.size() == 1)
            blocks_side_by_side<1>(row, bx, span, walk);
        else
            blocks_side_by_side<0>(row, bx, span, walk);
    }
}

// Whether most of a row's neighbouring segments share their source row: no more than one
// segment in sixteen takes another than the one before it.
AVX512_BODY bool stands_still_mostly(const int32_t *sy, int32_t segments)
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
