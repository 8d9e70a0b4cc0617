// vertical3d_rows.h (internal to kernels/): the solid bars worked out row by row.
//
// Sweeping a column bottom up, each value at row y paints the rows y - height .. y not yet
// painted, so row r ends with the value of the largest y >= r whose bar reaches r. With
// d = y - r that is height(v(r + d)) >= d, and as height(v) = v s / 255 (truncating) grows
// with v, that holds exactly when v >= ceil(255 d / s); no bar is taller than s. So
// out(r) = v(r + d) for the largest d in 0 .. min(s, h - 1 - r) with v(r + d) at or above the
// threshold of d: every byte (or pixel) of a row is a column of its own, compared against
// one constant per d. The work grows with s, unlike the sweep's.
#pragma once

#include <cstdint>

namespace kernel_detail
{

// Bars per byte: the B, G and R bytes of dst from src (w x h pixels, s = 1 .. 255); dst's
// alpha bytes are kept. False, with nothing written, where no vector body fits (the
// processor lacks them, or the rows are narrower than a vector) or where s is so large that
// the column sweep is faster.
bool vertical3d_bars_rgb_rows(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int s);

// Bars by luma: whole pixels of dst from src, the threshold applying to (B + G + R) / 3.
bool vertical3d_bars_rows(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int s);

} // namespace kernel_detail
