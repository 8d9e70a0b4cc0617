// rotozoom.h: a picture drawn rotated about a centre and scaled, as two textured triangles
// of the software 3D engine (r3d/triangle.h).
#pragma once

#include <cstdint>

struct picture;

// The four screen corners of a rotozoomed picture, in the order top-left, top-right,
// bottom-left, bottom-right. With w2 = width / 2 and h2 = height / 2 (integer division), the
// corner offsets X0 = -w2*scale, Y0 = -h2*scale, X1 = (width - w2)*scale and
// Y1 = (height - h2)*scale are single-precision products truncated to integers; a corner
// (X, Y) lands at cx + trunc(X cos a - Y sin a), cy + trunc(X sin a + Y cos a), computed in
// double precision.
struct rotozoom_corners {
    int32_t x[4];
    int32_t y[4];
};
rotozoom_corners rotozoom_place(int32_t width, int32_t height, int32_t cx, int32_t cy, float scale, float angle);

// Draws the 32-bit picture pic onto a frame of render_size at the corners of rotozoom_place,
// as the triangles (top-left, top-right, bottom-left) and (top-right, bottom-left,
// bottom-right) through tri_textured on the caller's render channel (decks on different
// threads pass different channels). Texture coordinates run from u = 0 to 0.99 and from
// v = 0.01 to 0.99; every corner has depth 1, so the mapping is affine and texels are
// copied whole (A included). Clipping is the triangle filler's.
void draw_image_rotozoom(uint32_t *frame, int32_t channel, int32_t cx, int32_t cy, float scale, float angle,
                         picture *pic);
