// Channel 1 of q42: the path trail along the quad-tree path.
#include "sources/q42/q42_figures.h"

#include "sources/kit/kit.h"

#include <algorithm>

int32_t q42_path_trail(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                       int32_t, int32_t)
{
    q42_figure_values &v = row.figures;
    // The path the reset laid; a state without one (never reset) has no trail to draw.
    const int32_t n = std::min(st.point_count, q42_path_capacity);
    if (n <= 0)
        return v.trail_life != 0 ? 1 : 0;
    const q42_point *path = row.quad_points;
    // The start stays within the path whatever the count was when it was last moved.
    v.trail_start = ((v.trail_start % n) + n) % n;
    if (trigger_flag) {
        v.trail_start = (v.trail_start + 200) % n;
        v.trail_life = 32;
    }
    for (int32_t k = 0; k < steps; ++k) {
        if (v.trail_life > 0)
            --v.trail_life;
        v.trail_start = (v.trail_start + 1) % n;
    }
    const uint8_t colour[3] = {static_cast<uint8_t>(6 * v.trail_life), 0, 0};
    for (int32_t j = 0; j < 300; ++j) {
        const int32_t i = (v.trail_start + j) % n;
        const q42_point &a = path[i], &b = path[(i + 1) % n];
        source_draw.line_aa(frame, a.x, a.y, b.x, b.y, colour, 255, 0);
    }
    const q42_point &tip = path[(v.trail_start + 300) % n];
    st.tip_x = tip.x;
    st.tip_y = tip.y;
    return v.trail_life != 0 ? 1 : 0;
}
