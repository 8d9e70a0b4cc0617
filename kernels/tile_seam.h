// tile_seam.h: the TILE effect's kernel.
#pragma once

#include <cstdint>

// In place: cross-fades the left band of n columns with the right band, then the top band
// of n rows with the bottom band, so the frame repeated side by side or one above the other
// shows no hard seam. Weights are 24-bit fractions of 255/256; alpha is never written.
// n is bounded to 1..min(width, height): n below 1 does nothing, a larger n is cut.
void tile_seam_blend(uint32_t *frame, int32_t n);
