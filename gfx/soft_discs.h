// soft_discs.h: the work tables behind draw_soft_discs (gfx/disc.h). Each thread that draws
// lists keeps its own from list to list: a bit per pixel of the frame, a log of what the
// backward pass settles (room for an entry a pixel, touched only as far as a list needs) and a
// box per disc, so they grow to the frame's size and the longest list drawn.
#pragma once

// Frees every thread's tables (a thread's next list makes them again). Only while no thread
// draws a list: the module that draws them calls it when it closes (message 9).
void soft_discs_release();
