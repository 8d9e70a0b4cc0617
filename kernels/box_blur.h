// box_blur.h: flat-window blurs with running sums, and the margin refills of 1-D filters.
//
// The blurs average bytes 0..2 (B, G, R) of n = size & 255 pixels: the output at x is the
// mean of source pixels x - n/2 .. x - n/2 + n - 1, truncated. Each keeps one running sum
// per channel, so its cost does not grow with n. They write into channel_work_frames[channel]
// and exchange that pointer with *slot (the caller then holds the result), then refill the
// margins the window could not reach by mirroring. A size whose low byte is 0, or a window
// that does not fit the frame (n > width - 2 across, n > height - 1 down), leaves the frame
// as it is.
#pragma once

#include <cstdint>

void box_blur_h(uint32_t **slot, int size, int channel);
void box_blur_v(uint32_t **slot, int size, int channel);

// Across, then down. On return *slot points at the buffer it held on entry (now blurred).
void box_blur_hv(uint32_t **slot, int size, int channel);

// Refills the left h and right h + 1 columns of every row (h = n / 2) that a horizontal
// window of n pixels left unwritten: left column h-1-k takes column h+k, right column
// W-h-1+k takes column W-h-2-k.
void margin_mirror_h(uint32_t *frame, int n);

// Refills the top h and bottom h + 1 rows (h = n / 2) that a vertical window of n rows left
// unwritten: row i takes row n-1-i, then row H-1-j takes row H-n-1+j.
// Both refills do nothing for a window that does not fit the frame, as the blurs.
void margin_mirror_v(uint32_t *frame, int n);
