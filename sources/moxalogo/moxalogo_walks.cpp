// The moxalogo source's walks over the logo mesh and their two drawings: a ribbon of
// translucent triangles that turns into the logo picture, and a wobbling line.
#include "sources/moxalogo/moxalogo.h"

#include "core/frames.h"
#include "core/log.h"
#include "r3d/face_walk.h"
#include "r3d/geometry.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Turns a walk, a list of vertex indices on a mesh, into a smooth curve in camera space and draws
// it as a ribbon or as a line. Both drawings take their control points from moxalogo_walk_points,
// spread them away from the first one and sample quadratic segments through curve_at, at a step
// chosen by depth. Projection comes last, so spreading and turning work on camera coordinates. The
// index table must be filled before either drawing is called.
constexpr float focal = 4096.0f;
constexpr int ribbon_room = 8192;

moxalogo_point midpoint(const moxalogo_point &a, const moxalogo_point &b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

moxalogo_point curve_at(const moxalogo_point *points, float t)
{
    // The whole part of t picks the segment and the rest the place in it: t = 2.25 uses points 4,
    // 5 and 6 at 0.25.
    const int j = static_cast<int>(t);
    const float u = t - static_cast<float>(j);
    const moxalogo_point &a = points[2 * j], &b = points[2 * j + 1], &c = points[2 * j + 2];
    return {bezier_quad(a.x, b.x, c.x, u), bezier_quad(a.y, b.y, c.y, u), bezier_quad(a.z, b.z, c.z, u)};
}

float mean_depth(const moxalogo_point *points, int count)
{
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
        sum += points[k].z;
    return sum / static_cast<float>(count + 1);
}

// A projected corner of a ribbon triangle.
obj3d_vertex corner(moxalogo_point p)
{
    project_point(&p.x, &p.y, &p.z, focal);
    obj3d_vertex v{};
    v.screen_x = source_trunc(p.x);
    v.screen_y = source_trunc(p.y);
    return v;
}

struct ribbon_edge {
    moxalogo_point a, b;
};

} // namespace

int32_t moxalogo_walk_room(int32_t face_count)
{
    if (face_count <= 0)
        return 0;
    // From 4 faces on the first term is the larger, 75 against 25 for 100 faces; the second gives
    // meshes of 1 to 3 faces 1 instead of 0.
    return std::max(3 * (face_count / 4), (face_count + 3) / 4);
}

void moxalogo_mesh_walk(int32_t *table, obj3d *object, int32_t face_stride, int32_t corner_step, int32_t walk_length)
{
    obj3d_face_walks_strided(table, object, walk_length, face_stride, corner_step);
}

// Returns an odd count, or 0 when the walk is empty or its first index is invalid. Vertices after
// the first become control points and the midpoints between them segment ends, so segments join
// without a kink. Five valid, unclipped vertices give 7 points. object must not be null.
int moxalogo_walk_points(const obj3d *object, const int32_t *walk, int32_t walk_length,
                         moxalogo_point out[moxalogo_point_room])
{
    const int32_t file_vertices = object->record_count - object->face_count;
    auto vertex_at = [&](int32_t i) -> const obj3d_vertex * {
        const int32_t index = walk[i];
        return index >= 0 && index < file_vertices ? &object->vertices[index] : nullptr;
    };
    if (walk_length < 1 || !object->vertices)
        return 0;
    const obj3d_vertex *first = vertex_at(0);
    if (!first)
        return 0;
    int count = 0;
    out[count++] = {first->cam_x, first->cam_y, first->cam_z};
    // Two points are added per turn to an odd count, so the last turn starts at 127 and ends at
    // 129; out must hold that many.
    for (int32_t i = 1; i <= walk_length - 2 && count < 128; ++i) {
        const obj3d_vertex *v = vertex_at(i), *after = vertex_at(i + 1);
        if (!v || !after || v->clipped)
            break;
        const moxalogo_point p{v->cam_x, v->cam_y, v->cam_z};
        out[count++] = p;
        out[count++] = midpoint(p, {after->cam_x, after->cam_y, after->cam_z});
    }
    return count;
}

float moxalogo_walk_step(float depth)
{
    // Nearer curves get more samples: 20 a segment below depth 1000, 10 below 5000 and 5 beyond.
    return depth < 1000.0f ? 0.05f : depth < 5000.0f ? 0.1f : 0.2f;
}

void moxalogo_draw_walk(uint32_t *frame, int32_t walk_number, int channel, const obj3d *object, const int32_t *walk,
                        int32_t walk_length, float spread, float window_position, float window_length)
{
    moxalogo_point points[moxalogo_point_room];
    const int count = moxalogo_walk_points(object, walk, walk_length, points);
    if (count == 0 || !frame)
        return;
    const float step = moxalogo_walk_step(mean_depth(points, count));
    const moxalogo_point origin = points[0];
    // The factor is raised after use, by whole-number divisions of p. With spread 1, points 0 to 8
    // keep their place and point 9 is scaled by 1.001.
    float factor = 1.0f;
    for (int p = 0; p < count; ++p) {
        points[p] = {origin.x + (points[p].x - origin.x) * factor, origin.y + (points[p].y - origin.y) * factor,
                     origin.z + (points[p].z - origin.z) * factor};
        factor = static_cast<float>(factor + (p / 8) * static_cast<double>(spread) * 0.001);
        factor = static_cast<float>(factor + (p / 16) * static_cast<double>(spread) * 0.005);
    }

    const int segments = (count - 2) / 2;
    // The window slides along the curve as window_position goes from 0 to 1: 20 segments, length 5
    // and position 0.5 give 7.5 to 12.5.
    const float first = (static_cast<float>(segments) - window_length) * window_position;
    const float last = first + window_length;
    const float centre = first + 0.5f * window_length;
    // Static storage keeps this large array off the stack, and threads don't share it. Just the
    // first m edges belong to this call.
    static thread_local ribbon_edge edges[ribbon_room];
    int m = 0;
    moxalogo_point pivot{};
    for (float t = 0.0f; t < static_cast<float>(segments); t += step) {
        if (!(t >= first && t <= last))
            continue;
        const moxalogo_point p = curve_at(points, t);
        // The first sample in the window is the centre of rotation, so both points of its edge
        // coincide.
        if (m == 0)
            pivot = p;
        if (m >= ribbon_room) {
            log_printf("off %d cnt", m);
            continue;
        }
        // The turn is 0.1 at the window's centre and falls to 0 at both ends, which tapers the
        // ribbon.
        const float w = (1.0f - std::fabs(t - centre) / (0.5f * window_length)) * 0.1f;
        ribbon_edge &e = edges[m++];
        rotate_3d_pivot(&e.a.x, &e.a.y, &e.a.z, p.x, p.y, p.z, -pivot.x, -pivot.y, -pivot.z, 0.0f, w, 2.0f * w);
        rotate_3d_pivot(&e.b.x, &e.b.y, &e.b.z, p.x, p.y, p.z, -pivot.x, -pivot.y, -pivot.z, 0.0f, -w, -2.0f * w);
        for (moxalogo_point *q : {&e.a, &e.b}) {
            q->x += pivot.x;
            q->y += pivot.y;
            q->z += pivot.z;
        }
    }
    if (m <= 1)
        return;

    const float scene = (channel >= 0 && channel < moxalogo_rows) ? moxalogo_rows_data[channel].scene_ms : 0.0f;
    const float span = static_cast<float>(m - 1);
    // Segments before cut are coloured, the others show the logo. After 1200 ms cut falls,
    // reaching 0 at 2700 ms: with 101 edges it is 50 at 1950 ms, so the picture spreads from the
    // far end to the start.
    const int32_t cut = scene <= 1200.0f ? m - 1 : source_trunc(span - (scene - 1200.0f) * span / 1500.0f);

    // The swatch: pixels 9q and 9q + 8, their bytes in memory order as R, G, B.
    uint8_t from[3] = {255, 255, 255}, to[3] = {255, 255, 255};
    const int32_t q = walk_number % 11;
    // Pixel 9q + 8 is the last one read, so q = 10 needs 99 pixels. If the test fails, the ribbon
    // stays white.
    if (moxalogo_colors.type == 2 && moxalogo_colors.pixels && q >= 0 &&
        int64_t{moxalogo_colors.width} * moxalogo_colors.height >= 9 * q + 9)
        for (int k = 0; k < 3; ++k) {
            from[k] = moxalogo_colors.pixels[4 * (9 * q) + k];
            to[k] = moxalogo_colors.pixels[4 * (9 * q + 8) + k];
        }

    // Half the mean depth of the first two edges, capped at 255: a mean of 400 gives 200. The
    // whole ribbon shares it.
    const auto alpha = static_cast<int32_t>(std::min(255.0f, (edges[0].b.z + edges[1].b.z + edges[0].a.z +
                                                               edges[1].a.z) * 0.125f));
    // The logo fills only where it covers the frame, read at the frame's own positions.
    const uint32_t *logo =
        moxalogo_picture_fits(moxalogo_logo) ? reinterpret_cast<const uint32_t *>(moxalogo_logo.pixels) : nullptr;
    for (int j = 0; j + 1 < m; ++j) {
        uint8_t rgb[3];
        for (int k = 0; k < 3; ++k) {
            const int32_t d = ((to[k] - from[k]) * 255 * j) / (m - 1);
            rgb[k] = static_cast<uint8_t>(from[k] + (d >> 8));
        }
        obj3d_vertex b0 = corner(edges[j].b), b1 = corner(edges[j + 1].b), a0 = corner(edges[j].a),
                     a1 = corner(edges[j + 1].a);
        obj3d_face tris[2]{};
        tris[0].corner[0] = &b0;
        tris[0].corner[1] = &b1;
        tris[0].corner[2] = &a1;
        tris[1].corner[0] = &b0;
        tris[1].corner[1] = &a0;
        tris[1].corner[2] = &a1;
        // Segment 0's second triangle would have no area.
        for (int t = 0; t < (j == 0 ? 1 : 2); ++t) {
            if (j < cut)
                source_draw.tri_fill_alpha(frame, channel, &tris[t], rgb, alpha);
            else if (logo)
                tri_fill_blend_image(frame, channel, &tris[t], logo, alpha);
        }
    }
}

void moxalogo_draw_walk_lines(uint32_t *frame, int32_t walk_number, const obj3d *object, const int32_t *walk,
                              int32_t walk_length, int32_t level)
{
    moxalogo_point points[moxalogo_point_room];
    const int n = moxalogo_walk_points(object, walk, walk_length, points);
    if (n == 0 || !frame)
        return;
    const float step = moxalogo_walk_step(mean_depth(points, n));
    const int64_t k = walk_number;
    const int half = (n + 1) / 2;
    const moxalogo_point origin = points[0];
    struct wave {
        int64_t a, d, e;
    };
    constexpr wave waves[3] = {{1, 5500, 50}, {2, 6400, 500}, {3, 7300, 250}};
    for (int p = 0; p < n; ++p) {
        const int64_t now = source_now_ms();
        // tau climbs by 1 a point to the middle of the walk and falls again, so the first point
        // stays put and the middle moves most.
        const float tau = static_cast<float>(half - std::abs(half - p));
        moxalogo_point &pt = points[p];
        const float scale = 1.0f + tau / 100.0f;
        pt = {origin.x + (pt.x - origin.x) * scale, origin.y + (pt.y - origin.y) * scale,
              origin.z + (pt.z - origin.z) * scale};
        float angle[3];
        for (int i = 0; i < 3; ++i) {
            const wave &v = waves[i];
            // The clock is reduced by the period before the cast to float, which could lose the
            // milliseconds of a large value.
            const int64_t whole = (now + v.a * k + v.a * p) % v.d + 100 * k + v.e * p;
            const double phi = static_cast<float>(whole) * 6.283185306 / static_cast<double>(v.d) +
                               static_cast<double>(100 * k + v.e * p);
            angle[i] = static_cast<float>(2.0 * std::sin(phi) * 3.141592653);
        }
        moxalogo_point r{};
        rotate_3d(&r.x, &r.y, &r.z, pt.x, pt.y, pt.z, angle[0], angle[1], angle[2]);
        // At most 65 / 3000, about 2 percent of the way to the turned point, so even full turns
        // give a small wobble.
        const float pull = tau / 3000.0f;
        pt = {pt.x + (r.x - pt.x) * pull, pt.y + (r.y - pt.y) * pull, pt.z + (r.z - pt.z) * pull};
    }

    const int segments = (n - 2) / 2;
    constexpr uint8_t blue[3] = {0, 64, 192};
    // A depth of -1 fails the test below, so the first sample draws no line.
    float prev_x = 0.0f, prev_y = 0.0f, prev_z = -1.0f;
    for (float t = 0.0f; t < static_cast<float>(segments); t += step) {
        moxalogo_point s = curve_at(points, t);
        project_point(&s.x, &s.y, &s.z, focal);
        if (s.z > 40.0f && prev_z > 40.0f)
            source_draw.line_aa(frame, source_trunc(prev_x), source_trunc(prev_y), source_trunc(s.x),
                                source_trunc(s.y), blue, level >> 1, 1);
        prev_x = s.x;
        prev_y = s.y;
        prev_z = s.z;
    }
}
