// q42_figures.h: the q42 figures and the order in which a render calls them.
//
// A figure draws its whole picture into the cleared frame every render. It takes the deck's
// state, its row's data (the figures' own values in row.figures), the frame, and from the
// channel's value entry the trigger flag, param and param2, with the deck's steps; it
// answers whether it stays on. After the call the render sets the entry's on to that answer
// (to 1 for the figures that never end) and clears its trigger flag. Figures draw through
// source_draw, clipped to the frame, at any render size.
#pragma once

#include "sources/q42/q42.h"

#include <cstdint>

using q42_figure = int32_t (*)(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag,
                               int32_t steps, int32_t param, int32_t param2);

struct q42_figure_slot {
    int32_t channel;
    q42_figure figure;  // null: not part of this build, the channel is never visited
    uint8_t always_on;  // the figure never switches itself off: on stays 1 whatever it answers
};

// The eleven channels with a figure, in drawing order: 5, 1, 2, 3, 10, 6, 9, 7, 8, 13, 12.
constexpr int q42_figure_count = 11;
extern q42_figure_slot q42_figure_slots[q42_figure_count];

// Channel 5: a violet spiral of five turns around the centre, flaring to level 32 at a
// trigger and fading to 0 in 20 steps while it turns; on while the level is not 0.
int32_t q42_spiral_burst(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t param, int32_t param2);

// Channel 1: a red trail of 300 segments along the quad-tree path, one point further each
// step, 200 points ahead and at life 32 at a trigger, fading over 32 steps; writes the tip
// (the trail's end point) into the state. On while its life is not 0.
int32_t q42_path_trail(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                       int32_t param, int32_t param2);

// Channel 3: sparks born at the trail's tip at a trigger, flying away from the centre once
// per call, faster with age, dying outside the frame; linked in slot order.
int32_t q42_trail_sparks(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t param, int32_t param2);

// Channel 6: pink discs launched near the bottom at a trigger, rising h / 60 a step, linked
// by dotted lines.
int32_t q42_rising_bubbles(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                           int32_t param, int32_t param2);

// Channel 9: a bead added left of the centre at each trigger, drifting left (its mirror
// right), in 16 chains of 15 rows joined by dotted links.
int32_t q42_bead_chains(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                        int32_t param, int32_t param2);

// Channel 13: a mark dropped in a corner box other than the last one's at each trigger,
// with dotted cross-hairs opening and closing over h / 15 steps; the marks joined in order.
int32_t q42_corner_marks(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t param, int32_t param2);
