// box_blur.h: flat-window blurs with running sums, and the margin refills of 1-D filters.
//
// The blurs average bytes 0..2 (B, G, R) of n = size & 255 pixels: the output at x is the
// mean of source pixels x - n/2 .. x - n/2 + n - 1, truncated. Each keeps one running sum
// per channel, so its cost does not grow with n. They are two-buffer kernels (see
// channel_frames.h): they write *work_ref and exchange it with *frame_ref, so the caller
// holds the result, then refill the margins the window could not reach by mirroring. A size whose low byte is 0, or a window
// that does not fit the frame (n > width - 2 across, n > height - 1 down), leaves the frame
// as it is.
#pragma once

#include <cstdint>

void box_blur_h(uint32_t **frame_ref, uint32_t **work_ref, int size);
void box_blur_v(uint32_t **frame_ref, uint32_t **work_ref, int size);

// Across, then down. On return *frame_ref points at the buffer it held on entry (blurred).
void box_blur_hv(uint32_t **frame_ref, uint32_t **work_ref, int size);

// Refills the left h and right h + 1 columns of every row (h = n / 2) that a horizontal
// window of n pixels left unwritten: left column h-1-k takes column h+k, right column
// W-h-1+k takes column W-h-2-k.
// Does nothing when the frame is narrower than 2h + 2 columns.
void margin_mirror_h(uint32_t *frame, int n);

// Refills the top h and bottom h + 1 rows (h = n / 2) that a vertical window of n rows left
// unwritten: row i takes row n-1-i, then row H-1-j takes row H-n-1+j.
// Does nothing for a window that does not fit the frame (n > H - 1), as the blurs.
void margin_mirror_v(uint32_t *frame, int n);
