// The scan's segments of a row: drawn one by one, or walked in blocks.
#include "sources/picwave/picwave_segments.h"

#include "core/frames.h"

#include <algorithm>
#include <utility>

namespace {

// Whether the picture's pixels share bytes with the frame's: the block walk reads a picture
// while the frame's blocks are held unwritten, so a picture that is the frame itself must be
// drawn segment by segment.
bool overlaps_frame(const picture &p, const uint32_t *frame)
{
    const auto f0 = reinterpret_cast<uintptr_t>(frame);
    const auto f1 = f0 + static_cast<uintptr_t>(render_size.width) * static_cast<uintptr_t>(render_size.height) * 4;
    const auto p0 = reinterpret_cast<uintptr_t>(p.pixels);
    const auto p1 = p0 + static_cast<uintptr_t>(p.width) * static_cast<uintptr_t>(p.height) * 4;
    return p0 < f1 && f0 < p1;
}

} // namespace

picwave_row_segments::picwave_row_segments(const alpha_table &table, int32_t lanes, uint32_t *frame, const picture &p1,
                                           const picture &p2, uint8_t own1, uint8_t own2, int32_t shift)
    : table_(table), lanes_(lanes), frame_(frame), shift_(shift),
      blocks_(table.built_in && p1.pixels && p2.pixels && lanes > 0 && !overlaps_frame(p1, frame) &&
              !overlaps_frame(p2, frame))
{
    auto blends_of = [shift](const picture &p, uint8_t own) {
        return picture_blends{reinterpret_cast<const uint32_t *>(p.pixels), p.width, p.height,
                              int64_t{p.width} + shift, own};
    };
    p1_ = blends_of(p1, own1);
    p2_ = blends_of(p2, own2);
    frame_width_ = render_size.width;
    lowest_ = std::max(0, shift); // source columns start at 0
    // A shift past either side of the frame leaves no frame column that a picture's columns
    // reach: every segment is then clipped away whole.
    reaches_frame_ = lowest_ < std::min(frame_width_, std::max(p1_.right, p2_.right));
    if (blocks_)
        counts_.assign(static_cast<size_t>(frame_width_) + 1, 0);
}

void picwave_row_segments::draw_row(int32_t row, int32_t alpha, int32_t first_prev, std::span<const int32_t> cols,
                                    std::span<const int32_t> sys)
{
    if (!reaches_frame_)
        return;
    const row_steps r{row, first_prev, cols, sys};
    // A segment covers its step and the 20 columns before it, so a row of fewer than one step
    // in 16 columns has each pixel blended about twice, or less: drawn segment by segment
    // without counting (as below).
    if (!blocks_ || static_cast<int64_t>(cols.size()) * 16 < frame_width_) {
        draw_one_by_one(r, alpha);
        return;
    }
    alpha2_ = alpha_row_blend_of(nullptr, 0, 0, static_cast<uint8_t>(alpha), 0);
    alpha1_ = alpha_row_blend_of(nullptr, 0, 0, static_cast<uint8_t>(255 - alpha), 0);
    if (!sys.empty() && !std::equal(sys.begin() + 1, sys.end(), sys.begin())) {
        // Source rows that move: each pixel from its last segments, where the lanes allow.
        switch (draw_suffixes(r)) {
        case suffixes::drawn:
            return;
        case suffixes::sparse:
            draw_one_by_one(r, alpha);
            return;
        case suffixes::cannot:
            break;
        }
    }
    // How many segments cover each frame column: +1 where one starts, -1 after it. Small
    // steps start and end many segments at the same column one after another: they are
    // counted first and added to the column once, rather than each going through memory.
    int64_t from = frame_width_, to = 0, covered = 0;
    int64_t start_at = 0, end_at = 0;
    int32_t starts = 0, ends = 0;
    bool one_source_row = true;
    const int32_t sy0 = cols.empty() ? row : r.sy(0);
    each_segment(r, [&](int32_t sx, int32_t n, int32_t sy) {
        one_source_row = one_source_row && sy == sy0;
        const int64_t x = int64_t{sx} + shift_;
        const int64_t lo = std::max(x, lowest_), hi = std::min(x + n, frame_width_);
        if (lo >= hi)
            return;
        if (lo != start_at) {
            counts_[static_cast<size_t>(start_at)] += starts;
            start_at = lo;
            starts = 0;
        }
        ++starts;
        if (hi != end_at) {
            counts_[static_cast<size_t>(end_at)] -= ends;
            end_at = hi;
            ends = 0;
        }
        ++ends;
        from = std::min(from, lo);
        to = std::max(to, hi);
        covered += hi - lo;
    });
    counts_[static_cast<size_t>(start_at)] += starts;
    counts_[static_cast<size_t>(end_at)] -= ends;
    // Each frame pixel is blended about covered / (to - from) times from each picture. Rows of
    // long segments (a few blends a pixel) are drawn segment by segment, as the blocks' set-up
    // would cost more than it saves.
    if (from >= to || covered < dense * (to - from)) {
        // Only the columns where segments start and end took counts: cleared one by one,
        // which costs less than clearing the row for these few segments.
        each_segment(r, [&](int32_t sx, int32_t n, int32_t) {
            const int64_t x = int64_t{sx} + shift_;
            const int64_t lo = std::max(x, lowest_), hi = std::min(x + n, frame_width_);
            if (lo < hi)
                counts_[static_cast<size_t>(lo)] = counts_[static_cast<size_t>(hi)] = 0;
        });
        draw_one_by_one(r, alpha);
        return;
    }
    if (one_source_row)
        draw_repeats(r, from, to);
    else
        draw_blends(r);
    std::fill(counts_.begin() + from, counts_.begin() + to + 1, 0); // the columns whose counts changed
}

void picwave_row_segments::draw_one_by_one(const row_steps &r, int32_t alpha) const
{
    const auto a2 = static_cast<uint8_t>(alpha), a1 = static_cast<uint8_t>(255 - alpha);
    // A picture's segment that leaves the frame as it is (the built-in table's ends are exact)
    // is not drawn.
    const bool draw2 = !alpha_draw_keeps_frame(table_.built_in, a2);
    const bool draw1 = !alpha_draw_keeps_frame(table_.built_in, a1);
    if (r.row < 0 || r.row >= render_size.height)
        return;
    uint32_t *row = frame_ + int64_t{r.row} * frame_width_;
    // A picture's part of a segment from frame column x, clipped here as the blit clips it
    // (frame columns from max(x, lowest) to before min(x + n, frame width, the picture's
    // right), a source row inside the picture) and drawn without the blit's own clip, which
    // costs more than a short segment's blend. Under a large sideways shift most segments
    // are clipped away whole.
    auto draw = [&](const picture_blends &p, int64_t x, int32_t n, int32_t sy, uint8_t a) {
        const int64_t lo = std::max(x, lowest_), hi = std::min({x + n, frame_width_, p.right});
        if (lo < hi && sy >= 0 && sy < p.height && p.pixels)
            img_draw_alpha_span(table_, row + lo, p.pixels + int64_t{sy} * p.width + (lo - shift_),
                                static_cast<int32_t>(hi - lo), p.own, a);
    };
    each_segment(r, [&](int32_t sx, int32_t n, int32_t sy) {
        const int64_t x = int64_t{sx} + shift_;
        if (draw2)
            draw(p2_, x, n, sy, a2);
        if (draw1)
            draw(p1_, x, n, sy, a1);
    });
}

// One picture's part of a segment from frame column x as the blit clips it: the frame's
// columns, the picture's columns shifted onto the frame, and the picture's rows.
void picwave_row_segments::add_blend(const picture_blends &p, int64_t x, int32_t n, int32_t sy,
                                     const alpha_row_blend &at_alpha)
{
    if (at_alpha.row == 0 || sy < 0 || sy >= p.height)
        return; // a blend at table row 0 leaves the frame as it is
    const int64_t lo = std::max(x, lowest_);
    const int64_t hi = std::min({x + n, frame_width_, p.right});
    if (lo >= hi)
        return;
    alpha_row_blend b = at_alpha;
    b.source = p.pixels + int64_t{sy} * p.width;
    b.lo = static_cast<int32_t>(lo);
    b.hi = static_cast<int32_t>(hi);
    b.own = p.own;
    blends_.push_back(b);
}

void picwave_row_segments::draw_blends(const row_steps &r)
{
    uint32_t *row = frame_ + int64_t{r.row} * frame_width_;
    const auto width = static_cast<int32_t>(frame_width_);
    // The blends go in order of their first column: a segment that starts left of the one
    // before has the blends gathered so far drawn first.
    int64_t last_x = INT64_MIN;
    each_segment(r, [&](int32_t sx, int32_t n, int32_t sy) {
        const int64_t x = int64_t{sx} + shift_;
        if (x < last_x) {
            alpha_row_blends(row, width, shift_, blends_);
            blends_.clear();
        }
        last_x = x;
        add_blend(p2_, x, n, sy, alpha2_);
        add_blend(p1_, x, n, sy, alpha1_);
    });
    alpha_row_blends(row, width, shift_, blends_);
    blends_.clear();
}

void picwave_row_segments::draw_repeats(const row_steps &r, int64_t from, int64_t to)
{
    int32_t covered = 0;
    for (int64_t x = from; x < to; ++x)
        counts_[static_cast<size_t>(x)] = covered += counts_[static_cast<size_t>(x)];
    const int32_t sy = r.cols.empty() ? r.row : r.sy(0);
    alpha_row_layer layers[2];
    size_t n = 0;
    for (const auto &[p, at_alpha] : {std::pair{&p2_, &alpha2_}, std::pair{&p1_, &alpha1_}}) {
        const int64_t hi = std::min(frame_width_, p->right);
        if (at_alpha->row != 0 && sy >= 0 && sy < p->height && lowest_ < hi)
            layers[n++] = {p->pixels + int64_t{sy} * p->width, static_cast<int32_t>(lowest_),
                           static_cast<int32_t>(hi), at_alpha->alpha, p->own};
    }
    alpha_row_repeats(frame_ + int64_t{r.row} * frame_width_, static_cast<int32_t>(from), static_cast<int32_t>(to),
                      shift_, counts_.data(), {layers, n});
}
