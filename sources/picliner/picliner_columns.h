// picliner_columns.h: the column set drawn band by band.
//
// Each column line blends one frame column down its rows. Drawn one after the other, thousands
// of lines walk the frame down its columns again and again, and every pixel of a column sits
// in another cache line (and, the rows being 5120 bytes apart, in the same few cache sets).
// Here the frame is taken in bands of rows and every line's part of a band is blended before
// the next band: each pixel still gets the same blends in the same order, so the frame ends as
// it would, but its cache lines are fetched once a band rather than once a line.
//
// The lines are taken column by column (the columns' pixels are apart, so only the order of
// the lines within a column matters). Lines after one another in a column with the same rows,
// source and alpha make one run: where the drift and alpha do not lag from line to line, all
// the lines that fall on a column (some 75 at 100000 lines three columns apart) are one.
// Blending a pixel is a fixed function of the pixel, so once one line of a run leaves its
// part of a band as it was, the rest of the run would too and is left out there.
#pragma once

#include "platform/big_page_vector.h"
#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_hidden.h"
#include "sources/picliner/picliner_paths.h"
#include "sources/picliner/picliner_ready_run.h"
#include "sources/picliner/picliner_repeat_table.h"

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

struct picture;

// A run of equal one-column lines, clipped as the blits clip.
struct picliner_column_run {
    int32_t x, y, w, h, sx, sy;
    uint8_t alpha;
    int32_t count;
};

// The runs of one frame column: runs[first .. end); the rows every one of them covers (top ..
// bottom - 1) and those any of them covers (reach_top .. reach_bottom - 1); the first window
// of its last runs to work it out from (0: blended run by run); where its runs come round
// (picliner_find_run_cycle; found for the columns worked out from their last runs).
struct picliner_column_lines {
    int32_t first, end, top, bottom, reach_top, reach_bottom, window;
    picliner_blend_cycle cycle{};
};

// What the runs of a block of sixteen frame columns (columns 16 b .. 16 b + 15) read: photo
// columns sx_lo .. sx_hi at offsets of photo row from frame row (sy - y) offset_lo ..
// offset_hi. Kept apart from the columns' own records, which every band reads.
struct picliner_block_reads {
    int32_t sx_lo = INT32_MAX, sx_hi = INT32_MIN, offset_lo = INT32_MAX, offset_hi = INT32_MIN;
};

// What the column set keeps between renders, so that nothing is allocated once it has grown.
struct picliner_column_work {
    big_page_vector<picliner_column_run> runs; // column by column
    std::vector<picliner_column_run> last;        // per frame column: its last run, while they are counted
    big_page_vector<picliner_column_run> ended; // the runs in the order they end, before they are placed
    std::vector<int32_t> column_start;
    std::vector<picliner_column_lines> columns;   // per frame column
    std::vector<picliner_block_reads> reads;      // per block of sixteen frame columns
    big_page_vector<uint32_t> turned, turned_block; // the photo turned on its side, whole and a block's
    big_page_vector<picliner_ready_run> ready; // the runs made ready for their bands, as runs
    picliner_repeat_tables repeat_tables;         // of the long runs at low rows
};

// img_composite(frame, d.x, d.y, d.w, d.h, &p, d.sx, d.sy, 1, 0, d.alpha) for every draw
// whose hidden flag is 0, in order, into a frame of render size; p is of type 2. settled
// (picliner_settle_strips' flags, one per row and block of sixteen columns; none where empty):
// the blocks of rows already final, which are left as they are. paths: the render's; the
// bands run in 512-bit lanes where it allows them (avx512_built_in), else run by run.
struct picliner_line_draws;
void picliner_draw_columns(uint32_t *frame, const picture &p, const picliner_line_draws &draws,
                           std::span<const uint8_t> hidden, const picliner_paths &paths, picliner_column_work &work,
                           std::span<const uint8_t> settled = {});
