// Channel 2 of q42: the star tunnel.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws star-shaped rings that grow out of the centre and joins each live ring to the next younger
// one, like a tunnel. A trigger writes a new ring into the next of 16 slots, the steps enlarge the
// rings, and a ring dies once a point passes a margin around the frame. The survivors are drawn
// oldest first, with a larger dot step and more lines left out at random as their number rises.
const uint8_t blue[3] = {0, 104, 208};

// Steps since the last birth stop counting here: only whether more than 8 passed matters.
constexpr int32_t step_acc_cap = 1 << 30;

void ring_point(const star_ring &ring, int k, float cx, float cy, int32_t &x, int32_t &y)
{
    x = source_trunc(ring.x[k] * ring.scale + cx);
    y = source_trunc(ring.y[k] * ring.scale + cy);
}

} // namespace

int32_t q42_star_tunnel(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                        int32_t, int32_t)
{
    q42_figure_values &v = row.figures;
    const int32_t w = render_size.width, h = render_size.height;
    // A trigger that comes 8 steps or fewer after the last birth is ignored.
    if (trigger_flag && v.star_step_acc > 8) {
        const int32_t e = v.star_next_slot;
        star_ring &ring = st.star_rings[e];
        for (int32_t k = 0; k < 16; ++k) {
            // The angle step is pi/8, so 16 points close the circle. Radii 15 and 10 alternate,
            // and since k - e and e + k are odd together, the long points sit at odd multiples of
            // pi/8 from the phase in every slot.
            const double a = (k - e) * 0.392699081625 + static_cast<double>(v.star_phase);
            const double r = ((e + k) & 1) ? 15.0 : 10.0;
            ring.x[k] = static_cast<float>(std::sin(a) * r);
            ring.y[k] = static_cast<float>(std::cos(a) * r);
        }
        ring.active = 1;
        ring.scale = 1.0f;
        ring.growth = 0.15f;
        v.star_next_slot = (e + 1) % 16;
        v.star_step_acc = 0;
        v.star_phase = static_cast<float>(static_cast<double>(v.star_phase) + 0.09817477040625);
    }
    if (steps > 0) {
        // The cap is compared before the addition, so the sum cannot overflow.
        v.star_step_acc = v.star_step_acc > step_acc_cap - steps ? step_acc_cap : v.star_step_acc + steps;
        for (star_ring &ring : st.star_rings)
            for (int32_t k = 0; k < steps; ++k)
                ring.scale += static_cast<float>(h) * ring.growth / 480.0f;
    }

    const int32_t m = h * 256 / 480;
    const float cx = static_cast<float>(st.centre_x), cy = static_cast<float>(st.centre_y);
    const float left = static_cast<float>(-m), right = static_cast<float>(w + m);
    const float top = static_cast<float>(-m), bottom = static_cast<float>(h + m);
    int32_t live = 0;
    for (star_ring &ring : st.star_rings) {
        for (int32_t k = 0; k < 16; ++k) {
            const float x = ring.x[k] * ring.scale + cx;
            // NaN never passes a test of the frame, so it dies too.
            if (!(x >= left && x < right)) {
                // Only a new birth in this slot sets active again, so a dead ring stays dead
                // although its scale still grows.
                ring.active = 0;
                continue;
            }
            const float y = ring.y[k] * ring.scale + cy;
            if (!(y >= top && y < bottom))
                ring.active = 0;
        }
        live += ring.active != 0;
    }
    // Up to 6 live rings give step 3 and drop nothing; 16 give step 8 and drop 5, so a line is
    // skipped for 6 of the 8 remainders.
    const int32_t step = std::max((live + 1) / 2, 3), drop = step - 3;

    const star_ring *prev = nullptr;
    // The slot to be overwritten next holds the oldest ring, so the walk starts there and prev is
    // older than ring.
    for (int32_t j = 0; j < 16; ++j) {
        const int32_t s = (v.star_next_slot + j) % 16;
        const star_ring &ring = st.star_rings[s];
        if (!ring.active)
            continue;
        int32_t px[16], py[16];
        for (int k = 0; k < 16; ++k)
            ring_point(ring, k, cx, cy, px[k], py[k]);
        for (int k = 0; k < 16; ++k) {
            // Only the edges that start at a long point are drawn, 8 of the 16.
            if (((s + k) & 1) == 0)
                continue;
            if (step > 3 && sys_rand() % 8 <= drop)
                continue;
            const int n = (k + 1) % 16;
            source_draw.line_aa_dotted(frame, px[k], py[k], px[n], py[n], step, blue, 255, 0);
        }
        if (prev) {
            for (int i = 0; i < 16; ++i) {
                if (step > 3 && sys_rand() % 8 <= drop)
                    continue;
                int32_t qx, qy;
                // With the ring of the slot just before, the shift by one point joins long points
                // to long and short to short.
                ring_point(*prev, (i + 1) % 16, cx, cy, qx, qy);
                source_draw.line_aa_dotted(frame, qx, qy, px[i], py[i], step, blue, 255, 0);
            }
        }
        prev = &ring;
    }
    return 1;
}
