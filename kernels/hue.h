// hue.h: hue rotation through the blend table.
#pragma once

#include <cstdint>

// Turns the hue of count pixels at pixels in place (count -1: the whole render-size frame).
// A turn is 384 steps in three sectors of 128: each output channel blends one input
// channel toward its neighbour in the cycle R, G, B through coltab rows 0..127. Angles of
// 384 and more, and counts of 0 (or below -1), change nothing. Byte 3 is never touched.
void hue_rotate(uint32_t *pixels, unsigned angle, int count);
