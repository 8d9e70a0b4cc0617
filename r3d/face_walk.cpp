// Face walks, face setters, adjacency, statistics and the wire edge set (the walks drawn as
// paths: walk_path.cpp).
#include "r3d/face_walk.h"

#include "core/log.h"
#include "core/memory.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

// The three public walk functions share one routine, which indexes the faces around each vertex
// once and then steps from vertex to vertex; they differ in the face counted as already crossed
// and in the strides. The setters run over the whole face array, the adjacency builder hangs face
// nodes on the vertex records, and the statistics print counts that an earlier cull left in the
// object. The pair table is shared by all threads, so wire_edge_add holds wire_edge_lock from its
// search to its append. The table starts zeroed, and count is also the next free slot.
wire_edge_table wire_edge_set{};

namespace {

constexpr int walk_face_choices = 8;

// The first 8 faces (in array order) that hold each vertex record, found in one pass over
// the faces: the candidates of a walk step without scanning every face again.
struct vertex_faces {
    // Only the first counts[v] entries of faces[v] are filled; the rest stay null and must not be
    // drawn.
    std::vector<std::array<const obj3d_face *, walk_face_choices>> faces;
    std::vector<uint8_t> counts;

    // A negative record_count is taken as 0, which leaves the index empty and keeps every walk on
    // its starting vertex.
    explicit vertex_faces(const obj3d *object)
        : faces(static_cast<size_t>(std::max(object->record_count, 0))),
          counts(static_cast<size_t>(std::max(object->record_count, 0)), 0)
    {
        for (int32_t k = 0; k < object->face_count; ++k) {
            const obj3d_face &f = object->faces[k];
            for (int c = 0; c < 3; ++c) {
                // A face lists each vertex once, however many of its corners it is.
                if ((c > 0 && f.corner[c] == f.corner[0]) || (c > 1 && f.corner[c] == f.corner[1]))
                    continue;
                const size_t v = slot(object, f.corner[c]);
                // A ninth face of a vertex is dropped here, so no walk can enter it from that
                // vertex.
                if (v < counts.size() && counts[v] < walk_face_choices)
                    faces[v][counts[v]++] = &f;
            }
        }
    }
    // A negative difference becomes a huge size_t, so one comparison with counts.size() rejects
    // indices on both sides of the array.
    static size_t slot(const obj3d *object, const obj3d_vertex *vertex)
    {
        return static_cast<size_t>(vertex - object->vertices);
    }
};

// The next face and vertex of a walk, or false when the drawn face offers no other corner.
bool walk_step(const obj3d *object, const vertex_faces &index, const obj3d_vertex *&vertex, const obj3d_face *&face)
{
    const size_t v = vertex_faces::slot(object, vertex);
    const int count = v < index.counts.size() ? index.counts[v] : 0;
    // Returning false leaves vertex and face as they were, here and below.
    if (count == 0)
        return false;
    const auto &found = index.faces[v];
    const obj3d_face *drawn = found[sys_rand() % count];
    // The redraws are bounded because a vertex may have a single face, which then has to be
    // crossed again. With two faces and even draws, all eight draws hit the current one about once
    // in 256 steps.
    for (int again = 0; again < 7 && drawn == face; ++again)
        drawn = found[sys_rand() % count];
    // This test must come before the corner loop, which would never end on a face without another
    // corner.
    if (drawn->corner[0] == vertex && drawn->corner[1] == vertex && drawn->corner[2] == vertex)
        return false;
    const obj3d_vertex *next = vertex;
    while (next == vertex)
        next = drawn->corner[sys_rand() % 3];
    vertex = next;
    face = drawn;
    return true;
}

// The face a walk counts as just crossed before its first step.
enum class first_previous { own_face, none, face_zero };

// Walks are packed without gaps: 10 faces with face_stride 4 and corner_step 2 give faces 0, 4, 8
// and corners 0, 2, so six walks of length entries each.
void face_walks(int32_t *out, obj3d *object, int32_t steps, first_previous previous, int32_t face_stride = 1,
                int32_t corner_step = 1)
{
    const int32_t length = steps > 1 ? steps : 1;
    // A stride below 1 would never carry the loops below to their end.
    if (object->face_count <= 0 || face_stride < 1 || corner_step < 1)
        return;
    const vertex_faces index(object);
    for (int32_t k = 0; k < object->face_count; k += face_stride)
        for (int c = 0; c < 3; c += corner_step) {
            // A null face equals no candidate, so the first step then accepts its first draw.
            const obj3d_face *face = previous == first_previous::own_face    ? &object->faces[k]
                                     : previous == first_previous::face_zero ? &object->faces[0]
                                                                             : nullptr;
            const obj3d_vertex *vertex = object->faces[k].corner[c];
            int32_t held = 0;
            out[held++] = vertex->index;
            while (held < length) {
                // The result can be ignored: a failed step keeps the vertex, and its index is
                // written again.
                walk_step(object, index, vertex, face);
                out[held++] = vertex->index;
            }
            out += length;
        }
}

std::mutex wire_edge_lock;

} // namespace

void obj3d_face_walks(int32_t *out, obj3d *object, int32_t steps)
{
    face_walks(out, object, steps, first_previous::own_face);
}

void obj3d_face_walks_free_start(int32_t *out, obj3d *object, int32_t steps)
{
    face_walks(out, object, steps, first_previous::none);
}

void obj3d_face_walks_strided(int32_t *out, obj3d *object, int32_t steps, int32_t face_stride, int32_t corner_step)
{
    face_walks(out, object, steps, first_previous::face_zero, face_stride, corner_step);
}

void obj3d_set_face_colour(obj3d *object, const uint8_t rgb[3])
{
    for (int32_t k = 0; k < object->face_count; ++k)
        for (int i = 0; i < 3; ++i)
            object->faces[k].colour[i] = rgb[i];
}

void obj3d_set_face_value(obj3d *object, int32_t value)
{
    for (int32_t k = 0; k < object->face_count; ++k)
        object->faces[k].value = value;
}

void obj3d_build_vertex_faces(obj3d *object)
{
    const int32_t records = object->record_count;
    for (int32_t i = 0; i < records; ++i) {
        object->vertices[i].face_list = nullptr;
        object->vertices[i].face_list_count = 0;
    }
    // The last node of each vertex's list is kept here, so appending in face order needs no walk
    // along the list.
    std::vector<obj3d_face_node *> tails(static_cast<size_t>(records > 0 ? records : 0), nullptr);
    for (int32_t k = 0; k < object->face_count; ++k) {
        obj3d_face &face = object->faces[k];
        // Repeated corners are not merged, unlike in vertex_faces: a face that holds a vertex
        // twice gets two nodes in its list.
        for (obj3d_vertex *corner : face.corner) {
            const ptrdiff_t at = corner - object->vertices;
            if (at < 0 || at >= records)
                continue;
            obj3d_face_node *node = nullptr;
            if (!alloc_mem(&node, static_cast<int32_t>(sizeof(obj3d_face_node)), 1))
                continue;
            node->face = &face;
            node->next = nullptr;
            obj3d_face_node *&tail = tails[static_cast<size_t>(at)];
            if (tail)
                tail->next = node;
            else
                corner->face_list = node;
            tail = node;
            // Counted only once the node is linked, so the count matches the list length even
            // after a failed allocation.
            ++corner->face_list_count;
        }
    }
}

void obj3d_print_stats(const obj3d *object)
{
    int32_t partly = 0;
    for (int32_t k = 0; k < object->face_count; ++k)
        partly += object->faces[k].visibility == 2;
    log_printf("face_num: %d vertex_num: %d\n", object->face_count, object->record_count);
    log_printf("face_paint: %d face_clip: %d vertex_rot: %d\n", object->inside_face_count, partly,
               object->listed_vertex_count + object->listed_normal_count);
}

void wire_edge_add(int32_t first, int32_t second)
{
    std::lock_guard<std::mutex> hold(wire_edge_lock);
    // Order matters in the comparison: (1, 2) and (2, 1) are stored as two pairs.
    for (int32_t i = 0; i < wire_edge_set.count; ++i)
        if (wire_edge_set.pairs[i].first == first && wire_edge_set.pairs[i].second == second)
            return;
    if (wire_edge_set.count >= wire_edge_capacity)
        return;
    wire_edge_set.pairs[wire_edge_set.count++] = {first, second};
}
