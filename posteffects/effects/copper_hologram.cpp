// COPPER, hologram and SHARPEN.
#include "posteffects/effects/copper_hologram.h"

#include "gfx/gradient.h"
#include "kernels/channel_frames.h"
#include "kernels/sharpen.h"
#include "posteffects/effect_support.h"

#include <cstring>

namespace {

uint32_t *row_of(uint32_t *frame, int32_t y) { return frame + static_cast<size_t>(y) * render_size.width; }

// Pixels 0..n-1 of every row take pixel n's colour; ramp mode 0 flat, 1 from black.
void fill_left(uint32_t *frame, int32_t n, int mode)
{
    for (int32_t y = 0; n > 0 && y < render_size.height; ++y) {
        uint32_t *row = row_of(frame, y);
        draw_gradient_row(row, row[n], n, mode);
    }
}

// Pixels w-n..w-1 of every row take pixel w-n-1's colour; ramp mode 0 flat, 2 to black.
void fill_right(uint32_t *frame, int32_t n, int mode)
{
    const int32_t w = render_size.width;
    for (int32_t y = 0; n > 0 && y < render_size.height; ++y) {
        uint32_t *row = row_of(frame, y);
        draw_gradient_row(row + w - n, row[w - n - 1], n, mode);
    }
}

// Rows 0..n-1 take row n.
void fill_top(uint32_t *frame, int32_t n, int mode)
{
    if (n > 0)
        draw_gradient_rows(frame, row_of(frame, n), n, mode);
}

// Rows h-n..h-1 take row h-n-1.
void fill_bottom(uint32_t *frame, int32_t n, int mode)
{
    const int32_t h = render_size.height;
    if (n > 0)
        draw_gradient_rows(row_of(frame, h - n), row_of(frame, h - n - 1), n, mode);
}

} // namespace

void pfx_apply_copper(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    pfx_state &s = *pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t level = pfx_resolve_level(pfx_msg_channel(msg), &s.copper_level, s.copper_level_gen, s, 0, 255);
    if (level == 0)
        return;
    const int shade = s.copper_shade ? 1 : 0;
    const int32_t w = render_size.width, h = render_size.height;
    switch (s.copper_type) {
    case 0: fill_left(frame, level * (w - 1) / 255, shade); break;
    case 1: fill_right(frame, level * (w - 1) / 255, 2 * shade); break;
    case 2: fill_top(frame, level * (h - 1) / 255, shade); break;
    case 3: fill_bottom(frame, level * (h - 1) / 255, 2 * shade); break;
    case 5: {
        const int32_t n = level * (w / 2 - 1) / 255;
        fill_left(frame, n, shade);
        fill_right(frame, n, 2 * shade);
        break;
    }
    case 6: {
        const int32_t n = level * (h / 2 - 1) / 255;
        fill_top(frame, n, shade);
        fill_bottom(frame, n, 2 * shade);
        break;
    }
    default: break; // "all" draws nothing
    }
}

void pfx_apply_hologram(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int32_t w = render_size.width, h = render_size.height;
    // The right copy starts at column x0 + h + 1: narrower frames would write past a row.
    if (!frame || w < h + 4)
        return;
    const int32_t x0 = (w - h) / 2;
    auto at = [&](int32_t x, int32_t y) -> uint32_t & { return frame[static_cast<size_t>(y) * w + x]; };
    for (int32_t i = 0; i < h / 2; ++i)
        for (int32_t k = 0; k < h - 2 * i; ++k) {
            const uint32_t p = at(x0 + i + k, i);
            at(x0 + h + 1 - i, i + k) = p;
            // Row 0's bottom copy and the left copy of its first pixel would land in the
            // spare row below the frame, which is never shown: they are left out.
            if (i > 0)
                at(x0 + h - i - k, h - i) = p;
            if (i + k > 0)
                at(x0 + i, h - i - k) = p;
        }
    for (int32_t y = 0; y < h; ++y) {
        std::memset(&at(0, y), 0, static_cast<size_t>(x0) * 4);
        std::memset(&at(w - x0, y), 0, static_cast<size_t>(x0) * 4);
    }
}

void pfx_apply_sharpen(module_msg *msg)
{
    const uint32_t *frame = pfx_msg_frame(msg);
    uint32_t **work = pfx_work_frame_ref(pfx_msg_channel(msg));
    if (!frame || !*work)
        return;
    frame_sharpen(*work, frame);
    kernel_exchange_frames(msg->frame, work);
}
