// Channel 7 of q42: the sun burst.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "gfx/disc.h"
#include "gfx/fill.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

const uint8_t white[3] = {255, 255, 255};

// One soft dot at (px, py): a weight of 127 shared by the four pixels around it.
void soft_dot(uint32_t *frame, float px, float py, uint32_t colour)
{
    const int32_t ix = source_trunc(px), iy = source_trunc(py);
    const int32_t x1 = source_trunc(px + 1.0f), y1 = source_trunc(py + 1.0f);
    const float fx = px - static_cast<float>(ix), fy = py - static_cast<float>(iy);
    // Only the low eight bits of an alpha count; within the frame they stay in 0..127.
    auto alpha = [](float a) { return static_cast<uint8_t>(source_trunc(a) & 0xFF); };
    draw_pixel_alpha(frame, ix, iy, colour, alpha((1.0f - fy) * ((1.0f - fx) * 127.0f)));
    draw_pixel_alpha(frame, x1, iy, colour, alpha((1.0f - fy) * (fx * 127.0f)));
    draw_pixel_alpha(frame, ix, y1, colour, alpha(((1.0f - fx) * 127.0f) * fy));
    draw_pixel_alpha(frame, x1, y1, colour, alpha((fx * 127.0f) * fy));
}

// One ray from radius r0 out to r0 + extent, turning by da every 0.2 pixel, and its end disc.
void sun_ray_draw(const q42_state &st, uint32_t *frame, float angle, float da, float extent, float r0,
                  const uint8_t colour[3])
{
    const int32_t rd = render_size.height / 120;
    const uint32_t packed = (uint32_t{colour[0]} << 16) | (uint32_t{colour[1]} << 8) | colour[2];
    const double cx = st.centre_x, cy = st.centre_y;
    // Past the frame's diagonal no dot of the ray can land in the frame, and the end disc
    // lies wholly outside it: a ray as long as a score's param2 can ask for ends there.
    const float reach = static_cast<float>(std::hypot(render_size.width, render_size.height)) + 2.0f * rd + 2.0f;
    const float end = std::min(r0 + extent, std::max(reach, r0));
    float r = r0, a = angle;
    while (end > r) {
        soft_dot(frame, static_cast<float>(cx + std::sin(static_cast<double>(a)) * r),
                 static_cast<float>(cy + std::cos(static_cast<double>(a)) * r), packed);
        r = static_cast<float>(static_cast<double>(r) + 0.2);
        a = a + da;
    }
    const float r2 = r + static_cast<float>(rd), a2 = a + da * 20.0f;
    const uint8_t disc[3] = {colour[0], colour[1], 0};
    source_draw.disc_aa(frame, source_trunc(cx + std::sin(static_cast<double>(a2)) * r2),
                        source_trunc(cy + std::cos(static_cast<double>(a2)) * r2), rd, disc, 255);
}

} // namespace

int32_t q42_sun_burst(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                      int32_t, int32_t param2)
{
    q42_figure_values &v = row.figures;
    const int32_t h = render_size.height;
    const int32_t h64 = h * 64 / 480, d = h * 500 / 480;
    if (trigger_flag && v.sun_life < 32) {
        float bend[8], drift[8];
        for (int k = 0; k < 8; ++k) {
            bend[k] = static_cast<float>(sys_rand() % 256) * 0.001953125f;
            drift[k] = static_cast<float>(static_cast<double>(static_cast<float>(sys_rand() % 128) / 3200.0f) - 0.02);
        }
        const float turn = (v.sun_flips & 1) == 0 ? 0.005f : -0.005f;
        for (int j = 0; j < 32; ++j) {
            sun_ray &ray = st.sun_rays[j];
            ray.angle = static_cast<float>(j * 0.1963495408125);
            ray.turn = turn;
            ray.bend = bend[j % 8];
            ray.bend_drift = drift[j % 4];
            ray.length = static_cast<float>(sys_rand() % 50 + 80);
        }
        v.sun_life = 256;
        v.sun_radius = static_cast<float>(h / 8);
        v.sun_flips += 1;
    }
    if (steps > 0) {
        v.sun_life = static_cast<int32_t>(std::max<int64_t>(0, v.sun_life - int64_t{4} * steps));
        for (sun_ray &ray : st.sun_rays)
            for (int32_t k = 0; k < steps; ++k) {
                ray.angle += ray.turn;
                ray.bend += ray.bend_drift;
            }
    }
    draw_circle_aa_gaps(frame, st.centre_x, st.centre_y, source_trunc(v.sun_radius), v.sun_life, white, 255);
    for (const sun_ray &ray : st.sun_rays) {
        if (sys_rand() % 255 >= v.sun_life)
            continue;
        const float da = static_cast<float>(std::sin(static_cast<double>(ray.bend)) / d);
        const float extent =
            static_cast<float>(h) * ((ray.length * static_cast<float>(param2)) / 112.0f) / 480.0f + static_cast<float>(h64);
        sun_ray_draw(st, frame, ray.angle, da, extent, v.sun_radius, white);
    }
    return v.sun_life != 0 ? 1 : 0;
}
