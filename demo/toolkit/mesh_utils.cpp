// Measuring and reshaping a loaded mesh in place.
#include "demo/toolkit/mesh_model.h"

#include <algorithm>
#include <cfloat>
#include <utility>

vec3 mesh_model_measure_bounds(const mesh_model *m, vec3 *centre, float *extent_x,
                               float *extent_y, float *extent_z, float *largest)
{
    // Reversed limits, so the first vertex replaces both. With no vertices they cancel to centre
    // 0, and their difference overflows to negative infinity.
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const mesh_vertex &v : m->vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v.position[i]);
            hi[i] = std::max(hi[i], v.position[i]);
        }
    *centre = {(hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f};
    *extent_x = hi[0] - lo[0];
    *extent_y = hi[1] - lo[1];
    *extent_z = hi[2] - lo[2];
    *largest = std::max(std::max(*extent_x, *extent_y), *extent_z);
    return *centre;
}

// Measures, reshapes, then measures again. A box from 2 to 6 on its longest axis, fitted to size
// 2, gets k = 0.5 and ends at -1 to 1 when centred, or at 1 to 3 when not.
void mesh_model_fit_to_size(mesh_model *m, float size, bool centre)
{
    vec3 middle;
    float ex, ey, ez, largest;
    mesh_model_measure_bounds(m, &middle, &ex, &ey, &ez, &largest);
    // A mesh without extent cannot be scaled to a size; it is only moved.
    float k = largest > 0.0f ? size / largest : 1.0f;
    // In unscaled units, because mesh_model_translate_scale adds the offset before it multiplies.
    vec3 offset = centre ? vec3{-middle.x, -middle.y, -middle.z} : vec3{};
    mesh_model_translate_scale(m, k, &offset);

    // mesh_model_translate_scale does not touch the stored bounds, so they are taken afresh from
    // the moved vertices.
    vec3 stored;
    mesh_model_measure_bounds(m, &stored, &m->extent[0], &m->extent[1], &m->extent[2], &m->max_extent);
    m->centre[0] = stored.x;
    m->centre[1] = stored.y;
    m->centre[2] = stored.z;
}

void mesh_model_translate_scale(mesh_model *m, float scale, const vec3 *offset)
{
    for (mesh_vertex &v : m->vertices) {
        v.position[0] = (v.position[0] + offset->x) * scale;
        v.position[1] = (v.position[1] + offset->y) * scale;
        v.position[2] = (v.position[2] + offset->z) * scale;
    }
    m->buffered = false;
}

void mesh_model_flip_faces(mesh_model *m)
{
    // Swapping the last two corners turns (a, b, c) into (a, c, b). Triangles keep their places,
    // so group_starts and the material runs stay valid.
    for (size_t t = 0; t + 2 < m->faces.size(); t += 3)
        std::swap(m->faces[t + 1], m->faces[t + 2]);
    // The bitangent needs no change: it is the cross product of normal and tangent, and negating
    // both leaves that product the same.
    for (mesh_vertex &v : m->vertices)
        for (int i = 0; i < 3; ++i) {
            v.normal[i] = -v.normal[i];
            v.tangent[i] = -v.tangent[i];
        }
    m->buffered = false;
}

vec4f mesh_model_group_centroid(const mesh_model *m, int32_t group)
{
    vec4f sum{vec4f_valid, 0.0f, 0.0f, 0.0f};
    // group_starts has one entry more than there are groups, as each group ends where the next
    // starts: with 4 entries, groups 0 to 2 are accepted.
    if (!m->built || group < 0 || static_cast<size_t>(group) + 1 >= m->group_starts.size())
        return sum;
    int64_t first = m->group_starts[group];
    int64_t end = std::min<int64_t>(m->group_starts[group + 1], static_cast<int64_t>(m->faces.size() / 3));
    if (first < 0 || end <= first)
        return sum;
    for (int64_t t = first; t < end; ++t) {
        const float *a = m->vertices[m->faces[3 * t]].position;
        const float *b = m->vertices[m->faces[3 * t + 1]].position;
        const float *c = m->vertices[m->faces[3 * t + 2]].position;
        // Each triangle counts equally, whatever its area.
        sum.x += ((a[0] + b[0]) + c[0]) * 0.33333f;
        sum.y += ((a[1] + b[1]) + c[1]) * 0.33333f;
        sum.z += ((a[2] + b[2]) + c[2]) * 0.33333f;
    }
    float inverse = 1.0f / static_cast<float>(end - first);
    sum.x *= inverse;
    sum.y *= inverse;
    sum.z *= inverse;
    return sum;
}
