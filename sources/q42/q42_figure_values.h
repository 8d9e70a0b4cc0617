// q42_figure_values.h: what the q42 figures keep outside the deck's state block (lives,
// timers, ring indices), one record per deck row in q42_row_data (q42.h): zero at program
// start, untouched by resets, written only by that row's render.
//
// Each figure adds its own record here and one member of q42_figure_values.
#pragma once

#include <cstdint>

struct q42_figure_values {
};
