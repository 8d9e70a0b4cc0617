// Channel 5 of q42: the spiral burst.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

#include <cmath>

namespace {

// The point at radius rho and angle a around (cx, cy), truncated toward zero.
void polar(int32_t cx, int32_t cy, double rho, double a, int32_t &x, int32_t &y)
{
    x = source_trunc(cx + rho * std::sin(a));
    y = source_trunc(cy + rho * std::cos(a));
}

} // namespace

int32_t q42_spiral_burst(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t, int32_t)
{
    q42_figure_values &v = row.figures;
    if (trigger_flag)
        v.spiral_intensity = 32;
    for (int32_t k = 0; k < steps; ++k) {
        v.spiral_angle = static_cast<float>(static_cast<double>(v.spiral_angle) - 0.11);
        v.spiral_intensity = v.spiral_intensity * 233 / 255;
    }
    const uint8_t colour[3] = {static_cast<uint8_t>(4 * v.spiral_intensity), 0,
                               static_cast<uint8_t>(5 * v.spiral_intensity)};
    const int32_t cx = st.centre_x, cy = st.centre_y;
    float r = static_cast<float>(render_size.width * 100 / 640);
    const float dr = static_cast<float>(render_size.height / 160);
    const float theta = v.spiral_angle;

    int32_t x0, y0, x1, y1;
    polar(cx, cy, r, theta, x0, y0);
    source_draw.line_aa(frame, x0, y0, cx, cy, colour, 255, 0);

    const double end = static_cast<double>(theta) + 31.41592653;
    float a = theta;
    int32_t k = 3;
    while (a < end) {
        polar(cx, cy, r, a, x0, y0);
        polar(cx, cy, r + static_cast<float>(k), static_cast<double>(a) + 0.2, x1, y1);
        source_draw.line_aa(frame, x0, y0, x1, y1, colour, 255, 0);
        const float next = static_cast<float>(static_cast<double>(a) + 0.2);
        // Far from zero a single-precision step of 0.2 can round back to the same angle;
        // the spiral ends there rather than never.
        if (next == a)
            break;
        a = next;
        r = r + dr;
        ++k;
    }
    return v.spiral_intensity != 0 ? 1 : 0;
}
