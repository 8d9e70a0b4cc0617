// Per-vertex normals and tangent frames of a loaded mesh, derived from its triangles.
#include "demo/toolkit/mesh_model.h"

#include <algorithm>
#include <cmath>

namespace {

struct v3 {
    float x, y, z;
};

v3 load(const float *f)
{
    return {f[0], f[1], f[2]};
}

void store(float *f, v3 v)
{
    f[0] = v.x;
    f[1] = v.y;
    f[2] = v.z;
}

void add_to(float *f, v3 v)
{
    f[0] += v.x;
    f[1] += v.y;
    f[2] += v.z;
}

v3 operator-(v3 a, v3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

v3 operator*(v3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

float dot(v3 a, v3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

v3 cross(v3 a, v3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v scaled to unit length; a zero vector stays zero.
v3 unit(v3 v)
{
    float length = std::sqrt(dot(v, v));
    // The negated test also catches a NaN length, which then gives the zero vector too.
    if (!(length > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// Number of triangles both passes may read: the smaller of the stored count and what faces holds,
// so a count of 5 with 12 indices gives 4. A negative count gives 0.
size_t triangles(const mesh_model *m)
{
    size_t counted = m->triangle_count > 0 ? static_cast<size_t>(m->triangle_count) : 0;
    return std::min(counted, m->faces.size() / 3);
}

} // namespace

void mesh_model_compute_normals(mesh_model *m)
{
    // The sums start from zero, so normals read from the file are discarded. Each vertex entry has
    // its own sum: two entries at one position, split by their texture coordinates, can end with
    // different normals.
    for (mesh_vertex &v : m->vertices)
        store(v.normal, {0.0f, 0.0f, 0.0f});
    for (size_t t = 0; t < triangles(m); ++t) {
        mesh_vertex &a = m->vertices[m->faces[3 * t]];
        mesh_vertex &b = m->vertices[m->faces[3 * t + 1]];
        mesh_vertex &c = m->vertices[m->faces[3 * t + 2]];
        for (const mesh_vertex *corner : {&a, &b, &c})
            m->normal_corners.push_back(
                {vec4f_valid, corner->position[0], corner->position[1], corner->position[2]});
        // Not normalised: a face weighs by its area.
        v3 n = cross(load(b.position) - load(a.position), load(c.position) - load(a.position));
        // The cross product is twice as long as the triangle's area: a right triangle with both
        // legs 1 adds length 1, one with both legs 2 adds length 4.
        add_to(a.normal, n);
        add_to(b.normal, n);
        add_to(c.normal, n);
    }
    for (mesh_vertex &v : m->vertices)
        store(v.normal, unit(load(v.normal)));
    m->has_normals = true;
    m->buffered = false;
}

// Needs unit normals in place, because the last loop makes the tangents perpendicular to them. Run
// it again after mesh_model_compute_normals, which leaves the tangents as they were.
void mesh_model_compute_tangents(mesh_model *m)
{
    for (mesh_vertex &v : m->vertices) {
        store(v.tangent, {0.0f, 0.0f, 0.0f});
        store(v.bitangent, {0.0f, 0.0f, 0.0f});
        v.handedness = 0.0f;
    }
    for (size_t t = 0; t < triangles(m); ++t) {
        mesh_vertex &a = m->vertices[m->faces[3 * t]];
        mesh_vertex &b = m->vertices[m->faces[3 * t + 1]];
        mesh_vertex &c = m->vertices[m->faces[3 * t + 2]];
        v3 e1 = load(b.position) - load(a.position);
        v3 e2 = load(c.position) - load(a.position);
        float du1 = b.texcoord[0] - a.texcoord[0], dv1 = b.texcoord[1] - a.texcoord[1];
        float du2 = c.texcoord[0] - a.texcoord[0], dv2 = c.texcoord[1] - a.texcoord[1];
        float det = du1 * dv2 - dv1 * du2;
        v3 tangent{1.0f, 0.0f, 0.0f};
        v3 bitangent{0.0f, 1.0f, 0.0f};
        // A right triangle spanning only 0.0005 by 0.0005 in texture coordinates has det
        // 0.00000025; dividing by so little would swamp the sums, so its corners get the x and y
        // axes instead.
        if (!(std::fabs(det) < 0.000001f)) {
            float r = 1.0f / det;
            tangent = (e1 * dv2 - e2 * dv1) * r;
            bitangent = (e2 * du1 - e1 * du2) * r;
        }
        for (mesh_vertex *corner : {&a, &b, &c}) {
            add_to(corner->tangent, tangent);
            add_to(corner->bitangent, bitangent);
        }
    }
    for (mesh_vertex &v : m->vertices) {
        v3 n = load(v.normal);
        v3 t = load(v.tangent);
        v3 perpendicular = unit(t - n * dot(n, t));
        v3 b = cross(n, perpendicular);
        // The summed bitangent must be read here, before b overwrites it. With normal (0, 0, 1)
        // and tangent (1, 0, 0), b is (0, 1, 0); a sum of (0, 2, 0) gives dot 2 and handedness -1,
        // a mirrored mapping gives +1.
        v.handedness = dot(load(v.bitangent), b) < 0.0f ? 1.0f : -1.0f;
        store(v.tangent, perpendicular);
        store(v.bitangent, b);
    }
    m->has_tangents = true;
    m->buffered = false;
}
