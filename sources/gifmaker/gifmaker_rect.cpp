// The gifmaker's rectangle: the defaults, the fixed size and the mouse drag.
#include "sources/gifmaker/gifmaker.h"

#include "core/frames.h"

#include <algorithm>
#include <cstdint>

namespace {

// a / 2 rounded down, also for a negative a.
int32_t half_down(int32_t a)
{
    return a >= 0 ? a / 2 : -((1 - a) / 2);
}

int32_t clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One axis of the fixed-size rule: the far corner size - 1 past the near one, kept below
// limit; when the box does not fit there, the near corner goes to 0.
void fix_axis(int32_t &near, int32_t &far, int32_t size, int32_t limit)
{
    const int64_t last = std::min<int64_t>(limit - 1, int64_t(near) + size - 1);
    if (size > last - near + 1) {
        near = 0;
        far = clamp32(int64_t(size) - 1);
    } else {
        far = clamp32(last);
    }
}

} // namespace

void gifmaker_defaults(gifmaker_state &s)
{
    const int32_t w = render_size.width, h = render_size.height;
    s = {};
    s.sx = half_down(w - 640);
    s.sy = half_down(h - 640);
    s.ex = w - 1;
    s.ey = h - 1;
    s.snap_fps = 25;
    s.frame_delay = 25;
    s.snap_delay = 1;
    s.repeat = 1;
    s.endless = 1;
    s.fix_w = 640;
    s.fix_h = 640;
}

void gifmaker_fix_size(gifmaker_state &s)
{
    if (!s.fix_dim)
        return;
    fix_axis(s.sx, s.ex, s.fix_w, render_size.width);
    fix_axis(s.sy, s.ey, s.fix_h, render_size.height);
}

void gifmaker_mouse(const input_block &in, gifmaker_state &s)
{
    if (in.kind != 3)
        return;
    if (!in.button1) {
        s.dragging = 0;
        return;
    }
    if (!s.dragging) {
        s.sx = in.mouse_x;
        s.sy = in.mouse_y;
    }
    s.ex = in.mouse_x;
    s.ey = in.mouse_y;
    s.dragging = 1;
}
