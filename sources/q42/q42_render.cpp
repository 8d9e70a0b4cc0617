// The q42 render: clear, replay the score, call the figures of the channels that are on.
#include "sources/q42/q42.h"

#include "core/frames.h"
#include "sources/kit/kit.h"
#include "sources/q42/q42_figures.h"

// Drawing order.
q42_figure_slot q42_figure_slots[q42_figure_count] = {
    {5, q42_spiral_burst, 0},       // spiral burst, while its intensity is not 0
    {1, q42_path_trail, 0},         // path trail, while its life is not 0; writes the tip
    {2, q42_star_tunnel, 1},        // star tunnel
    {3, q42_trail_sparks, 1},       // trail sparks, born at the tip
    {10, q42_branch_burst, 0},      // branch burst, while its timer is below 28
    {6, q42_rising_bubbles, 1},     // rising bubbles
    {9, q42_bead_chains, 1},        // bead chains
    {7, q42_sun_burst, 0},          // sun burst, while its life is not 0
    {8, q42_orbit_flower, 0},       // orbit flower, while its size is below 400
    {13, q42_corner_marks, 1},      // corner marks
    {12, q42_draw_mirror_net, 0},   // mirror net, while its shrink is not 0
};

void q42_render(q42_state &st, q42_row_data &row, uint32_t *frame)
{
    frame_clear(frame);
    // The clock minus the reset time, wrapping as 32-bit time does.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(source_now_ms()) -
                                                 static_cast<uint32_t>(st.start_ms));
    q42_replay(row, elapsed);
    for (const q42_figure_slot &slot : q42_figure_slots) {
        q42_value_entry &e = row.values[slot.channel];
        if (!slot.figure || e.on == 0)
            continue;
        const int32_t stays = slot.figure(st, row, frame, e.trigger_flag, st.steps, e.param, e.param2);
        e.on = slot.always_on ? 1 : (stays != 0 ? 1 : 0);
        e.trigger_flag = 0;
    }
}
