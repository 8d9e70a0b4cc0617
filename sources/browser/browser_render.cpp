// The browser tool's message 4: the preview, panned by the mouse, on black or on orange.
#include "sources/browser/browser.h"

#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/fill.h"

#include <algorithm>
#include <cstring>

namespace {

// The preview's first column (or row) shown: the pan's share of what does not fit, so that
// a mouse at the frame's last pixel shows the preview's last one. 0 when it fits.
int32_t pan_origin(int32_t pan, int32_t preview, int32_t frame)
{
    if (preview < frame)
        return 0;
    const int64_t spare = static_cast<int64_t>(preview) - frame;
    const int64_t origin = static_cast<int64_t>(pan) * spare / std::max(frame - 1, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(origin, 0, spare));
}

} // namespace

void browser_render(const browser_state &inst, uint32_t *frame)
{
    if (!frame)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    std::memset(frame, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!inst.loaded || !inst.preview.pixels)
        return;
    const int32_t sx = pan_origin(inst.pan_x, inst.preview.width, w);
    const int32_t sy = pan_origin(inst.pan_y, inst.preview.height, h);
    if (inst.preview.alpha_kind & 2) {
        constexpr uint8_t orange[3] = {255, 192, 0};
        frame_fill(frame, orange);
        img_draw_alpha(frame, 0, 0, -1, -1, &inst.preview, sx, sy, 1, 0, 255);
    } else {
        img_blit(frame, 0, 0, -1, -1, &inst.preview, sx, sy);
    }
}
