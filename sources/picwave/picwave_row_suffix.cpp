// A row whose segments take source rows of their own, each pixel worked out from the last
// segments over it (alpha_row_suffixes).
#include "sources/picwave/picwave_segments.h"

#include <algorithm>
#include <limits>

picwave_row_segments::suffixes picwave_row_segments::draw_suffixes(const row_steps &r)
{
    if (alpha_row_block_lanes() != 16)
        return suffixes::cannot;
    const size_t most = r.cols.size();
    if (seg_sy_.size() < most)
        seg_sy_.resize(most);
    if (first_.size() <= static_cast<size_t>(frame_width_)) {
        first_.resize(static_cast<size_t>(frame_width_) + 1);
        last_.resize(static_cast<size_t>(frame_width_) + 1);
    }
    // The segments as the frame clips them, with the last segment that starts at each column
    // and the last that ends before it (segments that only rise: a later one overwrites an
    // earlier one). A pixel's segments must follow one another in the list, which holds while
    // neither end of a segment lies left of the one before (only a row's first segment may
    // start right of its second).
    int32_t *first = first_.data(), *last = last_.data(), *sys = seg_sy_.data();
    const int64_t lowest = lowest_, frame_width = frame_width_, shift = shift_;
    std::fill(first + lowest, first + frame_width + 1, -1);
    std::fill(last + lowest, last + frame_width + 1, -1);
    int32_t n = 0;
    bool in_order = true;
    int64_t covered = 0, lo_before = 0, hi_before = 0;
    int32_t sy_low = std::numeric_limits<int32_t>::max(), sy_high = std::numeric_limits<int32_t>::min();
    int32_t prev = r.first_prev;
    for (size_t k = 0; k < most; ++k) {
        const int32_t col = r.cols[k], width = col - prev + 1;
        if (width > 0) {
            const int64_t x = prev + shift;
            const int64_t lo = std::max(x, lowest), hi = std::min(x + width, frame_width);
            if (lo < hi) {
                in_order = in_order && lo >= lo_before && hi >= hi_before;
                lo_before = lo;
                hi_before = hi;
                const int32_t sy = r.sy(k);
                sys[n] = sy;
                last[lo] = n;
                first[hi] = n;
                ++n;
                covered += hi - lo;
                sy_low = std::min(sy_low, sy);
                sy_high = std::max(sy_high, sy);
            }
        }
        prev = col > 20 ? col - 20 : 0;
    }
    if (!in_order)
        return suffixes::cannot;
    if (n == 0)
        return suffixes::sparse;
    // The columns the segments reach, from the first one's start to the last one's end.
    const auto from = static_cast<int32_t>(std::find_if(last + lowest, last + frame_width, [](int32_t k) { return k >= 0; }) - last);
    const auto to = static_cast<int32_t>(hi_before);
    if (covered < dense * (to - from))
        return suffixes::sparse;
    alpha_row_picture pictures[2];
    size_t np = 0;
    bool second_everywhere = false;
    for (const auto &[p, at_alpha] : {std::pair{&p2_, &alpha2_}, std::pair{&p1_, &alpha1_}}) {
        const int64_t hi = std::min(frame_width_, p->right);
        if (at_alpha->row == 0 || lowest_ >= hi)
            continue; // a blend at table row 0 leaves the frame as it is
        if (int64_t{p->width} * p->height >= int64_t{1} << 31)
            return suffixes::cannot; // the lanes gather by 32-bit offsets
        pictures[np++] = {p->pixels, p->width, p->height, static_cast<int32_t>(lowest_), static_cast<int32_t>(hi),
                          at_alpha->alpha, p->own};
        second_everywhere = np == 2 && sy_low >= 0 && sy_high < p->height && hi >= pictures[0].hi;
    }
    if (np == 0)
        return suffixes::drawn;
    // Per frame column the segments over it: from the first that ends after it (one past the
    // last that ends at or before it) to the last that starts at or before it.
    int32_t started = -1, ended = -1;
    for (int32_t x = from; x < to; ++x) {
        started = std::max(started, last[x]);
        ended = std::max(ended, first[x]);
        last[x] = started;
        first[x] = ended + 1;
    }
    const int32_t window = alpha_row_suffix_window(127 - alpha_row_blend_of(nullptr, 0, 0, pictures[0].alpha, 0).row,
                                                   second_everywhere
                                                       ? 127 - alpha_row_blend_of(nullptr, 0, 0, pictures[1].alpha, 0).row
                                                       : 127);
    alpha_row_suffixes(frame_ + int64_t{r.row} * frame_width_, from, to, shift_, first, last, sys, {pictures, np},
                       window);
    return suffixes::drawn;
}
