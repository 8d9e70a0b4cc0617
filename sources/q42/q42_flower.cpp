// Channel 8 of q42: the orbit flower and the circle tree it draws.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

#include <cmath>

namespace {

const uint8_t green[3] = {128, 255, 0};
const uint8_t white[3] = {255, 255, 255};

constexpr double full_turn = 6.283185306;

} // namespace

void q42_draw_circle_tree(q42_state &st, uint32_t *frame, int32_t x, int32_t y, int32_t radius,
                          const uint8_t colour[3], float phase, float divisor, int32_t count, int32_t depth)
{
    // The flower's divisor is 0 until its first trigger: no tree without a divisor.
    if (depth <= 0 || count < 1 || divisor == 0.0f)
        return;
    source_draw.disc_aa(frame, x, y, radius, colour, 255);
    const float r = static_cast<float>(radius);
    const int32_t child = source_trunc(r / divisor);
    const float ring = r - r / divisor;
    const double step = full_turn / count;
    float t = 0.0f;
    do {
        const double theta = t + phase;
        st.fig_i_x1 = source_trunc(x + std::sin(theta) * ring);
        st.fig_i_y1 = source_trunc(y + std::cos(theta) * ring);
        q42_draw_circle_tree(st, frame, st.fig_i_x1, st.fig_i_y1, child, colour, phase, divisor, count, depth - 1);
        // The pen as the subtree left it: below depth 1 it ends where it began, one point.
        source_draw.line_aa(frame, st.fig_i_x0, st.fig_i_y0, st.fig_i_x1, st.fig_i_y1, white, 255, 0);
        st.fig_i_x0 = st.fig_i_x1;
        st.fig_i_y0 = st.fig_i_y1;
        t = static_cast<float>(t + step);
    } while (static_cast<double>(t) < full_turn);
}

int32_t q42_orbit_flower(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t, int32_t)
{
    q42_figure_values &v = row.figures;
    if (trigger_flag) {
        v.flower_size = 0.0f;
        v.flower_speed = 8.0f;
        v.flower_divisor = 4.0f;
        v.flower_reverse ^= 1;
    }
    if (steps > 0) {
        for (int32_t k = 0; k < steps; ++k) {
            if (v.flower_divisor > 2.0f)
                v.flower_divisor = static_cast<float>(static_cast<double>(v.flower_divisor) - 0.025);
            v.flower_size += v.flower_speed;
            if (v.flower_speed > 5.0f)
                v.flower_speed -= 0.5f;
        }
        const double turn = v.flower_reverse ? -0.005 : 0.005;
        for (int32_t k = 0; k < steps; ++k)
            v.flower_phase = static_cast<float>(static_cast<double>(v.flower_phase) + turn);
    }
    // Before the first trigger since program start the divisor is still 0 and the tree
    // draws nothing; the size stays 0, so the figure stays on until a trigger comes.
    const int32_t radius = source_trunc(static_cast<float>(render_size.height) * v.flower_size / 480.0f);
    st.fig_i_x0 = st.centre_x;
    st.fig_i_y0 = st.centre_y;
    q42_draw_circle_tree(st, frame, st.centre_x, st.centre_y, radius, green, v.flower_phase, v.flower_divisor, 3,
                         6);
    return v.flower_size < 400.0f ? 1 : 0;
}
