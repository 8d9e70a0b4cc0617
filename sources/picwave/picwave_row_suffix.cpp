// A row whose segments take source rows of their own, each pixel worked out from the last
// segments over it (alpha_row_suffixes).
#include "sources/picwave/picwave_segments.h"

#include <algorithm>

picwave_row_segments::suffixes picwave_row_segments::draw_suffixes(const row_steps &r)
{
    if (alpha_row_block_lanes() == 0)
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
    // The last segment that starts at each column and the last that ends there (a later one
    // overwrites an earlier one); and how many pixels the segments cover.
    int32_t *first = first_.data(), *last = last_.data();
    std::fill(first + lowest, first + frame_width + 1, -1);
    std::fill(last + lowest, last + frame_width + 1, -1);
    int64_t covered = 0;
    for (int64_t k = begin; k < end; ++k) {
        ends_of(k, lo, hi);
        last[lo] = static_cast<int32_t>(k - begin);
        first[hi] = static_cast<int32_t>(k - begin);
        covered += hi - lo;
    }
    const int32_t *sys = r.sys.data() + begin;
    const auto n = static_cast<size_t>(end - begin);
    int32_t sy_low = sys[0], sy_high = sys[0];
    for (size_t k = 1; k < n; ++k) {
        sy_low = std::min(sy_low, sys[k]);
        sy_high = std::max(sy_high, sys[k]);
    }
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
    // Per frame column the segments over it: from the first that ends after it (one past the
    // last that ends at or before it) to the last that starts at or before it.
    int32_t started = -1, ended = -1;
    for (int64_t x = from; x < to; ++x) {
        started = std::max(started, last[x]);
        ended = std::max(ended, first[x]);
        last[x] = started;
        first[x] = ended + 1;
    }
    const int32_t window = alpha_row_suffix_window(127 - alpha_row_blend_of(nullptr, 0, 0, pictures[0].alpha, 0).row,
                                                   second_everywhere
                                                       ? 127 - alpha_row_blend_of(nullptr, 0, 0, pictures[1].alpha, 0).row
                                                       : 127);
    alpha_row_suffixes(frame_ + int64_t{r.row} * frame_width_, static_cast<int32_t>(from), static_cast<int32_t>(to),
                       shift_, first, last, sys, {pictures, np}, window);
    return suffixes::drawn;
}
