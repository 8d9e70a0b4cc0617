// Scene 5's fill: faces toward the camera as a gradient lit by a circling light, brightest
// near the moving centre, into the frame or onto a grey plane of one byte a pixel.
#include "sources/extra3d/extra3d.h"
#include "sources/extra3d/extra3d_band_leaves.h"
#include "sources/extra3d/extra3d_halves.h"

#include "r3d/geometry.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

// What the band fill draws of a face: the grey s of its light and the values of its
// corners A, B, C.
struct band_fill {
    uint8_t grey;
    int32_t x[3], y[3], v[3];
};

// False when the face looks away from the camera.
bool band_fill_of(int c, const obj3d_face *face, band_fill &f)
{
    const obj3d_vertex *n = face->normal;
    if (n->cam_z < 0.0f)
        return false;
    const float clock = static_cast<float>(extra3d_clock());
    float rx = 0, ry = 0, rz = 0;
    rotate_3d(&rx, &ry, &rz, n->x, n->y, n->z, clock / 400.0f, clock / 555.0f, clock / 333.0f);
    f.grey = static_cast<uint8_t>((255 * extra3d_facing(rz)) >> 8);
    const float x = extra3d_cb[c].xcentre;
    const obj3d_vertex *a = face->corner[0], *b = face->corner[1], *cc = face->corner[2];
    f.v[0] = std::max(0, source_trunc(255.0f - 5.0f * std::fabs(a->cam_x - x)));
    f.v[1] = std::min(255, source_trunc(5.0f * std::fabs(b->cam_x - x)));
    f.v[2] = std::max(0, source_trunc(255.0f - 5.0f * std::fabs(cc->cam_y - x)));
    for (int k = 0; k < 3; ++k) {
        f.x[k] = face->corner[k]->screen_x;
        f.y[k] = face->corner[k]->screen_y;
    }
    return true;
}

extra3d_corner corner_of(const band_fill &f, int k)
{
    return {static_cast<float>(f.x[k]), static_cast<float>(f.y[k]), f.v[k]};
}

// extra3d_tri_subdivide onto a grey plane: each leaf filled as tri_fill fills it.
void subdivide_grey(uint8_t *plane, int c, const extra3d_corner &p0, const extra3d_corner &p1,
                    const extra3d_corner &p2, uint8_t grey)
{
    extra3d_leaf_face leaf;
    auto fill_leaf = [&](const extra3d_corner &q0, const extra3d_corner &q1, const extra3d_corner &q2) {
        const extra3d_corner *p[3] = {&q0, &q1, &q2};
        for (int i = 0; i < 3; ++i) {
            leaf.corners[i].screen_x = source_trunc(p[i]->x);
            leaf.corners[i].screen_y = source_trunc(p[i]->y);
        }
        extra3d_grey_fill(plane, c, &leaf.face, static_cast<uint8_t>((grey * q0.v) >> 8));
    };
    auto middle = [](const extra3d_corner &a, const extra3d_corner &b) { return extra3d_midpoint(a, b); };
    extra3d_halve_in_order(p0, p1, p2, 1, 8, middle, fill_leaf);
}

} // namespace

void extra3d_face_band_fill_cb(void *frame, int c, obj3d_face *face)
{
    band_fill f{};
    if (!band_fill_of(c, face, f))
        return;
    auto *out = static_cast<uint32_t *>(frame);
    // A small face in the frame takes its leaves from a table.
    if (source_draw.tri_fill == tri_fill && tri_small_boxes_drawn(c) &&
        extra3d_band_leaves_fill(out, c, f.x, f.y, f.v, f.grey, extra3d_cb[c].lanes))
        return;
    const uint8_t rgb[3] = {f.grey, f.grey, f.grey};
    const extra3d_corner a = corner_of(f, 0), b = corner_of(f, 1), cc = corner_of(f, 2), m = extra3d_midpoint(a, cc);
    extra3d_tri_subdivide(out, c, a, b, m, rgb, 1, 8);
    extra3d_tri_subdivide(out, c, m, b, cc, rgb, 1, 8);
}

void extra3d_face_band_fill_grey(void *plane, int c, obj3d_face *face)
{
    band_fill f{};
    if (!band_fill_of(c, face, f))
        return;
    auto *out = static_cast<uint8_t *>(plane);
    if (extra3d_band_leaves_fill_grey(out, c, f.x, f.y, f.v, f.grey, extra3d_cb[c].lanes))
        return;
    const extra3d_corner a = corner_of(f, 0), b = corner_of(f, 1), cc = corner_of(f, 2), m = extra3d_midpoint(a, cc);
    subdivide_grey(out, c, a, b, m, f.grey);
    subdivide_grey(out, c, m, b, cc, f.grey);
}
