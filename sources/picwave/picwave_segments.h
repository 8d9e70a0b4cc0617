// picwave_segments.h (internal to sources/picwave): the scan's segments, drawn a frame row at
// a time.
//
// Each segment is drawn from picture 2 at the row's alpha and then from picture 1 at its
// complement, as img_draw_alpha_checked draws it (clipped to the frame and the pictures),
// segment after segment. With the built-in blend table and the vector lanes a row's segments
// are gathered and the row walked once in blocks (alpha_row_blends) instead: a segment of a
// few pixels costs more to set up, read and write than its blend, and at small steps every
// pixel is blended some 20 times from each picture. Otherwise each segment is drawn at once.
#pragma once

#include "gfx/alpha.h"
#include "gfx/alpha_row_blocks.h"
#include "gfx/picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class picwave_row_segments {
public:
    // Segments into frame (the render size), source column c landing on frame column c + shift.
    picwave_row_segments(const alpha_table &table, uint32_t *frame, const picture &p1, const picture &p2, uint8_t own1,
                         uint8_t own2, int32_t shift);
    picwave_row_segments(const picwave_row_segments &) = delete;
    picwave_row_segments &operator=(const picwave_row_segments &) = delete;
    ~picwave_row_segments() { finish(); }

    // The segment of n > 0 pixels from source column sx of both pictures' row sy to frame row
    // row (0 .. height - 1), at picture 2's alpha (picture 1 takes 255 - alpha); rows come in
    // increasing order, and one row's segments all at the same alpha.
    void add(int32_t row, int32_t alpha, int32_t sx, int32_t n, int32_t sy)
    {
        if (!blocks_) {
            draw_now(row, alpha, sx, n, sy);
            return;
        }
        if (row != row_)
            start_row(row, alpha);
        if (segments_.empty())
            sy_ = sy;
        else if (sy != sy_)
            one_source_row_ = false;
        segments_.push_back({sx, n, sy});
        // How many segments cover each frame column: +1 where one starts, -1 after it.
        const int64_t x = int64_t{sx} + shift_;
        const int64_t lo = std::max(x, lowest_), hi = std::min(x + n, frame_width_);
        if (lo < hi) {
            ++counts_[static_cast<size_t>(lo)];
            --counts_[static_cast<size_t>(hi)];
            from_ = std::min(from_, lo);
            to_ = std::max(to_, hi);
            covered_ += hi - lo;
        }
    }

    // Draws the segments gathered.
    void finish();

private:
    struct segment {
        int32_t sx, n, sy;
    };
    // A picture's blends: its pixels and the frame column after its last column.
    struct picture_blends {
        const uint32_t *pixels;
        int32_t width, height;
        int64_t right;
        uint8_t own;
    };
    void add_blend(const picture_blends &p, int64_t x, int32_t n, int32_t sy, const alpha_row_blend &at_alpha);
    void draw_blends();
    void draw_repeats();
    void start_row(int32_t row, int32_t alpha);
    void draw_now(int32_t row, int32_t alpha, int32_t sx, int32_t n, int32_t sy) const;

    const alpha_table &table_;
    uint32_t *frame_;
    const picture &picture1_, &picture2_;
    uint8_t own1_, own2_;
    int32_t shift_;
    bool blocks_; // rows are walked in blocks in this render
    picture_blends p1_{}, p2_{};
    int64_t frame_width_ = 0, lowest_ = 0; // the first frame column either picture reaches
    int32_t row_ = -1, alpha_ = 0;
    alpha_row_blend alpha2_{}, alpha1_{}; // the row's blends but for their columns
    std::vector<segment> segments_;      // of the row
    std::vector<alpha_row_blend> blends_;
    // The row's segments all from source row sy_; the columns from_ .. to_ - 1 that they
    // cover, covered_ times in all; the changes of their counts per column (all 0 between rows).
    int32_t sy_ = 0;
    bool one_source_row_ = true;
    int64_t from_ = 0, to_ = 0, covered_ = 0;
    std::vector<int32_t> counts_;
};
