// q42_figure_values.h: what the q42 figures keep outside the deck's state block (lives,
// timers, ring indices), one record per deck row in q42_row_data (q42.h): zero at program
// start, untouched by resets, written only by that row's render.
//
// Each figure adds its own values here.
#pragma once

#include <cstdint>

// One branch of the channel-10 tree: (x0, y0)-(x1, y1) the branch, (x2, y2) the point 4 pixels
// beyond its end along its direction, depth its generation (0 for the root, at most 11).
struct branch_segment {
    int32_t x0, y0, x1, y1, x2, y2, depth;
};
static_assert(sizeof(branch_segment) == 28);

// A tree grown from depth 0 has at most 2^12 - 1 branches.
constexpr int32_t q42_branch_capacity = 4095;

struct q42_figure_values {
    int32_t spiral_intensity; // channel 5: brightness 0..32, 0 when the burst is over
    float spiral_angle;       // channel 5: the spiral's phase in radians
    int32_t trail_start;      // channel 1: the trail's first point on the path
    int32_t trail_life;       // channel 1: 32 after a trigger, down to 0
    int32_t bead_next_slot;   // channel 9: the bead record the next trigger fills, 0..239
    int32_t mark_next;        // channel 13: the mark record the next trigger fills, 0..15
    int32_t mark_last_corner; // channel 13: corner of the last mark (bit 0 right, bit 1 bottom)
    int32_t branch_timer;     // channel 10: steps since the last trigger
    float flower_size;        // channel 8: size in units of height / 480, 0 at a trigger
    float flower_speed;       // channel 8: growth per step, 8 at a trigger down to 5
    float flower_divisor;     // channel 8: parent radius / child radius, 4 at a trigger down to 2
    int32_t flower_reverse;   // channel 8: 1 turns the tree backwards; flipped by each trigger
    float flower_phase;       // channel 8: the tree's rotation in radians
    int32_t sun_life;         // channel 7: 256 at a trigger, 4 less a step down to 0
    int32_t sun_flips;        // channel 7: triggers taken; bit 0 turns the next sun backwards
    float sun_radius;         // channel 7: the circle's radius, height / 8
    int32_t star_next_slot;   // channel 2: the ring the next birth takes, 0..15
    int32_t star_step_acc;    // channel 2: steps since the last birth
    float star_phase;         // channel 2: the turn of the next ring in radians
    int32_t net_shrink;       // channel 12: 64 at a trigger, 2 less a step down to 0
    // Channel 10: the tree the last trigger grew, depth first (a branch, its left subtree,
    // its right subtree); the deck's branch_count and branch_shown say how much of it counts.
    branch_segment branch_segments[q42_branch_capacity];
};
