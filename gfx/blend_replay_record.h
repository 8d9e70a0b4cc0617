// blend_replay_record.h: the recording of stamps, inline for callers that record hundreds of
// thousands of them a frame in a loop of their own.
//
// A call per stamp that clips through blit_rect_clip costs more than the record it pushes: the
// clipped rectangle goes through memory, its columns and rows stored one by one and read back
// as wider values, which the processor cannot forward from the stores. Here the clip and the
// record stay in registers, and a run of stamps reads the sizes and adds up its pixels once.
#pragma once

#include "gfx/blend_replay.h"
#include "gfx/blend_replay_tile.h"
#include "gfx/blit.h"
#include "gfx/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// blit_rect_clip for a rectangle whose sizes are given (no -1 sizes), with the same result:
// for a pw x ph picture and a fw x fh frame, the rectangle keeps the columns that lie inside
// the frame and whose source columns lie inside the picture, and the same for the rows. Its
// steps one by one (the left cut, the source's left cut, the picture's and the frame's right
// cuts) come to the largest of three first columns and the smallest of three ends, which is
// worked out without a branch for each.
inline bool replay_clip_sized(blit_rect &c, int32_t pw, int32_t ph, int32_t fw, int32_t fh)
{
    // 64-bit arithmetic: sums of far-off positions and sizes must not wrap.
    const int64_t x = c.x, y = c.y, sx = c.sx, sy = c.sy;
    // The frame's left edge, and the column that the picture's left edge lands on.
    const int64_t x0 = std::max({x, int64_t{0}, x - sx}), y0 = std::max({y, int64_t{0}, y - sy});
    // The rectangle's own end, the frame's right edge and where the picture's right edge lands.
    const int64_t x1 = std::min({x + c.w, int64_t{fw}, x - sx + pw}), y1 = std::min({y + c.h, int64_t{fh}, y - sy + ph});
    if (x0 >= x1 || y0 >= y1)
        return false;
    c = blit_rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                  static_cast<int32_t>(y1 - y0), static_cast<int32_t>(sx + (x0 - x)), static_cast<int32_t>(sy + (y0 - y))};
    return true;
}

// Records the stamps that each(stamp) gives, in their order: each call stamp(x, y, w, h, sx,
// sy), its sizes given (no -1 sizes), records img_draw_alpha(frame, x, y, w, h, pic, sx, sy,
// 0, 0, alpha) clipped as it clips (blit_rect_clip): its record, its tile span and its pixels. The picture's and the frame's sizes are read once
// and the pixels added up once, for a run of stamps such as a chain.
template <typename Each>
inline void blend_replay_stamps(blend_replay &r, Each &&each)
{
    const picture *pic = r.pic;
    if (!pic || !pic->pixels)
        return;
    const int32_t pw = pic->width, ph = pic->height, fw = r.width, fh = r.height;
    int64_t pixels = 0;
    each([&](int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
        blit_rect c{x, y, w, h, sx, sy};
        if (!replay_clip_sized(c, pw, ph, fw, fh))
            return;
        // The record's fields are stored one by one into its place: a record put together on
        // the stack and copied would be read back in wider pieces than it was written in.
        blend_replay_op &op = r.ops.emplace_back();
        op.x0 = static_cast<uint16_t>(c.x);
        op.y0 = static_cast<uint16_t>(c.y);
        op.x1 = static_cast<uint16_t>(c.x + c.w);
        op.y1 = static_cast<uint16_t>(c.y + c.h);
        op.sx = static_cast<uint16_t>(c.sx);
        op.sy = static_cast<uint16_t>(c.sy);
        r.spans.push_back(replay_span_of(op));
        pixels += int64_t{c.w} * c.h;
    });
    r.pixels += pixels;
}

// Room for `drawings` more records (and their spans) without moving the lists, asked for once
// before a loop of blend_replay_stamps with a bound of what it records: a list that grows
// as it goes copies itself at every step and touches the memory of each smaller list it
// outgrows, which makes a frame's first recording of some hundred thousand stamps slow. A
// quarter more is asked for than needed, so that a somewhat longer list later does not ask
// for new memory again.
inline void blend_replay_reserve(blend_replay &r, size_t drawings)
{
    const size_t ops = r.ops.size() + drawings, spans = r.spans.size() + drawings;
    if (r.ops.capacity() < ops)
        r.ops.reserve(ops + ops / 4);
    if (r.spans.capacity() < spans)
        r.spans.reserve(spans + spans / 4);
}
