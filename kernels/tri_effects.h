// tri_effects.h: effects that redraw a frame as textured triangles (3D PLANE, KALEIDO).
//
// Each draws texture (a 32-bit picture, usually the channel's previous frame) into dst, a
// render-size frame, through tri_textured on the given render channel; pixels no triangle
// covers keep their content. Every triangle is clipped to the frame.
#pragma once

#include <cstdint>

struct obj3d_vertex;
struct picture;

// One triangle of the texture with corners a, b and c (their screen positions, cam_z and
// u, v), through tri_textured.
void tri_draw_textured(uint32_t *dst, int channel, picture *texture, obj3d_vertex *a, obj3d_vertex *b,
                       obj3d_vertex *c);

// The texture on a flat quad turned about z, then y, then x (radians), 64 units in front of
// the eye, projected at scale (1 covers the frame edge to edge) and moved left and up by the
// offsets. Nothing is drawn when a corner would come to lie at or behind the eye.
void plane3d_textured(uint32_t *dst, int channel, picture *texture, float angle_x, float angle_y,
                      float angle_z, float scale, int32_t offset_x, int32_t offset_y);

// Kaleidoscope of rectangular cells, eight mirrored triangles each, taking two small
// triangles of the texture just above its centre; size is the cell width (below 4 draws
// nothing), scroll_x and scroll_y move the pattern (+-64: half a cell), turn rotates it about
// the frame centre (64: half a turn).
void kaleido_square8(uint32_t *dst, int channel, picture *texture, int32_t size, int32_t scroll_x,
                     int32_t scroll_y, int32_t turn);

// Kaleidoscope of hexagonal cells, six triangles each, taking a diamond of the texture
// around its centre; odd rows use another layout and sit half a cell to the right. size
// below 2 draws nothing.
void kaleido_hex6(uint32_t *dst, int channel, picture *texture, int32_t size, int32_t scroll_x,
                  int32_t scroll_y, int32_t turn);
