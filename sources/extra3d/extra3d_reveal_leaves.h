// Scene 0's gradient of one small face filled from tables of its subdivision's leaves.
#pragma once

#include "gfx/vector_lanes.h"
#include "r3d/settled_pixels.h"

#include <cstdint>

// The face with screen corners (x[i], y[i]) as extra3d_face_reveal_fill_cb subdivides it
// to max_depth (2..8) in grey, filled near to far against settled (r3d/settled_pixels.h):
// of the pixels its leaves set, those not settled take the colour of the last leaf that
// sets them and become settled. False, with nothing drawn, when the face is not one that
// the tables serve: a corner off the frame, or a box of more than 64 columns or rows. lanes:
// the widest vector bodies it may run (extra3d_cb[c].lanes).
bool extra3d_reveal_leaves_fill(uint32_t *frame, r3d_settled_pixels &settled, const int32_t x[3],
                                const int32_t y[3], int32_t max_depth, uint8_t grey, vector_lanes::lanes lanes);
