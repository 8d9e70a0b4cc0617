// strokes.h: the stroke painter, which repaints a picture as strokes of its own colours.
//
// Each stroke starts at a random pixel of the source and searches outward on rings (from
// pixel_start_dist to pixel_dist pixels, each ring an arc of arc_length degrees from a
// random start angle) for a pixel whose B, G and R are each within pixel_similiar of the
// start pixel's; between the points found it draws in the start pixel's colour:
//
//   mode 0  a line to one point, kept only when 15 of 20 samples along it match
//   mode 1  a triangle to two points (filled, or outlined at the outline alpha), kept
//           only when 360 of 400 samples over it match
//   mode 2  the outline of the rectangle with the start and one point as corners
//   mode 3  the outline of the circle over the start and one point
//   mode 4  a walk: a line to a point, then on from that point, walk_steps segments
//
// The outline alpha runs from 100 alfa / 255 at dist_fade 0 to alfa at dist_fade 100
// (0..100). A stroke whose probe (modes 0 and 1) fails is tried again from a new random
// pixel, up to stroke_probe_tries times in all. Random numbers come from the calling
// thread's generator (sys_rand), the start pixel's x first, then its y.
#pragma once

#include <cstdint>

// Told of every line drawn in mode 4 (kind 4; x2 = y2 = 0) and every filled triangle of
// mode 1 (kind 1), with the corners in frame pixels, the colour (three bytes R, G, B) and
// the alpha it was drawn with (255).
using stroke_callback = void (*)(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 const uint8_t *rgb, int32_t alpha);

constexpr int32_t stroke_kind_triangle = 1;
constexpr int32_t stroke_kind_line = 4;

// How often one stroke is started when its probe keeps failing.
constexpr int stroke_probe_tries = 100;

// The alpha of outlines (mode 1 unfilled, modes 2 and 3): alfa (0..255) and dist_fade
// (0..100) held to their ranges, then (100 - dist_fade) alfa / 255 + alfa dist_fade / 100.
int32_t stroke_outline_alpha(int32_t alfa, int32_t dist_fade);

// Paints steps strokes from src into dst, both frames of the render size. channel (the
// caller's render channel) selects the triangle filler's scratch. The angles are in
// degrees; angle_start_rand 0 or less adds no random angle, walk_steps 0 or less draws no
// walk, an arc_length above 360 counts as 360. callback may be null.
void gpf_paint_strokes(uint32_t *dst, int channel, const uint32_t *src, int32_t steps, int32_t walk_steps,
                       int32_t shader, int32_t alfa, int32_t fill, int32_t pixel_start_dist, int32_t pixel_dist,
                       int32_t angle_start, int32_t angle_start_rand, int32_t arc_length, int32_t pixel_similiar,
                       int32_t dist_fade, stroke_callback callback);
