// GRAP MAP and OVERLAY.
#include "posteffects/effects/gradient_overlay.h"

#include "core/param_gen.h"
#include "faders/maps.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "platform/platform.h"
#include "posteffects/effect_support.h"
#include "posteffects/effects/blend_modes.h"
#include "posteffects/posteffects.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// A value moved by single generator 1..6 of the state, held to lo..hi; any other selector,
// touchpad and pair codes included, names no generator here.
int32_t generated(int32_t value, uint8_t selector, const pfx_state &s, int32_t lo, int32_t hi)
{
    // Selectors count from 1 while the array counts from 0, so this test also keeps the index
    // inside gens.
    if (selector >= 1 && selector <= 6)
        return param_gen_apply(value, &s.gens[selector - 1], lo, hi, 0);
    return std::clamp(value, lo, hi);
}

// Signed, because the difference between two colours may be negative in a channel.
struct rgb {
    int32_t r, g, b;
};

// The wave's value o (0..b) at step t (1..b) of period b.
int32_t wave(int type, int32_t t, int32_t b)
{
    const int32_t half = b / 2;
    // Type 1 climbs to b at the half and falls back: b = 4 gives 2, 4, 2, 0. With an odd b the
    // last step would be negative (-1 for b = 5), hence the max. Type 2 swings around the half,
    // type 3 jumps from 0 to b, and type 4 draws anew for each step and stays below b.
    switch (type) {
    case 0: return t;
    case 1: return t < half ? 2 * t : std::max(0, b + 2 * half - 2 * t);
    case 2: return half + static_cast<int32_t>(std::sin(t * 6.283185306 / b) * half);
    case 3: return t < half ? 0 : b;
    case 4: return sys_rand() % b;
    default: return t;
    }
}

} // namespace

// Walks the 256 entries with a step counter that wraps at the period. For example, type 0 with b =
// 4, p = 0 and a channel going from 0 to 255 gives 63, 127, 191, 255, then repeats.
void grad_map_gradient(const pfx_state &s, int32_t b, int32_t p, uint32_t entries[256])
{
    // A period below 1 would make the remainders and divisions below divide by zero.
    b = std::max(b, 1);
    rgb base{s.grad_low_color_r, s.grad_low_color_g, s.grad_low_color_b};
    rgb top{s.grad_high_color_r, s.grad_high_color_g, s.grad_high_color_b};
    if (s.grad_map_inv)
        std::swap(base, top);
    const rgb d{top.r - base.r, top.g - base.g, top.b - base.b};
    // The second remainder brings a negative phase into 0..b-1: p = -1 with b = 4 starts at 3.
    int32_t m = (p % b + b) % b;
    for (int i = 0; i < 256; ++i) {
        const int32_t t = m + 1;
        const int32_t o = wave(s.grad_interval_type, t, b);
        // Multiplying before dividing keeps the precision, and o = b lands exactly on the top
        // colour.
        entries[i] = pfx_pack_rgb(base.r + d.r * o / b, base.g + d.g * o / b, base.b + d.b * o / b);
        m = t % b;
    }
}

// Paints the gradient picture into the work frame by looking up each map byte, then has the blend
// step mix it into the channel's frame.
void pfx_apply_grad_map(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state &s = *pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work || s.grad_map_pic < 0 || s.grad_map_pic >= fader_map_count)
        return;
    const picture &map = fader_maps[s.grad_map_pic].map;
    // The loop below reads one map byte per frame pixel, so the sizes must match exactly.
    if (map.type != 1 || !map.pixels || map.width != render_size.width || map.height != render_size.height)
        return;
    const int32_t level = pfx_resolve_level(c, &s.grad_map_level, s.grad_map_level_gen, s, 0, 255);
    if (level == 0)
        return;
    // A period of 0 (the command allows it) counts as 1.
    const int32_t period = generated(s.grad_interval, s.grad_interval_gen, s, 1, 256);
    // May exceed the period; grad_map_gradient wraps it, so 255 with a period of 100 starts at 55.
    const int32_t phase = generated(s.grad_interval_pos, s.grad_interval_pos_gen, s, 0, 255);
    uint32_t entries[256];
    grad_map_gradient(s, period, phase, entries);
    const size_t n = static_cast<size_t>(render_size.width) * render_size.height;
    uint32_t *out = *work;
    for (size_t k = 0; k < n; ++k)
        out[k] = entries[map.pixels[k]];
    // The work frame already holds the gradient, so the step gets the channel's second work frame
    // as its spare. It may exchange the pointers, so out must not be used afterwards.
    pfx_blend_step(c, msg->frame, work, &channel_work_frames_b[c], level, s.grad_map_level_dir, s.grad_map_fader);
}

void pfx_apply_overlay(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state &s = *pfx_msg_state(msg);
    uint32_t *frame = pfx_msg_frame(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!frame || pfx_picture_count <= 0)
        return;
    // The step along the run of pictures: a touchpad code sets it, a generator moves it
    // round 0..len + 1.
    int32_t step = 0;
    const uint8_t step_gen = s.overlay_pic_len_gen;
    if (step_gen && s.overlay_pic_len > 0) {
        const int32_t hi = s.overlay_pic_len + 1;
        // The hook may be unset, so it is tested before the call. When it returns true, the step
        // is already set and the generator is passed over.
        const bool touchpad = pfx_touchpad_param && pfx_touchpad_param(c, &step, step_gen, 0, hi);
        if (!touchpad && step_gen >= 1 && step_gen <= 6)
            step = param_gen_apply(0, &s.gens[step_gen - 1], 0, hi, 1);
    }
    // The run may reach past the list's end: it stops at the last picture.
    const int32_t entry = std::clamp(s.overlay_pic + step, 0, std::min(pfx_picture_count, pfx_picture_list_max) - 1);
    const picture *pic = imgcache_get(pfx_picture_list[entry]);
    if (!pic)
        return;
    // Centres the picture before adding the offset. A larger picture starts outside the frame: 800
    // wide on 640 gives -80.
    int32_t x = ((render_size.width - pic->width) >> 1) + s.overlay_pos_x;
    int32_t y = ((render_size.height - pic->height) >> 1) + s.overlay_pos_y;
    // Moves the corner with the offset already included, so the bounds apply to the final
    // position.
    param_gen_apply_pair(s.overlay_pos_gen, x, y, std::span<const param_gen, 6>(s.gens), -9999, 9999);
    const int32_t level = pfx_resolve_level(c, &s.overlay_level, s.overlay_level_gen, s, 0, 255);
    if (level == 0)
        return;
    const bool grey = pic->type == 1;
    // This fader draws straight into the frame with the level as alpha, so it needs neither the
    // work frame nor the blend step.
    if (s.overlay_fader == 10) {
        if (grey)
            img_blit_grey_alpha(frame, x, y, -1, -1, pic, 0, 0, static_cast<uint8_t>(level));
        else if (pic->type == 2)
            img_draw_alpha(frame, x, y, -1, -1, pic, 0, 0, 1, 0, static_cast<uint8_t>(level));
        return;
    }
    if (!*work)
        return;
    // The picture may cover only part of the frame; without clearing, old contents of the work
    // frame would be blended in around it.
    frame_clear(*work);
    if (grey)
        img_blit_grey(*work, x, y, -1, -1, pic, 0, 0);
    else if (pic->type == 2)
        img_blit(*work, x, y, -1, -1, pic, 0, 0);
    pfx_blend_step(c, msg->frame, work, &channel_work_frames_b[c], level, s.overlay_level_dir, s.overlay_fader);
}
