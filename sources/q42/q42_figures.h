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

// Channel 10: a random tree of forking yellow branches grown from the centre at a trigger,
// revealed one generation every two steps (solid with a disc at each tip, the two before it
// dotted); off after 28 steps.
int32_t q42_branch_burst(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t param, int32_t param2);

// Appends the branch from (x, y) at angle (radians, 0 pointing down the frame, growing toward
// +x) and length, of generation depth, and its random descendants, to row's branch table at
// st.branch_count, depth first: below the root each child is kept with probability 3/4, 1.1
// times as long as its parent and turned 0.04 to 1.024 radians away from it, the left one
// toward smaller angles. Depth 12 appends nothing and draws no random number. The table
// never grows past q42_branch_capacity.
void q42_grow_branch(q42_state &st, q42_row_data &row, int32_t x, int32_t y, float angle, float length,
                     int32_t depth);

// Channel 8: a green circle tree at the centre, swelling from a trigger to size 400 while it
// turns, the direction alternating from one trigger to the next; on while its size is below 400.
int32_t q42_orbit_flower(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t param, int32_t param2);

// Draws a disc of radius at (x, y) in colour with count children of radius / divisor around
// the inside of its rim, each carrying children in turn, depth levels in all (0 draws
// nothing). One white polyline, the state's pen (fig_i_x0, fig_i_y0 its previous point),
// threads the ring points of the innermost discs in depth-first order, starting from wherever
// the pen stood. The divisor is nonzero and count at least 1; other values draw nothing.
void q42_draw_circle_tree(q42_state &st, uint32_t *frame, int32_t x, int32_t y, int32_t radius,
                          const uint8_t colour[3], float phase, float divisor, int32_t count, int32_t depth);

// Channel 7: a white circle of radius h / 8 with 32 bent rays of soft dots ending in yellow
// discs, turning one way or the other by trigger, fading over 64 steps into random arcs and
// flickering rays. param2 scales the rays (112 the full length, 0 gives h x 64 / 480
// pixels). A trigger while the sun is still bright (life 32 or more) is ignored. On while
// its life is not 0.
int32_t q42_sun_burst(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                      int32_t param, int32_t param2);

// Channel 2: 16-point star rings born at the centre at a trigger (at most one every 9 steps),
// growing outwards, dying past a margin around the frame; dotted teeth, and dotted spokes
// to the ring born before, sparser as the rings grow many. Never ends.
int32_t q42_star_tunnel(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                        int32_t param, int32_t param2);

// Channel 12: 16 points scattered in a cube of side ((4 param2 + 1) h) / 480 at a trigger,
// spinning about the centre, joined in a net mirrored through the centre with lines to the
// corners, shrinking to the centre over 32 steps; on while it has not shrunk to nothing.
int32_t q42_draw_mirror_net(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                            int32_t param, int32_t param2);
