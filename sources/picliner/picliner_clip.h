// picliner_clip.h: the blits' clipping worked out inline, for the loops that clip every line of
// a set.
#pragma once

#include "gfx/blit.h"

#include <algorithm>
#include <cstdint>

// blit_rect_clip(r, pw, ph, fw, fh), with the same result for every rectangle. A set of 100000
// lines clips each line up to three times a frame, and lines drifting across the frame's edges
// or reading past the photo's last row are common, so no call and no branch a line can miss.
// The clip's steps one by one (the frame's left cut, the photo's left cut, the photo's and the
// frame's right cuts) keep the columns from the largest of three starts to the smallest of
// three ends: the rectangle's own, the frame's and where the photo's edge lands (x - sx, which
// each cut leaves as it is). The same for the rows. A size of -1 is the photo's, as there; a
// rectangle with nothing left is left as it was.
inline bool picliner_clip(blit_rect &r, int32_t pw, int32_t ph, int32_t fw, int32_t fh)
{
    // 64-bit arithmetic: sums of far-off positions and sizes must not wrap.
    const int64_t x = r.x, y = r.y, sx = r.sx, sy = r.sy;
    const int64_t w = r.w == -1 ? pw : r.w, h = r.h == -1 ? ph : r.h;
    const int64_t x0 = std::max({x, int64_t{0}, x - sx}), y0 = std::max({y, int64_t{0}, y - sy});
    const int64_t x1 = std::min({x + w, int64_t{fw}, x - sx + pw}), y1 = std::min({y + h, int64_t{fh}, y - sy + ph});
    if (x0 >= x1 || y0 >= y1)
        return false;
    r = blit_rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                  static_cast<int32_t>(y1 - y0), static_cast<int32_t>(sx + (x0 - x)), static_cast<int32_t>(sy + (y0 - y))};
    return true;
}
