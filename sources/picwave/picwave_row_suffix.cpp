// A row whose segments take source rows of their own, each pixel worked out from the last
// segments over it (alpha_row_suffixes).
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picwave/picwave_row_runs.h"
#include "sources/picwave/picwave_segments.h"

#include <algorithm>

// The functions marked so run only where the 16-pixel lanes are (alpha_row_block_lanes() is
// 16); with 8-pixel lanes the row is set up by their AVX2 forms (picwave_row_runs_avx2.cpp).
#define PICWAVE_AVX512 __attribute__((target("avx512f,bmi")))

namespace {

// The first index from j on (before end) whose column differs from cols[j - 1], or end: the
// end of a run of steps of 0, some hundreds long where the step sine is below 0.
PICWAVE_AVX512 int64_t same_column_until_avx512(const int32_t *cols, int64_t j, int64_t end)
{
    const __m512i column = _mm512_set1_epi32(cols[j - 1]);
    for (; j < end; j += 16) {
        const auto in = static_cast<__mmask16>(end - j >= 16 ? 0xFFFFu : (1u << (end - j)) - 1);
        const __mmask16 other = _mm512_mask_cmpneq_epi32_mask(in, _mm512_maskz_loadu_epi32(in, cols + j), column);
        if (other)
            return j + _tzcnt_u32(other);
    }
    return end;
}

// The lowest and the highest of n > 0 values.
PICWAVE_AVX512 void lowest_and_highest_avx512(const int32_t *v, size_t n, int32_t &low, int32_t &high)
{
    __m512i lo = _mm512_set1_epi32(v[0]), hi = lo;
    for (size_t i = 0; i < n; i += 16) {
        const auto in = static_cast<__mmask16>(n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1);
        const __m512i x = _mm512_mask_loadu_epi32(lo, in, v + i);
        lo = _mm512_min_epi32(lo, x);
        hi = _mm512_max_epi32(hi, _mm512_mask_mov_epi32(hi, in, x));
    }
    low = _mm512_reduce_min_epi32(lo);
    high = _mm512_reduce_max_epi32(hi);
}

// A row's segments begin .. end - 1: segment k runs from max(prev + shift, lowest), where prev
// is max(0, cols[k - 1] - 20) (first_prev for k = 0), to before min(cols[k] + 1 + shift,
// frame_width). Both ends only rise from segment to segment.
struct segment_ends {
    const int32_t *cols;
    int64_t first_prev, shift, lowest, frame_width;

    int64_t lo(int64_t k) const
    {
        const int64_t prev = k > 0 ? std::max(0, cols[k - 1] - 20) : first_prev;
        return std::max(prev + shift, lowest);
    }
    int64_t hi(int64_t k) const { return std::min(int64_t{cols[k]} + 1 + shift, frame_width); }
};

// Where the 16 columns from cols[0] on each lie one right of the one before (cols[-1]), the
// last segment starting at each of the 15 columns from last[0] on and the first ending after
// each of those from first[0] on, numbered from number: true when they were stored.
PICWAVE_AVX512 bool rising_sixteen(const int32_t *cols, int32_t number, int32_t *last, int32_t *first)
{
    const __m512i next = _mm512_loadu_si512(cols), before = _mm512_loadu_si512(cols - 1);
    if (_mm512_cmpneq_epi32_mask(next, _mm512_add_epi32(before, _mm512_set1_epi32(1))) != 0)
        return false;
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm512_mask_storeu_epi32(last, 0x7FFF, _mm512_add_epi32(iota, _mm512_set1_epi32(number)));
    _mm512_mask_storeu_epi32(first, 0x7FFF, _mm512_add_epi32(iota, _mm512_set1_epi32(number + 1)));
    return true;
}

// Per frame column x (from <= x < to) the segments over it, numbered from begin: from first[x],
// the first that ends after it, to last[x], the last that starts at or before it. A segment's
// start holds for the columns up to the next one's start, and its end (one past it) for those
// up to the next one's end. Steps of 0 repeat one segment (the same column before and after):
// such a run is taken at once; and steps of 1 in a row of 16 (8 with the 8-pixel lanes), clear
// of the row's ends, move both ends by one column a segment: their columns take 15 (7) rising
// numbers at once. Returns how many pixels the segments cover. lanes is 16 or 8: the runs are
// looked for with the vector lanes of that width.
int64_t segments_over_columns(const segment_ends &e, int64_t begin, int64_t end, int64_t from, int64_t to,
                              int32_t *first, int32_t *last, int32_t lanes)
{
    const bool sixteen = lanes == 16;
    const int64_t run = lanes; // steps of 1 taken at once
    const int32_t *cols = e.cols;
    int64_t covered = 0, x_last = from, x_first = from;
    int32_t started = 0, ended = 0; // the last segment started, the segments ended, left of those
    auto take = [&](int64_t lo, int64_t hi, int64_t k_last, int64_t count) {
        for (; x_last < lo; ++x_last)
            last[x_last] = started;
        for (; x_first < hi; ++x_first)
            first[x_first] = ended;
        started = static_cast<int32_t>(k_last - begin);
        ended = started + 1;
        covered += count * (hi - lo);
    };
    for (int64_t k = begin; k < end;) {
        if (k > begin && end - k >= run && cols[k] == cols[k - 1] + 1) {
            // Segments k .. k + run - 1 from columns c - 20 + j to c + 1 + j (c = cols[k - 1]),
            // when the columns rise by one a step and neither end is clipped (lo at least
            // lowest, itself at least shift, also takes c - 20 as at least 0).
            // The run - 1 stores lie right of the columns take fills, so they may come first.
            const int64_t c = cols[k - 1], lo = c - 20 + e.shift, hi = c + 2 + e.shift;
            const auto number = static_cast<int32_t>(k - begin);
            if (lo >= e.lowest && hi + run - 1 <= e.frame_width &&
                (sixteen ? rising_sixteen(cols + k, number, last + lo, first + hi)
                      : picwave_rising_eight(cols + k, number, last + lo, first + hi))) {
                take(lo, hi, k, 1);
                x_last = lo + run - 1;
                x_first = hi + run - 1;
                started = number + static_cast<int32_t>(run) - 1;
                ended = started + 1;
                covered += (run - 1) * (hi - lo);
                k += run;
                continue;
            }
        }
        take(e.lo(k), e.hi(k), k, 1);
        int64_t next = k + 1;
        if (next < end && cols[next] == cols[k]) {
            next = sixteen ? same_column_until_avx512(cols, next + 1, end) : picwave_same_column_until_avx2(cols, next + 1, end);
            take(e.lo(k + 1), e.hi(k + 1), next - 1, next - 1 - k);
        }
        k = next;
    }
    for (; x_last < to; ++x_last)
        last[x_last] = started;
    for (; x_first < to; ++x_first)
        first[x_first] = ended;
    return covered;
}

} // namespace

#undef PICWAVE_AVX512

picwave_row_segments::suffixes picwave_row_segments::draw_suffixes(const row_steps &r)
{
    const int32_t lanes = lanes_;
    if (lanes == 0)
        return suffixes::cannot;
    if (first_.size() <= static_cast<size_t>(frame_width_)) {
        first_.resize(static_cast<size_t>(frame_width_) + 1);
        last_.resize(static_cast<size_t>(frame_width_) + 1);
    }
    // Segment k runs from max(0, cols[k - 1] - 20) (first_prev for k = 0) to cols[k], as the
    // frame clips it. Its ends only rise from segment 1 on, and only segments at either end of
    // the row can be clipped away (nothing left of the first column either picture reaches,
    // or past the frame's right edge): those are left out, so that the rest follow one
    // another and each pixel's segments do too. Segment 0 must also not start right of
    // segment 1 (it cannot end right of it).
    const int32_t *cols = r.cols.data();
    const int64_t lowest = lowest_, frame_width = frame_width_, shift = shift_;
    const auto most = static_cast<int64_t>(r.cols.size());
    auto ends_of = [&](int64_t k, int64_t &lo, int64_t &hi) {
        const int64_t prev = k > 0 ? std::max(0, cols[k - 1] - 20) : r.first_prev;
        lo = std::max(prev + shift, lowest);
        hi = std::min(int64_t{cols[k]} + 1 + shift, frame_width);
        return cols[k] >= prev && lo < hi;
    };
    int64_t from = 0, to = 0, lo = 0, hi = 0;
    int64_t begin = 0, end = most;
    while (begin < end && !ends_of(begin, from, hi))
        ++begin;
    while (end > begin && !ends_of(end - 1, lo, to))
        --end;
    if (begin == end)
        return suffixes::sparse;
    if (begin == 0 && end > 1 && ends_of(1, lo, hi) && from > lo)
        return suffixes::cannot;
    int32_t *first = first_.data(), *last = last_.data();
    const int64_t covered = segments_over_columns({cols, r.first_prev, shift, lowest, frame_width}, begin, end,
                                                  from, to, first, last, lanes);
    const int32_t *sys = r.sys.data() + begin;
    const auto n = static_cast<size_t>(end - begin);
    int32_t sy_low = 0, sy_high = 0;
    if (lanes == 16)
        lowest_and_highest_avx512(sys, n, sy_low, sy_high);
    else
        picwave_lowest_and_highest_avx2(sys, n, sy_low, sy_high);
    if (covered < dense * (to - from))
        return suffixes::sparse;
    alpha_row_picture pictures[2];
    size_t np = 0;
    bool second_everywhere = false;
    for (const auto &[p, at_alpha] : {std::pair{&p2_, &alpha2_}, std::pair{&p1_, &alpha1_}}) {
        const int64_t right = std::min(frame_width_, p->right);
        if (at_alpha->row == 0 || lowest_ >= right)
            continue; // a blend at table row 0 leaves the frame as it is
        if (int64_t{p->width} * p->height >= int64_t{1} << 31)
            return suffixes::cannot; // the lanes gather by 32-bit offsets
        pictures[np++] = {p->pixels, p->width, p->height, static_cast<int32_t>(lowest_), static_cast<int32_t>(right),
                          at_alpha->alpha, p->own};
        second_everywhere = np == 2 && sy_low >= 0 && sy_high < p->height && right >= pictures[0].hi;
    }
    if (np == 0)
        return suffixes::drawn;
    const int32_t window = alpha_row_suffix_window(127 - alpha_row_blend_of(nullptr, 0, 0, pictures[0].alpha, 0).row,
                                                   second_everywhere
                                                       ? 127 - alpha_row_blend_of(nullptr, 0, 0, pictures[1].alpha, 0).row
                                                       : 127);
    alpha_row_suffixes(frame_ + int64_t{r.row} * frame_width_, static_cast<int32_t>(from), static_cast<int32_t>(to),
                       shift_, first, last, {sys, n}, {pictures, np}, window);
    return suffixes::drawn;
}
