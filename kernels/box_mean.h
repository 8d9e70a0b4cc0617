// box_mean.h: division tables and the square box mean of the work frame.
#pragma once

#include <cstdint>

// For k = 1..16, table k has k*k*1024 entries, entry j = j / (4*k*k): the mean of a channel
// summed over a 2k x 2k square, without a division. Null until built (or when its
// allocation failed).
extern uint8_t *mosaic_div_tables[17];

// Builds the sixteen tables (counted allocations). A table whose allocation fails stays null
// and box_mean_square divides instead.
void mosaic_div_tables_init();

// Mean of every 2r x 2r square of *frame_ref (the engine passes its work frame): pixel
// (x + r, y + r) of the result takes the mean of rows y..y+2r-1 and columns x..x+2r-1
// (alpha 0); pixels outside that block keep what *work_ref held. A two-buffer kernel (see
// channel_frames.h). With 2r = height - 1 no output row fits: nothing is written but the
// frames are exchanged. Does nothing when r < 1 or the square does not fit (2r >= height
// or 2r >= width).
void box_mean_square(uint32_t **frame_ref, uint32_t **work_ref, int r);
