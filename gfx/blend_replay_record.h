// blend_replay_record.h: the recording of one stamp, inline for callers that record hundreds of
// thousands of them a frame in a loop of their own.
//
// A call per stamp that clips through blit_rect_clip costs more than the record it pushes: the
// clipped rectangle goes through memory, its columns and rows stored one by one and read back
// as wider values, which the processor cannot forward from the stores. Here the clip and the
// record stay in registers.
#pragma once

#include "gfx/blend_replay.h"
#include "gfx/blend_replay_tile.h"
#include "gfx/blit.h"
#include "gfx/picture.h"

#include <algorithm>
#include <cstdint>

// blit_rect_clip for a rectangle whose sizes are given (no -1 sizes), in the same steps, so
// with the same result: for a pw x ph picture and a fw x fh frame, the
// left and top cut moves the source start, a source start left of or above the picture is
// cut like an edge, then the rectangle is cut to the picture and last to the frame.
inline bool replay_clip_sized(blit_rect &c, int32_t pw, int32_t ph, int32_t fw, int32_t fh)
{
    // 64-bit arithmetic: sums of far-off positions and sizes must not wrap.
    int64_t x = c.x, y = c.y, w = c.w, h = c.h, sx = c.sx, sy = c.sy;
    if (x + w < 0 || x >= fw || y + h < 0 || y >= fh || w <= 0 || h <= 0)
        return false;
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    if (sx > pw || sy > ph)
        return false;
    w = std::min(w, pw - sx);
    h = std::min(h, ph - sy);
    w = std::min(w, fw - x);
    h = std::min(h, fh - y);
    if (w <= 0 || h <= 0)
        return false;
    c = blit_rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                  static_cast<int32_t>(h), static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
    return true;
}

// blend_replay_stamp for a stamp whose sizes are given (no -1 sizes): the same record, its
// tile span and its pixels.
inline void blend_replay_stamp_sized(blend_replay &r, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                                     int32_t sy)
{
    const picture *pic = r.pic;
    if (!pic || !pic->pixels)
        return;
    blit_rect c{x, y, w, h, sx, sy};
    if (!replay_clip_sized(c, pic->width, pic->height, r.width, r.height))
        return;
    // The record's fields are stored one by one into its place: a record put together on the
    // stack and copied would be read back in wider pieces than it was written in.
    blend_replay_op &op = r.ops.emplace_back();
    op.x0 = c.x;
    op.y0 = c.y;
    op.x1 = c.x + c.w;
    op.y1 = c.y + c.h;
    op.sx = c.sx;
    op.sy = c.sy;
    r.spans.push_back(replay_span_of(op));
    r.pixels += int64_t{c.w} * c.h;
}
