// blit_rows.h (internal to gfx/): the row walk shared by the blits and the alpha drawing.
#pragma once

#include "gfx/blit.h"
#include "gfx/picture.h"

#include <cstdint>

namespace gfx_detail {

// Clips the rectangle against pic and the render size and calls rect(d, d_pitch, s, s_pitch,
// w, h) once for what remains: d points at the first destination pixel, s at the first
// source pixel (Src is uint32_t for 32-bit pictures, uint8_t for 8-bit ones), the pitches
// are the row strides in pixels. Nothing happens when the frame or the picture has no
// pixels or the rectangle misses either of them.
template <typename Src, typename Dst, typename Rect>
void with_clipped_rect(Dst *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx,
                       int32_t sy, Rect &&rect)
{
    if (!dst || !pic || !pic->pixels)
        return;
    blit_rect r{x, y, w, h, sx, sy};
    const int32_t fw = render_size.width;
    if (!blit_rect_clip(r, pic->width, pic->height, fw, render_size.height))
        return;
    const Src *src = reinterpret_cast<const Src *>(pic->pixels);
    rect(dst + static_cast<int64_t>(r.y) * fw + r.x, int64_t{fw}, src + static_cast<int64_t>(r.sy) * pic->width + r.sx,
         int64_t{pic->width}, r.w, r.h);
}

// The same clipping; row(d, s, w) is called for each remaining row.
template <typename Src, typename Dst, typename Row>
void for_each_row(Dst *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic,
                  int32_t sx, int32_t sy, Row &&row)
{
    with_clipped_rect<Src>(dst, x, y, w, h, pic, sx, sy,
                           [&](Dst *d, int64_t d_pitch, const Src *s, int64_t s_pitch, int32_t n, int32_t rows) {
                               for (int32_t i = 0; i < rows; ++i)
                                   row(d + i * d_pitch, s + i * s_pitch, n);
                           });
}

inline uint8_t channel(uint32_t p, int shift) { return static_cast<uint8_t>(p >> shift); }

} // namespace gfx_detail
