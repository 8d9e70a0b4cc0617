// blend_replay_stamp_reference.h: one stamp recorded into a blend replay, for the tests that
// build lists stamp by stamp.
#pragma once

#include "gfx/blend_replay.h"
#include "gfx/blend_replay_record.h"
#include "gfx/picture.h"

#include <cstdint>

// Records img_draw_alpha(frame, x, y, w, h, pic, sx, sy, 0, 0, alpha), clipped as it clips
// (blit_rect_clip; -1 sizes take the picture's), through the recording genetron's chains use
// (blend_replay_stamps); a stamp with nothing left after clipping is not recorded.
inline void blend_replay_stamp_reference(blend_replay &r, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                                         int32_t sy)
{
    if (!r.pic || !r.pic->pixels)
        return;
    const int32_t sw = w == -1 ? r.pic->width : w, sh = h == -1 ? r.pic->height : h;
    blend_replay_stamps(r, [&](auto &&stamp) { stamp(x, y, sw, sh, sx, sy); });
}
