// picliner_one_row.h: whether a column's runs all blend opaque photo pixels at one table row.
//
// Runs of one table row h map each colour byte d to floor(h s / 127) + floor((127 - h) d / 127)
// alike but for the photo byte s: where a window of their last ones leaves the runs from 0
// and from 255 a step apart, both sit at fixed points of their photo values, which a longer
// window of the same maps seldom breaks. Such a column is run from the frame's pixels once its
// first window leaves it open, rather than through ever longer windows first.
#pragma once

#include "sources/picliner/picliner_columns.h"

#include <span>

// Every run's alpha falls on the same table row as the first one's (photo pixels aside).
bool picliner_runs_one_row(std::span<const picliner_column_run> runs);
