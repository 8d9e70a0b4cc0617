// transition.h: the screen transition, a zoom of the GUI screen out into its centre over 64
// steps with a trail.
//
// Step 0 takes a snapshot of the frame (gui_state.width x height pixels); every step s scales
// the snapshot to (64 - s) / 64 of the size, centres it on black in a composition, copies the
// composition to the frame, then moves the snapshot halfway towards the composition (a cross
// fade of 128 and a luma-keyed blend at level 128 through luma-key table set 0, which the
// faders build at start), so that the shrinking picture leaves darkening copies of itself.
// With gui_state.dirty_mode set each step reports one dirty rectangle, the drawn picture.
// Step 63 releases the three counted buffers.
//
// Call the steps 0, 1, ..., 63 in order, one a frame, on a frame of the GUI size; a step 0
// while a transition runs starts it over. Steps that find no buffers (no step 0 yet, memory
// ran out at step 0, or the GUI size changed since) and steps above 63 draw nothing. No part
// of the program runs a transition. GUI thread only.
#pragma once

#include <cstdint>

// One step on a frame whose rows are pitch bytes apart (at least width x 4).
void gui_transition_step(uint32_t *frame, int32_t pitch, uint8_t step);

// One step on the frame given, taken to have rows of exactly gui_state.width pixels, or with
// a null frame on the GUI surface (gui_state.surface_pixels, the GUI origin, and
// surface_pitch).
void gui_transition_step_on_surface(uint8_t step, uint32_t *frame);

// True while a transition holds its buffers (from step 0 to step 63).
bool gui_transition_active();
