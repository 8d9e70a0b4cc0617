// ring_samples.h (internal to kernels/): the square ring of eight samples that the luma
// blurs and the emboss blur average.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernel_detail {

// The ring of radius r around a pixel: sample offsets (in pixels, or bytes for byte rows)
// left and right along a row and up and down across rows; a side that would leave the frame
// falls back to the pixel's own row or column (offset 0). Radius 0 gives eight samples of
// the pixel itself, whose sum of (v >> 3) is v with its three low bits cleared: no special
// case, and no branch on the picture.
struct ring {
    ptrdiff_t left, right, up, down;
    ring(int32_t x, int32_t y, int32_t r, int32_t w, int32_t h, ptrdiff_t row_step, ptrdiff_t col_step)
        : left(x - r >= 0 ? r * col_step : 0), right(x + r < w ? r * col_step : 0), up(y - r >= 0 ? r * row_step : 0),
          down(y + r < h ? r * row_step : 0)
    {
    }
    // Sum of f over the eight samples around p.
    template <typename T, typename F>
    auto sum(const T *p, F f) const
    {
        const T *above = p - up, *below = p + down;
        return f(p[-left]) + f(p[right]) + f(above[0]) + f(below[0]) + f(above[-left]) + f(above[right]) +
               f(below[-left]) + f(below[right]);
    }
};

} // namespace kernel_detail
