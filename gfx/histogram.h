// histogram.h: a cheap colour histogram of a frame and its scaling into bar heights.
#pragma once

#include <cstdint>

// 768 counts: entries 0..255 blue, 256..511 green, 512..767 red, indexed by byte value.
using bgr_histogram = int32_t[768];

// Counts B, G and R of a grid of about 160 x 120 pixels of a frame of render_size: rows
// 2, 2 + sy, ... and columns 2, 2 + sx, ..., with sx = width / 160 and sy = height / 120,
// each at least 1 (frames smaller than 160 x 120 sample every pixel from (2, 2) on). The A
// byte is not counted.
void frame_histogram_bgr(bgr_histogram hist, const uint32_t *frame);

// Scales each channel in place to bar heights 0..bar_height: the largest middle bin (values
// 1..254) maps to bar_height, each middle bin becomes the mean of itself and its upper
// neighbour, and the two end bins are clipped to that largest bin first.
void histogram_normalize(bgr_histogram hist, int32_t bar_height);
