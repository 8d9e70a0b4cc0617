// contour.h: level lines of the picture (COUNTOUR) and the luma-depth anaglyph (ANAGLYPH).
#pragma once

#include <cstdint>

// Keeps the pixels of the inner run ((1, 1) .. (W - 2, H - 2) in memory order) whose
// neighbours after, above and below straddle a level 3 * step * k (k = 1, 2, ... below 768)
// of the luma sum B + G + R, in a cleared *work_ref. Mode 0 exchanges the contour image into
// *frame_ref; 1 adds it onto the frame, 2 subtracts it (both saturating, all four bytes);
// other modes leave the frame. step 0 keeps nothing.
void contour_luma(uint32_t **frame_ref, uint32_t **work_ref, uint8_t step, uint8_t mode);

// As contour_luma per colour byte, with levels step * k below 256 and the pixel before q
// among the neighbours; alpha of the contour image stays 0.
void contour_rgb(uint32_t **frame_ref, uint32_t **work_ref, uint8_t step, uint8_t mode);

// Red-blue stereo picture of *frame_ref: each pixel's luma e = (B + G + R) / 3, kept in the
// channel's aux frame, spreads f = level * e / 255 pixels into the blue byte to its left
// (itself included) and the red byte to its right, in a cleared *work_ref; later pixels
// overwrite earlier ones. Then *work_ref and *frame_ref change places. level is bounded to
// 0..320.
void anaglyph_luma_depth(uint32_t **frame_ref, uint32_t **work_ref, uint32_t *aux, int32_t level);
