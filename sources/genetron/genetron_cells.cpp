// The genetron cell steps that the three layouts share: scatter, angles, rotation and
// placement, the clipped box and the stamp chain.
#include "sources/genetron/genetron.h"
#include "sources/genetron/genetron_chain.h"

#include "gfx/alpha.h"
#include "gfx/fill.h"
#include "gfx/picture.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

int64_t genetron_floor_mod(int64_t a, int64_t n)
{
    const int64_t r = a % n;
    return r < 0 ? r + n : r;
}

int32_t genetron_cell_step(int32_t n, int32_t cells)
{
    const int32_t step = cells > 0 ? n / cells : n;
    return step > 0 ? step : 1;
}

void genetron_scatter(const genetron_state &st, int32_t width, int32_t height, int32_t x, int32_t y, uint8_t b,
                      uint8_t g, uint8_t r, int32_t &sx, int32_t &sy)
{
    // The horizontal offset ORs the blue level's distance from 128 with the green byte
    // shifted up: for blue below 128 the negative distance masks the green byte away.
    const int32_t xo = (static_cast<int32_t>(b) - 128) | (static_cast<int32_t>(g) * 256);
    const int32_t yo = static_cast<int32_t>(g) + 256 * static_cast<int32_t>(r) - 128;
    const float fx = static_cast<float>(x) + st.pos_x + static_cast<float>(xo);
    const float fy = static_cast<float>(y) + st.pos_y + static_cast<float>(yo);
    sx = source_trunc(fx) % width;
    sy = source_trunc(fy) % height;
}

float genetron_angle(uint8_t c, int32_t period, int32_t amplitude, int32_t now)
{
    if (period == 0)
        period = 1;
    const int64_t rem = (static_cast<int64_t>(c) + now) % period;
    const double phase = static_cast<double>(static_cast<float>(rem));
    return static_cast<float>(amplitude * 0.01227184630078125 * std::sin(6.283185306 * phase / period));
}

namespace {

void axis_start(genetron_axis_turns &a, int32_t period, int32_t amplitude, int32_t now)
{
    a.period = period;
    a.amplitude = amplitude;
    a.now = now;
    std::fill(std::begin(a.known), std::end(a.known), false);
}

// The cosine and sine of byte c's angle, as rotation_3d_of takes them from the angle.
void axis_turn(genetron_axis_turns &a, uint8_t c, double &cos_of, double &sin_of)
{
    if (!a.known[c]) {
        const auto angle = static_cast<double>(genetron_angle(c, a.period, a.amplitude, a.now));
        a.cos[c] = std::cos(angle);
        a.sin[c] = std::sin(angle);
        a.known[c] = true;
    }
    cos_of = a.cos[c];
    sin_of = a.sin[c];
}

} // namespace

void genetron_turns_start(genetron_turns &t, const genetron_state &st, int32_t now)
{
    axis_start(t.x, st.rot_time1, st.rot_ang1, now);
    axis_start(t.y, st.rot_time2, st.rot_ang2, now);
    axis_start(t.z, st.rot_time3, st.rot_ang3, now);
}

void genetron_place(const genetron_state &st, genetron_turns &turns, int32_t width, int32_t height, int32_t px,
                    int32_t py, int32_t pz, uint8_t b, uint8_t g, uint8_t r, int32_t &x0, int32_t &y0)
{
    // rotate_3d_pivot about (0, 0, rot_zpos) with the angles' cosines and sines looked up.
    rotation_3d turn{};
    axis_turn(turns.x, b, turn.cos_x, turn.sin_x);
    axis_turn(turns.y, g, turn.cos_y, turn.sin_y);
    axis_turn(turns.z, r, turn.cos_z, turn.sin_z);
    float xr = 0, yr = 0, zr = 0;
    rotate_3d_by(turn, static_cast<float>(px) + 0.0f, static_cast<float>(py) + 0.0f,
                 static_cast<float>(pz) + static_cast<float>(st.rot_zpos), &xr, &yr, &zr);
    x0 = (width >> 1) + static_cast<int32_t>((static_cast<int64_t>(source_trunc(xr)) * st.scale) >> 8);
    y0 = (height >> 1) + static_cast<int32_t>((static_cast<int64_t>(source_trunc(yr)) * st.scale) >> 8);
}

void genetron_clip(const genetron_frame &f, genetron_box &box)
{
    if (box.x0 < 0) {
        box.w += box.x0;
        box.x0 = 0;
    }
    if (box.y0 < 0) {
        box.h += box.y0;
        box.y0 = 0;
    }
    if (box.x0 + box.w >= f.width)
        box.w = f.width - 1 - box.x0;
    if (box.y0 + box.h >= f.height)
        box.h = f.height - 1 - box.y0;
}

void genetron_stamp_chain(const genetron_state &st, const genetron_frame &f, int32_t x1, int32_t y0, int64_t o2)
{
    // The picture's alpha counts as 255: the stamp blends by alfa alone.
    genetron_chain_each(st, f, x1, y0, o2, [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) {
        img_draw_alpha_checked(f.blend, f.frame, u, v, s, s, f.q, su, sv, 0, static_cast<uint8_t>(st.alfa));
    });
}
