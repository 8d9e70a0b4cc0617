// The mk-schm time step (message 2): the scroll offset or the window of each type.
#include "sources/mkschm/mkschm.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// a / 2 truncated toward zero.
int32_t half(int64_t a)
{
    return static_cast<int32_t>(a / 2);
}

// Half of a rounded down, then halved toward zero: a / 4 rounded down for a >= 0.
int32_t quarter(int32_t a)
{
    return (a >> 1) / 2;
}

// The offset of the breathing windows: a + a sin over the period.
int32_t breath(int32_t a, int32_t now, int32_t period)
{
    return source_trunc(a + a * source_sine(now, period));
}

// Type 0: the scroll offset. The increment grows with the time since time_base; its
// product is taken in 64 bits, so no clock and speed can wrap it.
void scroll_step(mkscheme_state &st, int32_t now, int32_t ph)
{
    const int64_t elapsed = static_cast<int64_t>(now) - st.time_base;
    const int64_t p0 = st.win_x + elapsed * st.v1 / (st.v2 == 0 ? 1 : st.v2) - st.v3;
    const double q = std::trunc(static_cast<double>(p0) + half(st.v4) * (1 + source_sine(now, st.v6)) +
                                half(st.v5) * (1 + source_sine(now, st.v7)));
    const auto whole = static_cast<int64_t>(q);
    const int64_t r = whole % ph;
    st.win_x = static_cast<int32_t>(r < 0 ? r + ph : r);
}

// Type 1: a window at least the frame's size, zoomed by two sines, its corner travelling
// along the diagonal of the picture's free space.
void pan_zoom_step(mkscheme_state &st, int32_t now, int32_t pw, int32_t ph, int32_t fw, int32_t fh)
{
    const double s6 = 1 + source_sine(now, st.v6), s7 = 1 + source_sine(now, st.v7);
    const int32_t w = source_trunc(fw + half(st.v4) * s6 + half(st.v5) * s7);
    const int32_t b1 = half(static_cast<int64_t>(st.v4) * fh / fw);
    const int32_t b2 = half(static_cast<int64_t>(st.v5) * fh / 900);
    const int32_t h = source_trunc(fh + b1 * s6 + b2 * s7);
    if (st.v9 == 0)
        st.v9 = 1000;
    const double t = source_sine(now, st.v8) + source_sine(now, st.v9);
    const int32_t cx = quarter(pw - w), cy = quarter(ph - h);
    st.pan_x = source_trunc(cx * t + 2.0 * cx);
    st.pan_y = source_trunc(cy * t + 2.0 * cy);
    st.win_w = w;
    st.win_h = h;
}

} // namespace

void mkscheme_motion_step(mkscheme_state &st, int32_t now)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    int32_t pw = fw, ph = fh;
    if (const picture *pic = source_choice_entry(mkscheme_pictures, st.scheme)) {
        pw = pic->width;
        ph = pic->height;
    }
    if (pw <= 0 || ph <= 0 || fw <= 0 || fh <= 0)
        return;

    switch (st.type) {
    case 0:
        scroll_step(st, now, ph);
        break;
    case 1:
        pan_zoom_step(st, now, pw, ph, fw, fh);
        break;
    case 3:
        st.win_x = breath(quarter(pw), now, st.v2);
        st.win_w = pw - 2 * st.win_x;
        st.win_h = fh;
        break;
    case 4:
        st.win_y = breath(quarter(ph), now, st.v4);
        st.win_h = ph - 2 * st.win_y;
        st.win_w = fw;
        break;
    case 5:
        st.win_x = breath(quarter(pw), now, st.v2);
        st.win_y = breath(quarter(ph), now, st.v4);
        st.win_w = pw - 2 * st.win_x;
        st.win_h = ph - 2 * st.win_y;
        break;
    default:
        break;
    }

    st.win_h = std::min(st.win_h, ph);
    if (st.win_h < 0)
        st.win_h = 1;
    st.win_w = std::min(st.win_w, pw);
    if (st.win_w < 0)
        st.win_w = 1;
}
