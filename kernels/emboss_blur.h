// emboss_blur.h: a ring blur whose radius follows the local contrast of each colour byte.
#pragma once

#include <cstdint>

// Two-buffer kernel (channel_frames.h). For every interior pixel (1..W-2, 1..H-2) and each of
// B, G and R on its own: with dh = left - right and dv = up - down of that byte and
// f(d) = (d L) / 255 for d >= 0, ((-d - 1) L) / 255 for d < 0, the radius is
// (f(dh) >> 1) + (f(dv) >> 1); the byte becomes the sum of (sample >> 3) over the eight
// samples of the square ring of that radius (a sample leaving the frame falls back to the
// pixel's own row or column). Alpha bytes and the outermost ring of the work frame are not
// written. The pointers are exchanged also when the frame has no interior. level is the
// low byte of what the caller passes.
void emboss_blur(uint32_t **frame_ref, uint32_t **work_ref, int level);
