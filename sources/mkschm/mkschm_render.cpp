// The mk-schm render (message 4): the scroll, the stretched windows and the tile grid.
#include "sources/mkschm/mkschm.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "sources/kit/kit.h"
#include "sources/mkschm/mkschm_grid.h"

#include <algorithm>
#include <cstdint>

namespace {

// The window at (x, y) of w x h picture pixels stretched over the whole frame. A negative
// corner counts as 0, and the window is fitted into the picture, since the picture may have
// changed since the time step that computed it; a window of width or height 0 draws nothing.
void stretch_window(uint32_t *frame, const picture &d, int32_t x, int32_t y, int32_t w, int32_t h)
{
    x = std::clamp(x, 0, d.width - 1);
    y = std::clamp(y, 0, d.height - 1);
    w = std::min(w, d.width - x);
    h = std::min(h, d.height - y);
    if (w < 1 || h < 1)
        return;
    const auto *pixels = reinterpret_cast<const uint32_t *>(d.pixels);
    resample_bilinear32(frame, render_size.width, render_size.height,
                        pixels + static_cast<size_t>(y) * static_cast<size_t>(d.width) + static_cast<size_t>(x), w, h,
                        d.width);
}

} // namespace

void mkscheme_render(const mkscheme_state &st, uint32_t *frame, uint32_t row)
{
    if (!frame || render_size.width <= 0 || render_size.height <= 0)
        return;
    picture d{};
    if (!source_choice_select(row, st.scheme, mkscheme_pictures, d) || d.width <= 0 || d.height <= 0) {
        frame_clear(frame);
        return;
    }
    switch (st.type) {
    case 0:
        img_blit(frame, 0, -st.win_x, -1, -1, &d, 0, 0);
        img_blit(frame, 0, d.height - st.win_x, -1, -1, &d, 0, 0);
        break;
    case 1:
        stretch_window(frame, d, std::max(st.pan_x, 0), std::max(st.pan_y, 0), st.win_w, st.win_h);
        break;
    case 3:
        stretch_window(frame, d, st.win_x, 0, st.win_w, st.win_h);
        break;
    case 4:
        stretch_window(frame, d, 0, st.win_y, st.win_w, st.win_h);
        break;
    case 5:
        stretch_window(frame, d, st.win_x, st.win_y, st.win_w, st.win_h);
        break;
    case 6:
        mkscheme_tile_grid(st, frame, source_work_frame(row), d, source_now_ms());
        break;
    default:
        break;
    }
}
