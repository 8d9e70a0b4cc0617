// polygon.h: the even-odd polygon fill.
#pragma once

#include <cstdint>

// Fills the closed polygon of n points (x, y pairs of floats, any values) into dst, a frame
// of render_size, with the even-odd rule. Each row y of the frame is cut at y itself:
// an edge crosses it when one end lies above y and the other at or below it (horizontal
// edges never), the crossing x truncated toward zero; crossings pair up left to right
// and each pair's columns l..r are drawn, both included, clipped to the frame.
// Alpha 255 writes R*65536 + G*256 + B (byte 3 = 0). Any other alpha blends each of B, G, R
// as coltab[127 - k][old] + coltab[k][colour] (low 8 bits), k = alpha >> 1, and sets
// byte 3 to 255. n <= 0 draws nothing; any number of crossings per row is handled.
void polygon_fill(uint32_t *dst, const uint8_t rgb[3], const float *points, int32_t n, uint8_t alpha);
