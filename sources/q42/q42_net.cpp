// Channel 12 of q42: the mirror net.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <cmath>

namespace {

// Scatters 16 points in a cube at a trigger, turns each at its own rate and draws them, with their
// reflections through the centre, as a net that shrinks to nothing. One counter, net_shrink,
// drives the scale of the net, the inward offset of the corner lines and the end of the figure.
// The angles live in the deck's state and are not restarted by a trigger, only the positions are.
const uint8_t white[3] = {255, 255, 255};
const uint8_t orange[3] = {255, 192, 0};

struct net_point {
    int32_t x, y;
};

} // namespace

int32_t q42_draw_mirror_net(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                            int32_t, int32_t param2)
{
    int32_t &shrink = row.figures.net_shrink;
    const int32_t w = render_size.width, h = render_size.height;
    // ((4 param2 + 1) h) / 480 in 32-bit arithmetic, wrapping as it does.
    const int32_t side =
        static_cast<int32_t>((4u * static_cast<uint32_t>(param2) + 1u) * static_cast<uint32_t>(h)) / 480;
    if (trigger_flag) {
        // A side of 0 (param2 0 below height 480, or a small negative param2 from the score)
        // places the points at the corner of the cube, as a side of 1 would.
        for (fig_m_item &p : st.fig_m_items) {
            p.x = source_rem(sys_rand(), side);
            p.y = source_rem(sys_rand(), side);
            p.z = source_rem(sys_rand(), side);
        }
        shrink = 64;
    }
    if (steps > 0) {
        // Point 0 turns 0.005 radians a step and point 15 turns 0.08, so the net keeps changing
        // shape.
        for (int j = 0; j < 16; ++j)
            for (int32_t k = 0; k < steps; ++k)
                st.fig_m_items[j].angle += (j + 1) * 0.005;
        // The end test is for exactly 0, which works because the count starts at 64 and stays
        // even.
        for (int32_t k = 0; k < steps && shrink != 0; ++k)
            shrink -= 2;
    }

    const double scale = shrink / 64.0;
    const double cx = st.centre_x, cy = st.centre_y;
    net_point pos[16], mirror[16];
    for (int j = 0; j < 16; ++j) {
        fig_m_item &p = st.fig_m_items[j];
        const double s = std::sin(p.angle), c = std::cos(p.angle);
        // The same angle turns the point in the x-y, then the y-z, then the x-z plane; the final
        // depth is dropped, giving a flat projection.
        const double x1 = p.x * c - p.y * s, y1 = p.x * s + p.y * c;
        const double y2 = y1 * c - p.z * s, z2 = y1 * s + p.z * c;
        const double x3 = x1 * c + z2 * s;
        p.sx = x3 * scale;
        p.sy = y2 * scale;
        pos[j] = {source_trunc(cx + p.sx), source_trunc(cy + p.sy)};
        mirror[j] = {source_trunc(cx - p.sx), source_trunc(cy - p.sy)};
    }
    const int32_t d = 2 * shrink;
    const net_point corners[4] = {{d, d}, {w - 1 - d, d}, {d, h - 1 - d}, {w - 1 - d, h - 1 - d}};

    source_draw.line_aa(frame, st.centre_x, st.centre_y, pos[0].x, pos[0].y, white, 255, 0);
    // Steps of 3 reach all 16 points in the first 16 passes; the other 11 repeat earlier ones.
    // Joining b to b + 4 makes closed loops such as 0, 4, 8, 12.
    for (int i = 0; i <= 78; i += 3) {
        const int b = i % 16, a = (i + 4) % 16;
        source_draw.line_aa(frame, pos[b].x, pos[b].y, pos[a].x, pos[a].y, white, 255, 0);
        source_draw.line_aa_dotted(frame, mirror[b].x, mirror[b].y, pos[a].x, pos[a].y, 2, orange, 255, 0);
        source_draw.line_aa(frame, mirror[b].x, mirror[b].y, mirror[a].x, mirror[a].y, white, 255, 0);
        source_draw.line_aa_dotted(frame, pos[b].x, pos[b].y, mirror[a].x, mirror[a].y, 2, orange, 255, 0);
        if (i <= 9) {
            const net_point &corner = corners[i / 3];
            source_draw.line_aa_dotted(frame, corner.x, corner.y, pos[b].x, pos[b].y, 2, orange, 255, 0);
        }
    }
    // From the 17th step after a trigger (shrink 30) four more lines run in from the edge
    // midpoints.
    if (shrink < 32) {
        const net_point edges[4] = {{st.centre_x, d}, {st.centre_x, h - 1 - d}, {d, st.centre_y}, {w - 1 - d, st.centre_y}};
        for (const net_point &e : edges)
            source_draw.line_aa_dotted(frame, e.x, e.y, st.centre_x, st.centre_y, 2, orange, 255, 0);
    }
    return shrink != 0 ? 1 : 0;
}
