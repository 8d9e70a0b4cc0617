// luma.h: pixelate and blur whose reach at each pixel follows that pixel's own value.
//
// Two-buffer kernels (channel_frames.h): read *frame_ref, write every pixel of *work_ref
// (no margin), exchange the pointers, also for a frame of no pixels. mode 0 reaches furthest
// on dark values ("light"), mode 1 on bright ones ("dark"); another mode behaves as mode 1.
// level is 0..255 (the low byte of what the caller passes).
//
// The luma kernels use s = B + G + R (0..765) over 767 steps; the per-byte ones each byte's
// value v over 255 steps:
//   cell size b:  mode 0 ((767 - s) L) / 767 + 1   mode 1 (s L) / 767 + 1   (per byte: 255)
//   radius r:     the same without the + 1.
#pragma once

#include <cstdint>

// Each pixel copies the top-left pixel of the b x b cell (grid anchored at (0, 0)) that holds
// it, b from its own brightness; all four bytes.
void luma_pixelate(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level);

// The same for B, G and R on their own, each byte's cell from its own value; the work
// frame's alpha bytes are not written.
void luma_pixelate_rgb(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level);

// Each of B, G and R becomes the sum of (sample >> 3) over eight samples on the square ring
// of radius r (from the pixel's brightness) around the pixel; a sample that would leave the
// frame falls back to the pixel's own row or column. Alpha is not written.
void luma_blur(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level);

// The same with each byte's radius from its own value.
void luma_blur_rgb(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level);
