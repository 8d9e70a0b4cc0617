// Isometric boxes: corner points, filled and outlined faces, wire boxes and template boxes.
#include "sources/kit/isometric.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

namespace {

// A face as the polygon filler takes it: x, y pairs.
void fill_face(uint32_t *frame, const point2f (&p)[4], const uint8_t rgb[3])
{
    const float points[8] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
    source_draw.polygon_fill(frame, rgb, points, 4, 255);
}

void outline_face(uint32_t *frame, const point2f (&p)[4], const uint8_t rgb[3])
{
    for (int k = 0; k < 4; ++k) {
        // The remainder closes the outline: side 3 runs from p[3] back to p[0].
        const point2f &a = p[k], &b = p[(k + 1) % 4];
        source_draw.line_aa(frame, source_trunc(a.x), source_trunc(a.y), source_trunc(b.x), source_trunc(b.y), rgb,
                            255, 0);
    }
}

point2f plus(point2f p, float dx, float dy)
{
    return {p.x + dx, p.y + dy};
}

} // namespace

// Faces right, left and top of a cube of size 100, relative to its bottom front corner, with y
// growing downwards. The 86 and 50 are 100 cos 30 and 100 sin 30 in whole pixels.
const point2f iso_box_template_100[3][4] = {
    {{0, 0}, {86, -50}, {86, -150}, {0, -100}},
    {{0, 0}, {-86, -50}, {-86, -150}, {0, -100}},
    {{0, -100}, {86, -150}, {0, -200}, {-86, -150}},
};

// The point x, y is the bottom end of the front vertical edge. The three faces are built from its
// top end by adding shared edge steps, so neighbouring faces meet without gaps.
iso_box iso_box_corners(int32_t x, int32_t y, float right, float left, float height)
{
    // Both side sizes become whole pixels first, each product in double precision.
    const int32_t a = source_trunc(right);
    // A right size of 101.7 gives a = 101, then a step of 87 across and -50 down, which is 50 up.
    const auto r = static_cast<float>(source_trunc(iso_cos30 * a));
    const auto m = static_cast<float>(source_trunc(-iso_sin30 * a));
    // The negated size makes both steps negative, so the edge runs left and up: 61 gives -52 and
    // -30.
    const int32_t b = source_trunc(-static_cast<double>(left));
    const auto e = static_cast<float>(source_trunc(iso_cos30 * b));
    const auto i = static_cast<float>(source_trunc(iso_sin30 * b));

    // The height is not cut to whole pixels, so the upper corners can have a fractional y.
    const point2f top = {static_cast<float>(x), static_cast<float>(y) - height};
    iso_box box;
    point2f(&rf)[4] = box.face[iso_face_right];
    rf[0] = top;
    rf[1] = plus(rf[0], r, m);
    rf[2] = plus(rf[1], 0.0f, height);
    rf[3] = plus(rf[2], -r, -m);
    point2f(&lf)[4] = box.face[iso_face_left];
    lf[0] = top;
    lf[1] = plus(lf[0], e, i);
    lf[2] = plus(lf[1], 0.0f, height);
    lf[3] = plus(lf[2], -e, -i);
    point2f(&tf)[4] = box.face[iso_face_top];
    tf[0] = top;
    tf[1] = plus(tf[0], r, m);
    tf[2] = plus(tf[1], e, i);
    tf[3] = plus(tf[0], e, i);
    return box;
}

bool iso_box_outside_frame(int32_t x, int32_t y, float right, float left, float height)
{
    const iso_box box = iso_box_corners(x, y, right, left, height);
    const auto w = static_cast<float>(render_size.width), h = static_cast<float>(render_size.height);
    constexpr float margin = 2.0f;
    bool off_left = true, off_right = true, above = true, below = true;
    for (const auto &face : box.face)
        for (const point2f &p : face) {
            // Each flag survives only if all corners lie beyond that same side. A box that passes
            // a frame corner diagonally can therefore miss the frame and still count as inside.
            off_left = off_left && p.x <= -margin;
            off_right = off_right && p.x >= w + margin;
            above = above && p.y <= -margin;
            below = below && p.y >= h + margin;
        }
    return off_left || off_right || above || below;
}

void iso_box_draw_shaded(uint32_t *frame, int32_t x, int32_t y, float right, float left, float height,
                         const uint8_t (&colours)[3][3])
{
    const iso_box box = iso_box_corners(x, y, right, left, height);
    for (int f = iso_face_right; f <= iso_face_top; ++f) {
        fill_face(frame, box.face[f], colours[f]);
        // The anti-aliased outline in the face's own colour softens the hard edge of the fill.
        // Later faces draw over the edges they share with earlier ones, the top last.
        outline_face(frame, box.face[f], colours[f]);
    }
}

void iso_box_draw_wire(uint32_t *frame, int32_t x, int32_t y, float right, float left, float height,
                       const uint8_t rgb[3])
{
    const iso_box box = iso_box_corners(x, y, right, left, height);
    for (int f = iso_face_right; f <= iso_face_top; ++f)
        outline_face(frame, box.face[f], rgb);
}

void iso_box_draw_template(const point2f (&tmpl)[3][4], uint32_t *frame, float x0, float y0, float size,
                           uint8_t rgb[3])
{
    const float k = size / 100.0f;
    for (int f = 0; f < 3; ++f) {
        // The caller's rgb is changed and stays changed: 200, 150, 100 paints the right face, 0,
        // 150, 100 the left and 0, 150, 0 the top. Set it again before the next box.
        if (f == 1)
            rgb[0] = 0;
        if (f == 2)
            rgb[2] = 0;
        point2f face[4];
        for (int n = 0; n < 4; ++n)
            face[n] = {x0 + tmpl[f][n].x * k, y0 + tmpl[f][n].y * k};
        fill_face(frame, face, rgb);
    }
}
