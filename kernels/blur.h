// blur.h: fixed-tap neighbourhood blurs.
//
// Each kernel replaces every pixel of its output region (margin m pixels in from every
// edge) by the sum of a fixed list of neighbour pixels divided by the power of two that is
// their count (floor), all four bytes. Pixels of the margin are not written.
//
// The six blur kernels are two-buffer kernels (see channel_frames.h): they read *frame_ref,
// write *work_ref, and exchange the two pointers, also when the frame is too small to have
// an output region. The caller refills the margin with frame_border_mirror:
//   blur_cross4 1, blur_ring8 1, blur_cross4_d2 2, blur_sparse16_r2 2, blur_cross4_d4 3,
//   blur_sparse16_r4 4 pixels.
// The kernels of types 3 to 6 draw on their own row and the rows below only, so bright
// details spread upward.
#pragma once

#include <cstdint>

void blur_cross4(uint32_t **frame_ref, uint32_t **work_ref);      // 4 direct neighbours, margin 1
void blur_ring8(uint32_t **frame_ref, uint32_t **work_ref);       // 8 neighbours, margin 1
void blur_cross4_d2(uint32_t **frame_ref, uint32_t **work_ref);   // 8 taps, margin 2
void blur_sparse16_r2(uint32_t **frame_ref, uint32_t **work_ref); // 16 taps, margin 2
void blur_cross4_d4(uint32_t **frame_ref, uint32_t **work_ref);   // 16 taps, margin 3
void blur_sparse16_r4(uint32_t **frame_ref, uint32_t **work_ref); // 32 taps, margin 4

// The BLUR effect's type 1..6 as its kernel, or null for another type.
using blur_kernel = void (*)(uint32_t **frame_ref, uint32_t **work_ref);
blur_kernel blur_kernel_for_type(int type);

// The 8-neighbour blur of the interior of src into dst (margin 1, all four bytes); two
// different render-size frames, nothing exchanged, dst's margin not written.
void smooth3x3(const uint32_t *src, uint32_t *dst);
