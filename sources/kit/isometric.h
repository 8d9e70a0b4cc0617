// isometric.h: boxes in the fixed isometric view that the generated sources draw with.
//
// A box stands on its anchor, the lower end of its front vertical edge, and shows three
// faces, each a parallelogram of four points: the right face along the right axis
// (cos 30, -sin 30), the left face along the left axis (-cos 30, -sin 30) and the top face
// spanned by both, the height running straight up. The side sizes are made whole pixels
// before projection (truncated toward zero: a size below 1 collapses its face onto the
// front edge, a negative one mirrors it); the height is not, so a top may lie between rows.
// Frames are 32-bit frames of render_size; colours are three bytes R, G, B; every fill and
// line is opaque, and lines draw their first pixel. Filling and lines go through the kit's
// drawing table (source_draw.polygon_fill, source_draw.line_aa), which clip to the frame,
// so a box partly or wholly outside draws only what lies inside.
//
//     const uint8_t faces[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}}; // right, left, top
//     iso_box_draw_shaded(frame, 320, 240, 40.0f, 30.0f, 25.0f, faces);
//     iso_box_draw_wire(frame, 320, 240, 40.0f, 30.0f, 25.0f, faces[0]);
//
// Safe from any render: nothing here keeps state.
#pragma once

#include <cstdint>

// A point of the frame in pixels, x to the right, y downwards; a new point is (0, 0).
struct point2f {
    float x = 0.0f;
    float y = 0.0f;
};
static_assert(sizeof(point2f) == 8);

// The faces of a box, in the order they are drawn.
enum iso_face : int { iso_face_right = 0, iso_face_left = 1, iso_face_top = 2 };

// The corner points of a box: face[iso_face_*][0..3], each face a closed polygon.
struct iso_box {
    point2f face[3][4];
};

// cos and sin of 30 degrees as the view takes them: of the single-precision angle
// 0.52359879, in double precision (so s is not quite 1/2).
constexpr double iso_cos30 = 0.8660253964992068;
constexpr double iso_sin30 = 0.5000000126183913;

// The corners of the box at anchor (x, y) with sizes right, left and height. With
// a = trunc(right), r = trunc(c a), m = trunc(-s a) and b = trunc(-left), e = trunc(c b),
// i = trunc(s b), and T = (x, y - height): the right face T, T + (r, m), then down by the
// height, back to the anchor; the left face likewise with (e, i); the top face T,
// T + (r, m), T + (r, m) + (e, i), T + (e, i). Sums in single precision.
iso_box iso_box_corners(int32_t x, int32_t y, float right, float left, float height);

// True when every corner of the box at anchor (x, y) with these sizes lies beyond one and
// the same edge of the frame (render_size) by 2 pixels or more, more than the truncation,
// the fill's rounding and the antialiased lines' second pixel can add: drawn, it would leave
// every pixel as it was. NaN corners never count as outside.
bool iso_box_outside_frame(int32_t x, int32_t y, float right, float left, float height);

// The box filled and outlined face by face, right, left, top: each face filled in its
// colour (colours[iso_face_*]), then its four edges P0-P1, P1-P2, P2-P3, P3-P0 drawn
// antialiased in the same colour, the points truncated toward zero. Later faces cover
// earlier ones.
void iso_box_draw_shaded(uint32_t *frame, int32_t x, int32_t y, float right, float left, float height,
                         const uint8_t (&colours)[3][3]);

// The same twelve edges in one colour, nothing filled.
void iso_box_draw_wire(uint32_t *frame, int32_t x, int32_t y, float right, float left, float height,
                       const uint8_t rgb[3]);

// A box from a stored template of three faces of four points, scaled by size / 100 and
// placed at (x0, y0), filled without outlines. Face 1 is filled in rgb; then rgb's red byte
// is set to 0 and face 2 filled; then its blue byte and face 3: the faces show (r, g, b),
// (0, g, b) and (0, g, 0), and rgb leaves the call with red and blue cleared.
void iso_box_draw_template(const point2f (&tmpl)[3][4], uint32_t *frame, float x0, float y0, float size,
                           uint8_t rgb[3]);

// The template of a box of edge 100 standing at (0, 0): right face, left face, top face.
extern const point2f iso_box_template_100[3][4];
