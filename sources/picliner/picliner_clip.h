// picliner_clip.h: the blits' clipping for picliner's lines, with the common case inline.
#pragma once

#include "gfx/blit.h"

#include <cstdint>

// blit_rect_clip(r, pw, ph, fw, fh). A line that lies whole inside the frame and reads only
// pixels of the photo is left as it is there, and so it is here without the call: a set of
// 100000 lines clips each line up to three times a frame.
inline bool picliner_clip(blit_rect &r, int32_t pw, int32_t ph, int32_t fw, int32_t fh)
{
    const bool inside = r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.sx >= 0 && r.sy >= 0 &&
                        int64_t{r.x} + r.w <= fw && int64_t{r.y} + r.h <= fh && int64_t{r.sx} + r.w <= pw &&
                        int64_t{r.sy} + r.h <= ph;
    return inside || blit_rect_clip(r, pw, ph, fw, fh);
}
