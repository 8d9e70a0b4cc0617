// picwave_segments.h (internal to sources/picwave): the scan's segments, drawn a frame row at
// a time.
//
// Each segment is drawn from picture 2 at the row's alpha and then from picture 1 at its
// complement, as img_draw_alpha_checked draws it (clipped to the frame and the pictures),
// segment after segment. With the built-in blend table and the vector lanes a row of many
// short segments is walked once in blocks instead: a segment of a few pixels costs more to
// set up, read and write than its blend, and at small steps every pixel is blended some 20
// times from each picture. When all the row's segments take the same source row each pixel
// takes the same two blends as often as segments cover it (alpha_row_repeats); otherwise each
// pixel is worked out from the last segments over it (alpha_row_suffixes).
#pragma once

#include "gfx/alpha.h"
#include "gfx/alpha_row_blocks.h"
#include "gfx/alpha_row_suffix.h"
#include "gfx/picture.h"

#include <cstdint>
#include <span>
#include <vector>

class picwave_row_segments {
public:
    // Segments into frame (the render size), source column c landing on frame column c + shift,
    // with the row blends' blocks of lanes pixels (alpha_row_block_lanes: 16, 8, or 0 for
    // none, which draws every segment in turn).
    picwave_row_segments(const alpha_table &table, int32_t lanes, uint32_t *frame, const picture &p1, const picture &p2, uint8_t own1,
                         uint8_t own2, int32_t shift);

    // The scan's steps in frame row row (0 .. height - 1): step k reached column cols[k] and
    // takes source row sys[k] (all row when sys is empty). Its segment runs from the column
    // before it, prev (first_prev for step 0, then max(0, cols[k - 1] - 20)), to cols[k], and
    // is drawn from both pictures at picture 2's alpha (picture 1 takes 255 - alpha) unless it
    // has no width.
    void draw_row(int32_t row, int32_t alpha, int32_t first_prev, std::span<const int32_t> cols,
                  std::span<const int32_t> sys);

private:
    // A picture's blends: its pixels and the frame column after its last column.
    struct picture_blends {
        const uint32_t *pixels;
        int32_t width, height;
        int64_t right;
        uint8_t own;
    };
    struct row_steps {
        int32_t row, first_prev;
        std::span<const int32_t> cols, sys;
        int32_t sy(size_t k) const { return sys.empty() ? row : sys[k]; }
    };
    // Calls segment(sx, n, sy) for every segment of the row with a width, in order.
    template <typename Segment>
    static void each_segment(const row_steps &r, Segment &&segment)
    {
        int32_t prev = r.first_prev;
        for (size_t k = 0; k < r.cols.size(); ++k) {
            const int32_t col = r.cols[k], n = col - prev + 1;
            if (n > 0)
                segment(prev, n, r.sy(k));
            prev = col > 20 ? col - 20 : 0;
        }
    }
    void draw_one_by_one(const row_steps &r, int32_t alpha) const;
    void add_blend(const picture_blends &p, int64_t x, int32_t n, int32_t sy, const alpha_row_blend &at_alpha);
    void draw_blends(const row_steps &r);
    // A row of moving source rows through alpha_row_suffixes: drawn, too sparse for the blocks
    // (drawn by nobody: each segment in turn costs less), or not to be drawn so (no vector
    // lanes, segments out of order, a picture too large to gather from: the blends then go
    // one by one into the blocks, alpha_row_blends, where the lanes allow).
    enum class suffixes { drawn, sparse, cannot };
    suffixes draw_suffixes(const row_steps &r);
    void draw_repeats(const row_steps &r, int64_t from, int64_t to);

    // Rows whose pixels take fewer blends than this from each picture, on average over the
    // columns the segments reach, are drawn segment by segment.
    static constexpr int64_t dense = 3;

    const alpha_table &table_;
    int32_t lanes_;
    uint32_t *frame_;
    int32_t shift_;
    bool blocks_; // rows of many short segments are walked in blocks in this render
    bool reaches_frame_ = true; // some frame column takes a picture's column
    picture_blends p1_{}, p2_{};
    int64_t frame_width_ = 0, lowest_ = 0; // the first frame column either picture reaches
    alpha_row_blend alpha2_{}, alpha1_{};  // the row's blends but for their columns
    std::vector<alpha_row_blend> blends_;
    std::vector<int32_t> counts_; // per frame column, all 0 between rows
    // draw_suffixes: the drawn segments' frame columns and source rows, and per frame column
    // the first and the last segment over it.
    std::vector<int32_t> seg_lo_, seg_hi_, seg_sy_, first_, last_;
};
