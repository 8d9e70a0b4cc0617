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

// The first window of a column's last runs to work it out from, given window (from
// picliner_column_suffix_window): all of them where the runs are all of one table row below
// 127 and a window was to be tried, else window as it is. Lines that all blend at one alpha
// (no alpha swing, or an alpha lag of whole periods) give every column such runs; at alphas
// whose window is under a quarter of the runs (some 110 and up) the window left some four
// columns in five open, blended again from the frame's pixels after it. Row 127 copies the
// photo pixels, so its window of one run always settles. Both ways give the same pixels: a
// window is only kept where its two runs agree, which they do whatever the frame held.
int32_t picliner_one_row_window(std::span<const picliner_column_run> runs, int32_t window);
