// tri_outline.h: a face's projected triangle drawn as three lines (gfx/line.h).
#pragma once

#include <cstdint>

struct obj3d_face;

// A face's projected triangle as three line_aa lines, corner 0 -> 1, 0 -> 2 and 2 -> 1, from
// the corners' screen_x and screen_y, at alpha 255, so each corner is drawn by two edges.
void tri_outline(uint32_t *dst, const obj3d_face *face, const uint8_t *rgb);

// The same at the given alpha.
void tri_outline_alpha(uint32_t *dst, const obj3d_face *face, const uint8_t *rgb, uint8_t alpha);

// The same with line_aa_dotted at every n-th position.
void tri_outline_dotted(uint32_t *dst, const obj3d_face *face, int32_t n, const uint8_t *rgb, uint8_t alpha);
