// The mk-schm render (message 4): the scroll, the stretched windows and the tile grid.
#include "sources/mkschm/mkschm.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The tile grid's pulse at most: twice a cell, the panel's largest "spd".
constexpr int32_t tile_pulse_max = 512;

int32_t half(int32_t a)
{
    return a / 2;
}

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

// Type 6: v2 columns by v3 rows of tiles cut from the picture, each scaled about its cell's
// centre by a pulse of v1 / 256 over the period v6, the phase advancing by v7 from tile to
// tile. Tiles are scaled in the row's work frame, then copied opaque into the frame.
void tile_grid(const mkscheme_state &st, uint32_t *frame, uint32_t row, const picture &d, int32_t now)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    uint32_t *work = source_work_frame(row);
    if (!work || st.v2 <= 0 || st.v3 <= 0)
        return;
    // At most one cell per frame pixel.
    const int32_t columns = std::min(st.v2, fw), rows = std::min(st.v3, fh);
    const int32_t cw = fw / columns, ch = fh / rows;
    const int32_t tw = d.width / columns, th = d.height / rows;
    if (tw < 1 || th < 1)
        return;
    const int32_t period = st.v6 == 0 ? 1 : st.v6;
    const int32_t amp = half(std::clamp(st.v1, 0, tile_pulse_max));
    const int64_t phase = now % period;
    const auto *pixels = reinterpret_cast<const uint32_t *>(d.pixels);
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            const int64_t k = static_cast<int64_t>(i) * j * st.v7;
            const double a =
                static_cast<double>(static_cast<float>(phase + k)) * 6.283185306 / period + static_cast<double>(k);
            const int32_t m = std::max(0, source_trunc(amp + std::sin(a) * amp));
            // A tile never exceeds the frame, so it always fits the work frame.
            const int32_t dw = std::min(((cw * m) >> 8) + 1, fw);
            const int32_t dh = std::min(((ch * m) >> 8) + 1, fh);
            const uint32_t *tile = pixels + static_cast<size_t>(j) * static_cast<size_t>(th) * static_cast<size_t>(d.width) +
                                   static_cast<size_t>(i) * static_cast<size_t>(tw);
            resample_bilinear32(work, dw, dh, tile, tw, th, d.width);
            picture scaled{};
            scaled.type = 2;
            scaled.width = dw;
            scaled.height = dh;
            scaled.pixels = reinterpret_cast<uint8_t *>(work);
            img_blit(frame, i * cw - (dw >> 1) + half(cw), j * ch - (dh >> 1) + half(ch), -1, -1, &scaled, 0, 0);
        }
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
        tile_grid(st, frame, row, d, source_now_ms());
        break;
    default:
        break;
    }
}
