// q42_figures.h: the q42 figures and the order in which a render calls them.
//
// A figure draws its whole picture into the cleared frame every render. It takes the deck's
// state, its row's data (the figures' own values in row.figures), the frame, and from the
// channel's value entry the trigger flag, param and param2, with the deck's steps; it
// answers whether it stays on. After the call the render sets the entry's on to that answer
// (to 1 for the figures that never end) and clears its trigger flag.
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
