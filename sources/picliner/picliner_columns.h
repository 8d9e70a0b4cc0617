// picliner_columns.h: the column set drawn band by band.
//
// Each column line blends one frame column down its rows. Drawn one after the other, thousands
// of lines walk the frame down its columns again and again, and every pixel of a column sits
// in another cache line (and, the rows being 5120 bytes apart, in the same few cache sets).
// Here the frame is taken in bands of rows and every line's part of a band is blended before
// the next band: each pixel still gets the same blends in the same order, so the frame ends as
// it would, but its cache lines are fetched once a band rather than once a line.
//
// Consecutive lines with the same column, source and alpha make one run. Blending a pixel is a
// fixed function of the pixel, so once one line of a run leaves its part of a band as it was,
// the rest of the run would too and is left out there.
#pragma once

#include "sources/picliner/picliner_hidden.h"

#include <cstdint>
#include <span>
#include <vector>

struct picture;

// A run of equal lines, clipped as the blits clip.
struct picliner_column_run {
    int32_t x, y, w, h, sx, sy;
    uint8_t alpha;
    int32_t count;
};

// img_composite(frame, d.x, d.y, d.w, d.h, &p, d.sx, d.sy, 1, 0, d.alpha) for every draw
// whose hidden flag is 0, in order, into a frame of render size; p is of type 2. runs is the
// caller's, kept between renders so that nothing is allocated once it has grown.
void picliner_draw_columns(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                           std::span<const uint8_t> hidden, std::vector<picliner_column_run> &runs);
