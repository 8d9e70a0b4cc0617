// The extra3d face callbacks that fill: flat tint and black masks, and the gradients that
// the triangle subdivision imitates.
#include "sources/extra3d/extra3d.h"

#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The flat triangle at three screen positions filled through channel c.
void fill_triangle(uint32_t *frame, int c, const extra3d_corner &p0, const extra3d_corner &p1,
                   const extra3d_corner &p2, const uint8_t rgb[3])
{
    obj3d_vertex corners[3] = {};
    const extra3d_corner *p[3] = {&p0, &p1, &p2};
    obj3d_face face{};
    for (int i = 0; i < 3; ++i) {
        corners[i].screen_x = source_trunc(p[i]->x);
        corners[i].screen_y = source_trunc(p[i]->y);
        face.corner[i] = &corners[i];
    }
    source_draw.tri_fill(frame, c, &face, rgb);
}

extra3d_corner midpoint(const extra3d_corner &a, const extra3d_corner &b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.v + b.v) / 2};
}

extra3d_corner screen_corner(const obj3d_vertex *v, int32_t value)
{
    return {static_cast<float>(v->screen_x), static_cast<float>(v->screen_y), value};
}

} // namespace

int32_t extra3d_facing(float n)
{
    const int32_t e = 255 ^ std::abs(source_trunc(255.0f * n));
    return (255 * e) >> 8;
}

void extra3d_tri_subdivide(uint32_t *frame, int c, extra3d_corner p0, extra3d_corner p1, extra3d_corner p2,
                           const uint8_t rgb[3], int32_t depth, int32_t max_depth)
{
    const int32_t d1 = depth + 1;
    if (d1 >= 8 || d1 >= max_depth) {
        const int32_t w = p0.v;
        const uint8_t lit[3] = {static_cast<uint8_t>((rgb[0] * w) >> 8), static_cast<uint8_t>((rgb[1] * w) >> 8),
                                static_cast<uint8_t>((rgb[2] * w) >> 8)};
        fill_triangle(frame, c, p0, p1, p2, lit);
        return;
    }
    switch (d1 % 3) {
    case 1: {
        const extra3d_corner m = midpoint(p0, p2);
        extra3d_tri_subdivide(frame, c, p0, p1, m, rgb, d1, max_depth);
        extra3d_tri_subdivide(frame, c, m, p1, p2, rgb, d1, max_depth);
        break;
    }
    case 2: {
        const extra3d_corner m = midpoint(p1, p2);
        extra3d_tri_subdivide(frame, c, p0, p1, m, rgb, d1, max_depth);
        extra3d_tri_subdivide(frame, c, p0, m, p2, rgb, d1, max_depth);
        break;
    }
    default: {
        const extra3d_corner m = midpoint(p0, p1);
        extra3d_tri_subdivide(frame, c, p0, m, p2, rgb, d1, max_depth);
        extra3d_tri_subdivide(frame, c, m, p1, p2, rgb, d1, max_depth);
        break;
    }
    }
}

void extra3d_face_tint_cb(void *frame, int c, obj3d_face *face)
{
    if (face->normal->cam_x > 0.0f)
        return;
    const int32_t level = 255 * extra3d_facing(face->normal->cam_x);
    const uint8_t rgb[3] = {static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(level >> 7),
                            static_cast<uint8_t>(level >> 6)};
    source_draw.tri_fill(static_cast<uint32_t *>(frame), c, face, rgb);
}

void extra3d_face_black_cb(void *frame, int c, obj3d_face *face)
{
    const uint8_t black[3] = {0, 0, 0};
    source_draw.tri_fill(static_cast<uint32_t *>(frame), c, face, black);
}

void extra3d_face_reveal_fill_cb(void *frame, int c, obj3d_face *face)
{
    const obj3d_vertex *a = face->corner[0], *b = face->corner[1], *cc = face->corner[2];
    const float m = (a->cam_z + b->cam_z + cc->cam_z) / 3.0f - 31.0f;
    const float r = extra3d_cb[c].reveal;
    if (m > r)
        return;
    const int32_t g = (255 * extra3d_facing(face->normal->cam_x)) >> 8;
    const float p = r - m;
    const float q = p < 1.0f ? p : 1.0f;
    const int32_t n = source_trunc(8.0f * q);
    auto *out = static_cast<uint32_t *>(frame);
    if (n <= 1) {
        const uint8_t dim[3] = {static_cast<uint8_t>(g >> 3), static_cast<uint8_t>(g >> 3), static_cast<uint8_t>(g >> 3)};
        source_draw.tri_fill(out, c, face, dim);
        return;
    }
    const uint8_t grey[3] = {static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)};
    const extra3d_corner pa = screen_corner(a, 32), pb = screen_corner(b, 128), pc = screen_corner(cc, 255);
    const extra3d_corner pm{(pa.x + pc.x) * 0.5f, (pa.y + pc.y) * 0.5f, 143};
    extra3d_tri_subdivide(out, c, pa, pb, pm, grey, 1, n);
    extra3d_tri_subdivide(out, c, pm, pb, pc, grey, 1, n);
}

void extra3d_face_band_fill_cb(void *frame, int c, obj3d_face *face)
{
    const obj3d_vertex *n = face->normal;
    if (n->cam_z < 0.0f)
        return;
    const float clock = static_cast<float>(extra3d_clock());
    float rx = 0, ry = 0, rz = 0;
    rotate_3d(&rx, &ry, &rz, n->x, n->y, n->z, clock / 400.0f, clock / 555.0f, clock / 333.0f);
    const int32_t s = (255 * extra3d_facing(rz)) >> 8;
    const uint8_t rgb[3] = {static_cast<uint8_t>(s), static_cast<uint8_t>(s), static_cast<uint8_t>(s)};
    const float x = extra3d_cb[c].xcentre;
    const obj3d_vertex *a = face->corner[0], *b = face->corner[1], *cc = face->corner[2];
    const int32_t va = std::max(0, source_trunc(255.0f - 5.0f * std::fabs(a->cam_x - x)));
    const int32_t vb = std::min(255, source_trunc(5.0f * std::fabs(b->cam_x - x)));
    const int32_t vc = std::max(0, source_trunc(255.0f - 5.0f * std::fabs(cc->cam_y - x)));
    const extra3d_corner pa = screen_corner(a, va), pb = screen_corner(b, vb), pc = screen_corner(cc, vc);
    const extra3d_corner pm = midpoint(pa, pc);
    auto *out = static_cast<uint32_t *>(frame);
    extra3d_tri_subdivide(out, c, pa, pb, pm, rgb, 1, 8);
    extra3d_tri_subdivide(out, c, pm, pb, pc, rgb, 1, 8);
}
