// q42_figure_values.h: what the q42 figures keep outside the deck's state block (lives,
// timers, ring indices), one record per deck row in q42_row_data (q42.h): zero at program
// start, untouched by resets, written only by that row's render.
//
// Each figure adds its own values here.
#pragma once

#include <cstdint>

struct q42_figure_values {
    int32_t spiral_intensity; // channel 5: brightness 0..32, 0 when the burst is over
    float spiral_angle;       // channel 5: the spiral's phase in radians
    int32_t trail_start;      // channel 1: the trail's first point on the path
    int32_t trail_life;       // channel 1: 32 after a trigger, down to 0
    int32_t bead_next_slot;   // channel 9: the bead record the next trigger fills, 0..239
    int32_t mark_next;        // channel 13: the mark record the next trigger fills, 0..15
    int32_t mark_last_corner; // channel 13: corner of the last mark (bit 0 right, bit 1 bottom)
};
