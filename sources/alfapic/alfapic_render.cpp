// The alfapic render (message 4): the two pictures' moves, wobbles, drawing and blends.
#include "sources/alfapic/alfapic.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "platform/platform.h"
#include "r3d/rotozoom.h"
#include "sources/kit/blend.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double pi = 3.141592653;

int32_t to_int32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// lo for v <= a, hi for v >= b, else lo + (hi - lo)(v - a)/(b - a + 1) truncated; in 64
// bits, so that long times (65536 x elapsed ms of the eased ramp) and far offsets from state
// lines cannot overflow.
int64_t ramp(int64_t v, int64_t a, int64_t b, int64_t lo, int64_t hi)
{
    if (v <= a)
        return lo;
    if (v >= b)
        return hi;
    return lo + (hi - lo) * (v - a) / (b - a + 1);
}

// The eased coordinate: base − offset × sin(phase0 + φ), φ = r π / 131072 for the ramp r.
int32_t eased(int64_t base, int32_t offset, int64_t r, double phase0)
{
    const double phi = static_cast<double>(r) * pi / 131072.0;
    return source_trunc(static_cast<double>(base) - offset * std::sin(phase0 + phi));
}

// X + amplitude × the wave of period ms (none for a period of 0).
int32_t wobble(int32_t v, int32_t amplitude, int32_t period, int32_t t)
{
    if (period == 0)
        return v;
    return source_trunc(v + amplitude * source_sine(t, period));
}

// Where a frame-wide window lies in a picture of size n over a frame of size f, at offset
// 0..1024; 0 for a picture not larger than the frame or a negative result.
int32_t window(int32_t n, int32_t f, int32_t offset)
{
    if (n < f)
        return 0;
    return to_int32(std::max<int64_t>(0, (static_cast<int64_t>(n - f) * offset) >> 10));
}

void draw_rotozoom(uint32_t *frame, uint32_t row, const alfapic_layer &l, alfapic_point at, picture *pic, int32_t t)
{
    if (pic->type != 2)
        return;
    float angle = static_cast<float>(l.roto_angle * 2 * pi / 1024);
    if (l.roto_angle_add != 0)
        angle += static_cast<float>(2.0 * (t % l.roto_angle_add) * pi / l.roto_angle_add);
    if (l.roto_time != 0)
        angle += static_cast<float>(l.roto_time_angle * 6.283185306 / 1024 *
                                    std::sin(6.283185306 * (t % l.roto_time) / l.roto_time));
    const float scale = static_cast<float>(l.roto_scale) * 10.0f / 1024.0f;
    const int32_t cx = to_int32(int64_t{render_size.width / 2} + l.x + at.x - 512);
    const int32_t cy = to_int32(int64_t{render_size.height / 2} + l.y + at.y - 512);
    draw_image_rotozoom(frame, static_cast<int32_t>(row), cx, cy, scale, angle, pic);
}

// Draws one picture's layer into frame; clear_first clears it at the drawing step.
void draw_layer(uint32_t *frame, uint32_t row, const alfapic_layer &l, int32_t t, bool clear_first)
{
    if (clear_first && l.on && !l.roto)
        frame_clear(frame);
    picture *pic = source_choice_entry(alfapic_pictures, l.pic);
    if (!pic || !pic->pixels)
        return;
    alfapic_point at = alfapic_move(l, t);
    at.x = wobble(at.x, l.xadd, l.xaddt, t);
    at.y = wobble(at.y, l.yadd, l.yaddt, t);
    if (!l.on)
        return;
    if (l.roto) {
        draw_rotozoom(frame, row, l, at, pic, t);
        return;
    }
    if (l.alfa == 0)
        return;
    const auto alfa = static_cast<uint8_t>(l.alfa);
    if (pic->type == 1) {
        img_blit_grey_alpha(frame, at.x, at.y, pic->width, pic->height, pic, 0, 0, alfa);
    } else if (pic->type == 2) {
        const int32_t sx = window(pic->width, render_size.width, l.x);
        const int32_t sy = window(pic->height, render_size.height, l.y);
        img_draw_alpha(frame, at.x, at.y, pic->width, pic->height, pic, sx, sy, 1, 0, alfa);
    }
}

} // namespace

alfapic_layer alfapic_layer_of(const alfapic_state &s, int which)
{
    if (which == 1)
        return {s.pic1, s.x1, s.y1, s.xx1, s.yy1, s.xx1s, s.yy1s, s.xx1e, s.yy1e, s.start1, s.time1_dur,
                s.time1_still, s.time1_fade, s.int1_lin, s.on1, s.roto1, s.x1add, s.x1addt, s.y1add, s.y1addt,
                s.alfa1, s.roto1_time, s.roto1_angle, s.roto1_angle_add, s.roto1_time_angle, s.roto1_scale};
    return {s.pic2, s.x2, s.y2, s.xx2, s.yy2, s.xx2s, s.yy2s, s.xx2e, s.yy2e, s.start2, s.time2_dur,
            s.time2_still, s.time2_fade, s.int2_lin, s.on2, s.roto2, s.x2add, s.x2addt, s.y2add, s.y2addt,
            s.alfa2, s.roto2_time, s.roto2_angle, s.roto2_angle_add, s.roto2_time_angle, s.roto2_scale};
}

alfapic_point alfapic_move(const alfapic_layer &l, int32_t t)
{
    const int64_t start = l.start, end = start + l.dur, te = end + l.still, tf = te + l.fade;
    const int64_t xx = l.xx, yy = l.yy;
    if (l.lin) {
        if (t > te)
            return {to_int32(ramp(t, te, tf, xx, xx + l.xxe)), to_int32(ramp(t, te, tf, yy, yy + l.yye))};
        return {to_int32(ramp(t, start, end, xx + l.xxs, xx)), to_int32(ramp(t, start, end, yy + l.yys, yy))};
    }
    if (t > te) {
        const int64_t r = ramp(t, te, tf, 0, 65536);
        return {eased(xx + l.xxe, l.xxe, r, 1.5707963265), eased(yy + l.yye, l.yye, r, 1.5707963265)};
    }
    const int64_t r = ramp(t, start, end, 0, 65536);
    return {eased(xx + l.xxs, l.xxs, r, 0.0), eased(yy + l.yys, l.yys, r, 0.0)};
}

void alfapic_render(const alfapic_state &st, uint32_t **slot, uint32_t row, int32_t t)
{
    if (source_picture_count(alfapic_pictures) == 0) {
        frame_clear(*slot);
        return;
    }
    if (st.clear_bg)
        frame_clear(*slot);
    draw_layer(*slot, row, alfapic_layer_of(st, 2), t, false);
    // Blend mode keeps picture 2's layer in the row's work frame and draws picture 1 into the
    // frame that held it; the two pointers are exchanged, never copied.
    const bool blending = st.blend_mode && source_work_frame(row) != nullptr;
    if (blending)
        sys_swap_pointers(*slot, channel_work_frames[row]);
    draw_layer(*slot, row, alfapic_layer_of(st, 1), t, blending);
    if (blending)
        source_blend_mix(slot, row, st.blend, st.level);
}
