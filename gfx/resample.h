// resample.h: stand-alone resamplers that scale one pixel buffer into another by 16.16
// fixed-point stepping, the kernels' 16 x 16 bilinear weight table, and do_nothing.
//
// Every resampler takes (dst, dw, dh, src, sw, sh, src_stride), sizes in pixels. The
// destination is written densely (rows of dw pixels); the source rows are src_stride pixels
// apart, 0 meaning sw. 32-bit pixels are bytes B, G, R, A; 8-bit ones one byte a pixel.
// A destination or source of width or height 0 or less writes nothing. The resamplers keep
// no state: render threads may run them at once on different buffers.
#pragma once

#include <cstdint>

// Four corner weights for each of 16 x 16 sub-pixel positions. The entry for x fraction jx
// and y fraction jy (sixteenths) starts at byte (jy * 16 + jx) * 4 and weighs the source
// pixels (x, y), (x+1, y), (x, y+1), (x+1, y+1): floor(255 (16-jx)(16-jy) / 256) and so on.
extern uint8_t bilinear_weights[1024];

// Fills bilinear_weights. Every run writes the same bytes.
void bilinear_weights_init();

// Each output pixel is the mean of 2 x 2 source samples half a step apart; B, G, R are
// written and the destination's A byte is left as it was.
void resample_avg2x2_rgb32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride);

// The same, averaging all four bytes.
void resample_avg2x2_rgba32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                            int32_t sh, int32_t src_stride);

// The same over 8-bit pixels. Its second column is the first plus the whole part of the
// half step, so it may pick another column than the 32-bit forms.
void resample_avg2x2_gray8(uint8_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride);

// Bilinear resample through bilinear_weights: B, G, R are the weighted 2 x 2 sum >> 8 and
// A is 255. Steps are ((sw - 1) * 65536) / dw across and ((sh - 1) * 65536) / dh down, so
// equal sizes are not an identity. A source one pixel wide (or high) is read at that pixel.
void resample_bilinear32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                         int32_t sh, int32_t src_stride);

// Mean of 4 x 4 samples a quarter step apart; B, G, R written, A = 255. Sources smaller
// than 3 x 3 write nothing.
void resample_box4x4_rgb32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride);

// The same over 8-bit pixels (its columns step by the whole part of the quarter step).
void resample_box4x4_gray8(uint8_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride);

// Returns at once: the routine for a slot that must be valid where nothing is to happen.
void do_nothing();
