// Channel 9 of q42: the mirrored bead chains.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

namespace {

// Launches one bead per trigger left of the centre, moves the live ones leftwards and draws them
// with their mirror images as chains running down the frame. The records form a ring filled in
// trigger order, 15 neighbours to a chain, and a negative x marks a record as empty.
const uint8_t pink[3] = {255, 0, 132};

} // namespace

int32_t q42_bead_chains(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                        int32_t, int32_t)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t g = h / 120;
    int32_t &next = row.figures.bead_next_slot;
    if (trigger_flag) {
        const int32_t n = ((next % 240) + 240) % 240;
        q42_bead &b = st.fig_j_beads[n];
        b.x = st.centre_x - 32;
        // The slot fixes the row: at height 480 rows lie 33 pixels apart, from 16 (row 0) to 478
        // (row 14).
        b.y = h / 30 + (n % 15) * ((h + 16) / 15);
        b.speed = sys_rand() % 5 + 1;
        next = (n + 1) % 240;
    }
    // The distance is the product divided by 640: below width 640 a slow bead may move 0
    // pixels a step and stand still.
    for (int32_t k = 0; k < steps; ++k)
        for (q42_bead &b : st.fig_j_beads)
            if (b.x >= 0)
                b.x -= static_cast<int32_t>(int64_t{w} * b.speed / 640);
    for (int32_t c = 0; c < 16; ++c) {
        bool have_prev = false;
        int32_t px = 0, py = 0;
        for (int32_t r = 0; r < 15; ++r) {
            const q42_bead &b = st.fig_j_beads[15 * c + r];
            if (b.x < 0)
                continue;
            // Empty records leave have_prev alone, so a link spans the gap to the next live bead.
            if (have_prev) {
                source_draw.line_aa_dotted(frame, px, py, b.x, b.y - g, 2, pink, 255, 0);
                source_draw.line_aa_dotted(frame, w - 1 - px, py, w - 1 - b.x, b.y - g, 2, pink, 255, 0);
            }
            source_draw.disc_aa(frame, b.x, b.y, g, pink, 255);
            source_draw.disc_aa(frame, w - 1 - b.x, b.y, g, pink, 255);
            have_prev = true;
            px = b.x;
            py = b.y + g;
        }
    }
    return 1;
}
