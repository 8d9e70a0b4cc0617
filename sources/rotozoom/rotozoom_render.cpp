// The rotozoom render (message 4): two tiled pictures turned and zoomed, then mixed.
#include "sources/rotozoom/rotozoom.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "kernels/rotate_scale.h"
#include "platform/platform.h"
#include "sources/kit/blend.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

// amplitude x the wave of period ms; 0 for a period of 0.
double swing(double amplitude, int32_t period, int32_t t)
{
    return period == 0 ? 0.0 : amplitude * source_sine(t, period);
}

// The list picture an index names when it can be drawn (32-bit with pixels), else null.
const picture *drawable(int32_t index)
{
    const picture *pic = source_choice_entry(rotozoom_pictures, index);
    return pic && pic->type == 2 && pic->pixels && pic->width > 0 && pic->height > 0 ? pic : nullptr;
}

// Fills frame with picture 1 or 2 tiled, turned and zoomed by its set of fields; the
// picture's column coordinate starts at the set's y offset and its row coordinate at x.
void draw(uint32_t *frame, const picture *pic, const rotozoom_state &st, int which, int32_t t)
{
    const rotozoom_turn turn = rotozoom_turn_of(st, which, t);
    const int32_t x = which == 1 ? st.x1 : st.x2, y = which == 1 ? st.y1 : st.y2;
    rotate_scale_blit(frame, pic, y, x, turn.angle, rotozoom_zoom_bound(turn.zoom, *pic));
}

} // namespace

int32_t rotozoom_level(const rotozoom_state &st, int32_t t)
{
    return std::clamp(source_trunc(st.alfa + swing(st.alfa_a, st.alfa_t, t)), 0, 255);
}

rotozoom_turn rotozoom_turn_of(const rotozoom_state &s, int which, int32_t t)
{
    const bool one = which == 1;
    const int32_t ans = one ? s.ans1 : s.ans2, anp = one ? s.anp1 : s.anp2;
    const int32_t ant = one ? s.ant1 : s.ant2, ana = one ? s.ana1 : s.ana2;
    const int32_t zms = one ? s.zms1 : s.zms2, zmt = one ? s.zmt1 : s.zmt2, zma = one ? s.zma1 : s.zma2;
    const uint8_t adir = one ? s.adir1 : s.adir2;

    // ans steps of 2 pi / 512 twice over (1/256 turn); a whole turn per anp ms.
    auto angle = static_cast<float>(static_cast<double>(ans) * 2 * 0.01227184630078125);
    if (anp != 0)
        angle = static_cast<float>(angle + 2.0 * static_cast<double>(int64_t{t} % anp) * 3.141592653 / anp);
    if (adir)
        angle = -angle;
    angle = static_cast<float>(angle + swing(ana * 0.0078125, ant, t));
    auto zoom = static_cast<float>(zms * 0.0078125);
    zoom = static_cast<float>(zoom + swing(zma * 0.00390625, zmt, t));
    return {angle, zoom};
}

float rotozoom_zoom_bound(float zoom, const picture &pic)
{
    // One step of the 16.16 texture coordinates must stay below a whole tile, so that one
    // wrap per step keeps them inside the picture.
    const auto limit = static_cast<float>(std::max(std::min(pic.width, pic.height) - 1, 0));
    if (std::fabs(zoom) <= limit)
        return zoom;
    return std::copysign(limit, zoom);
}

void rotozoom_render(const rotozoom_state &st, uint32_t **slot, uint32_t row, int32_t t)
{
    const int32_t level = rotozoom_level(st, t);
    const picture *pic1 = drawable(st.p1);
    const picture *pic2 = drawable(st.p2);
    if (!source_work_frame(row)) {
        // The scratch row has no work frame to mix in: it shows the picture the level favours.
        const int which = level >= 128 ? 1 : 2;
        if (const picture *pic = which == 1 ? pic1 : pic2)
            draw(*slot, pic, st, which, t);
        return;
    }
    if (level > 0 && pic1)
        draw(channel_work_frames[row], pic1, st, 1, t);
    if (level < 255 && pic2)
        draw(*slot, pic2, st, 2, t);
    else
        sys_swap_pointers(*slot, channel_work_frames[row]);
    source_blend_mix(slot, row, st.blend, level);
}
