// Scene 5's gradient of one small face painted from a table of its subdivision's leaves.
#pragma once

#include "gfx/vector_lanes.h"
#include "r3d/model3d.h"

#include <cstdint>

// The face with screen corners (x[i], y[i]) and corner values v[i] (0..255) as
// extra3d_face_band_fill_cb subdivides it (the halves A, B, M and M, B, C to depth 8) in the
// grey (grey, grey, grey), filled into the frame (render_size) through channel c in the
// subdivision's order. Only for a channel whose flat fills are the engine's own tri_fill
// and draw small boxes (tri_small_boxes_drawn). False, with nothing drawn, when the face
// is not one that the table serves: a corner off the frame, or a box of more than 64
// columns or rows. lanes: the widest vector bodies it may run (extra3d_cb[c].lanes).
bool extra3d_band_leaves_fill(uint32_t *frame, int c, const int32_t x[3], const int32_t y[3], const int32_t v[3],
                              uint8_t grey, vector_lanes::lanes lanes);

// The same on a plane of one byte a pixel (render_size), each pixel the byte that the frame's
// B, G and R get.
bool extra3d_band_leaves_fill_grey(uint8_t *plane, int c, const int32_t x[3], const int32_t y[3], const int32_t v[3],
                                   uint8_t grey, vector_lanes::lanes lanes);

// The pixels tri_fill sets for the face on channel c set to level on a plane of one byte a
// pixel (render_size).
void extra3d_grey_fill(uint8_t *plane, int c, const obj3d_face *face, uint8_t level);
