// Clipping of partly visible faces, the depth sort and the calls of the face renderers.
#include "r3d/face_draw.h"

#include "core/memory.h"
#include "gfx/picture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Draws the faces of a 3D object from far to near through a renderer chosen per channel. One path
// copies partly visible faces into a linked list, cuts them against the frustum planes, projects
// them and sorts them together with the fully inside faces in the channel's own list. The other
// path takes only the fully visible faces, sorts them once in a temporary list and can run several
// renderers over it. Both store a depth in each face before sorting, and both skip drawing when
// the channel has no renderer.
constexpr int renderer_channels = 4;

// Only channels 0 to 3 have a renderer here, although 0 to 9 have scratch. Channels 4 to 9 get
// null, so their faces are sorted but not drawn.
obj3d_face_renderer renderer_of(int channel)
{
    if (channel < 0 || channel >= renderer_channels)
        return nullptr;
    return r3d_channels[channel].face_renderer;
}

// The depth is that of the farthest corner: camera depths 5, 9 and 7 give 9. The corner pointers
// must be valid by now.
void set_depth(obj3d_face *face)
{
    face->depth = std::max({face->corner[0]->cam_z, face->corner[1]->cam_z, face->corner[2]->cam_z});
}

// Far to near. Depths that are not numbers compare as "after" everything, so they are put
// last first and the rest is sorted with a strict order.
void sort_far_to_near(obj3d_face **entries, int32_t n)
{
    obj3d_face **numbers_end =
        std::stable_partition(entries, entries + n, [](const obj3d_face *f) { return !std::isnan(f->depth); });
    // Faces of equal depth may come out in any order, since this sort is not stable.
    std::sort(entries, numbers_end, [](const obj3d_face *a, const obj3d_face *b) { return a->depth > b->depth; });
}

// A copied face still points at the corners of its source. Without relinking, the renderer would
// read the uncut vertices and not the triangle's own.
void link_corners(obj3d_clip_triangle *t)
{
    for (int i = 0; i < 3; ++i)
        t->face.corner[i] = &t->corners[i];
}

// The point where the edge a -> b crosses the plane.
obj3d_vertex crossing(const obj3d_vertex &a, const obj3d_vertex &b, const float *p)
{
    // The share of the way from a to b, from the signed distances to the plane. Distances 2 and -6
    // give -2 / -8 = 0.25. The ends must lie on different sides, as an edge parallel to the plane
    // would divide by zero.
    const float t = -(p[0] * a.cam_x + p[1] * a.cam_y + p[2] * a.cam_z + p[3]) /
                    (p[0] * (b.cam_x - a.cam_x) + p[1] * (b.cam_y - a.cam_y) + p[2] * (b.cam_z - a.cam_z));
    // Only camera position and texture coordinates are interpolated; everything else starts at
    // zero, so the point still has to be projected.
    obj3d_vertex v{};
    v.cam_x = a.cam_x + (b.cam_x - a.cam_x) * t;
    v.cam_y = a.cam_y + (b.cam_y - a.cam_y) * t;
    v.cam_z = a.cam_z + (b.cam_z - a.cam_z) * t;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    return v;
}

// Clips one triangle that has 1 or 2 corners outside. Returns the triangle to examine next
// (the one after any piece that was inserted).
obj3d_clip_triangle *clip_triangle(obj3d_clip_triangle *t, const bool out[3], int outside_count, const float *plane)
{
    obj3d_vertex *c = t->corners;
    // The crossing points in edge order 0 -> 1, 1 -> 2, 2 -> 0: P first, Q second.
    static constexpr int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    obj3d_vertex points[2];
    int found = 0;
    // With one or two corners outside, exactly two of the three edges change sides, so both points
    // get filled.
    for (const auto &e : edges)
        if (out[e[0]] != out[e[1]] && found < 2)
            points[found++] = crossing(c[e[0]], c[e[1]], plane);
    const obj3d_vertex &P = points[0];
    const obj3d_vertex &Q = points[1];

    // The single inside corner keeps its slot and the crossing points replace the other two, so no
    // new triangle is needed.
    if (outside_count == 2) {
        if (!out[0]) {
            c[1] = P;
            c[2] = Q;
        } else if (!out[1]) {
            c[0] = P;
            c[2] = Q;
        } else {
            c[0] = P;
            c[1] = Q;
        }
        return t->next;
    }

    // One corner outside: the inside part is a quadrilateral, split in two.
    obj3d_vertex extra[3];
    // With corner 0 outside, the inside part is P, 1, 2, Q. The triangle becomes Q, 1, 2 and the
    // extra piece Q, P, 1, which share the edge from Q to 1. The other two cases work the same
    // way.
    if (out[0]) {
        extra[0] = Q;
        extra[1] = P;
        extra[2] = c[1];
        c[0] = Q;
    } else if (out[1]) {
        extra[0] = P;
        extra[1] = Q;
        extra[2] = c[0];
        c[1] = Q;
    } else {
        extra[0] = c[1];
        extra[1] = P;
        extra[2] = Q;
        c[2] = Q;
    }
    auto *piece = new (std::nothrow) obj3d_clip_triangle;
    if (!piece)
        return t->next; // out of memory: the other half is left out
    piece->face = t->face;
    for (int i = 0; i < 3; ++i)
        piece->corners[i] = extra[i];
    link_corners(piece);
    piece->next = t->next;
    t->next = piece;
    // Skips the new piece, which already lies on the inner side of this plane. Later planes still
    // examine it.
    return piece->next;
}

} // namespace

// Channels outside 0 to 3 are ignored. A null renderer turns drawing off for the channel.
void r3d_set_face_renderer(int channel, obj3d_face_renderer renderer)
{
    if (channel >= 0 && channel < renderer_channels)
        r3d_channels[channel].face_renderer = renderer;
}

namespace {

// Links a copy of the face and its corners at *end; false when memory ran out.
bool append_copy(obj3d_clip_list *list, obj3d_clip_triangle **&end, const obj3d_face *face)
{
    auto *t = new (std::nothrow) obj3d_clip_triangle;
    if (!t)
        return false;
    t->face = *face;
    // Corners are copied by value, so clipping doesn't alter the vertices of the object itself.
    for (int i = 0; i < 3; ++i)
        t->corners[i] = *face->corner[i];
    link_corners(t);
    t->next = nullptr;
    *end = t;
    // Moves the caller's end pointer to the new tail, so repeated appends need no walk. On failure
    // it stays where it was.
    end = &t->next;
    ++list->count;
    return true;
}

} // namespace

// Walks to the tail on each call; for many faces, keeping the end pointer as obj3d_draw_clipped
// does is cheaper.
bool obj3d_clip_list_append(obj3d_clip_list *list, const obj3d_face *face)
{
    obj3d_clip_triangle **end = &list->first;
    while (*end)
        end = &(*end)->next;
    return append_copy(list, end, face);
}

// Leaves an empty list that can be filled again.
void obj3d_clip_list_free(obj3d_clip_list *list)
{
    for (obj3d_clip_triangle *t = list->first; t;) {
        obj3d_clip_triangle *next = t->next;
        delete t;
        t = next;
    }
    list->first = nullptr;
    list->count = 0;
}

// Cuts every triangle against one plane in place. Following the link and not the node lets the
// first triangle be removed like any other.
void obj3d_clip_list_plane(obj3d_clip_list *list, const float plane[4])
{
    obj3d_clip_triangle **link = &list->first;
    while (obj3d_clip_triangle *t = *link) {
        bool out[3];
        int outside_count = 0;
        for (int i = 0; i < 3; ++i) {
            const obj3d_vertex &v = t->corners[i];
            // A negative signed distance is outside; a corner exactly on the plane counts as
            // inside.
            out[i] = plane[0] * v.cam_x + plane[1] * v.cam_y + plane[2] * v.cam_z + plane[3] < 0.0f;
            outside_count += out[i];
        }
        if (outside_count == 3) {
            *link = t->next;
            delete t;
            --list->count;
            continue;
        }
        if (outside_count == 0) {
            link = &t->next;
            continue;
        }
        const obj3d_clip_triangle *before = t->next;
        obj3d_clip_triangle *next = clip_triangle(t, out, outside_count, plane);
        // A changed successor is the only sign that a piece was inserted, because the return value
        // doesn't tell.
        if (t->next != before)
            ++list->count;
        // Continue after t and any piece inserted behind it.
        link = &t->next;
        while (*link != next)
            link = &(*link)->next;
    }
}

// Gives -1 when a is farther, so 9 sorts before 5.
int face_depth_compare(const obj3d_face *a, const obj3d_face *b)
{
    if (a->depth > b->depth)
        return -1;
    if (a->depth == b->depth)
        return 0;
    return 1;
}

// Allocates the channel's list on first use and keeps it for later calls. False means a bad
// channel or no memory.
bool obj3d_sort_list_prepare(int channel)
{
    if (!r3d_channel_valid(channel))
        return false;
    r3d_channel_state &ch = r3d_channels[channel];
    if (!ch.sort_list)
        alloc_mem(&ch.sort_list, static_cast<int32_t>(obj3d_list_capacity * sizeof(obj3d_face *)), 1);
    return ch.sort_list != nullptr;
}

// Mode 0 draws all faces, mode 1 the share given in ten-thousandths, and other modes none. As the
// order is far to near, a partial share shows the farthest faces.
void obj3d_draw_clipped(void *user, int channel, obj3d *object, int mode, int permyriad)
{
    if (!r3d_channel_valid(channel))
        return;
    r3d_channel_state &ch = r3d_channels[channel];

    obj3d_clip_list clips;
    obj3d_clip_triangle **end = &clips.first;
    for (int32_t k = 0; k < object->face_count; ++k)
        if (object->faces[k].visibility == 2)
            append_copy(&clips, end, &object->faces[k]);

    if (clips.first) {
        r3d_build_frustum(channel, nullptr);
        static constexpr int order[6] = {r3d_plane_left, r3d_plane_right, r3d_plane_bottom,
                                         r3d_plane_top, r3d_plane_near, r3d_plane_far};
        for (int i : order)
            obj3d_clip_list_plane(&clips, ch.frustum[i]);
        // Projection waits until all six planes are done, because crossing points have camera
        // coordinates only.
        for (obj3d_clip_triangle *t = clips.first; t; t = t->next)
            for (obj3d_vertex &v : t->corners)
                r3d_project_vertex(&v);
    }

    if (!obj3d_sort_list_prepare(channel)) {
        obj3d_clip_list_free(&clips);
        return;
    }

    int32_t n = 0;
    // Inside faces enter the list first, so clipped ones are left out when the capacity is
    // reached.
    const int32_t inside = std::min(object->inside_face_count, obj3d_list_capacity);
    for (int32_t i = 0; i < inside; ++i)
        ch.sort_list[n++] = object->inside_face_list[i];
    for (obj3d_clip_triangle *t = clips.first; t && n < obj3d_list_capacity; t = t->next)
        ch.sort_list[n++] = &t->face;
    // Depths are set after clipping, since the cut has moved corners.
    for (int32_t i = 0; i < n; ++i)
        set_depth(ch.sort_list[i]);
    sort_far_to_near(ch.sort_list, n);

    if (obj3d_face_renderer render = renderer_of(channel)) {
        int32_t count = 0;
        // For mode 1, 2500 with 10 faces gives 25000 / 10000 = 2, rounded down. The product is
        // taken in 64 bits so it can't overflow, and the result is capped at n.
        if (mode == 0)
            count = n;
        else if (mode == 1 && permyriad > 0)
            count = static_cast<int32_t>(std::min<int64_t>(int64_t{permyriad} * n / 10000, n));
        for (int32_t i = 0; i < count; ++i)
            render(user, channel, ch.sort_list[i]);
    }
    // Freed only after rendering, since the sort list points into these triangles. Those entries
    // are stale from here on.
    obj3d_clip_list_free(&clips);
}

namespace {

// The faces obj3d_draw_sorted renders, far to near, into a list of the engine's memory that
// the caller frees with std::free; null when there are none.
obj3d_face **sorted_faces(obj3d *object, int32_t &n)
{
    n = 0;
    int32_t visible = 0;
    for (int32_t k = 0; k < object->face_count; ++k)
        visible += object->faces[k].visibility == 1;
    if (visible == 0)
        return nullptr;
    // Keeps the byte size within int32: with 8-byte pointers the limit is 268435455 entries.
    visible = std::min<int32_t>(visible, INT32_MAX / static_cast<int32_t>(sizeof(obj3d_face *)));
    obj3d_face **entries = nullptr;
    if (!alloc_mem(&entries, static_cast<int32_t>(visible * sizeof(obj3d_face *)), 0))
        return nullptr;
    const int64_t w = render_size.width, h = render_size.height;
    // At a width of 320, screen x must be at least -2560 and below 2560. One corner out of range
    // drops the whole face.
    auto on_range = [w, h](const obj3d_vertex *v) {
        return v->screen_x >= -8 * w && v->screen_x < 8 * w && v->screen_y >= -8 * h && v->screen_y < 8 * h;
    };
    for (int32_t k = 0; k < object->face_count && n < visible; ++k) {
        obj3d_face &face = object->faces[k];
        if (face.visibility != 1 || !on_range(face.corner[0]) || !on_range(face.corner[1]) || !on_range(face.corner[2]))
            continue;
        set_depth(&face);
        entries[n++] = &face;
    }
    sort_far_to_near(entries, n);
    return entries;
}

} // namespace

// A single pass with the renderer the channel already has.
void obj3d_draw_sorted(void *user, int channel, obj3d *object)
{
    const obj3d_face_pass pass{renderer_of(channel), user};
    obj3d_draw_sorted_passes(channel, object, std::span<const obj3d_face_pass>(&pass, 1));
}

// Sorts once and reuses the order for each pass. The renderer of the last pass stays set on the
// channel afterwards.
void obj3d_draw_sorted_passes(int channel, obj3d *object, std::span<const obj3d_face_pass> passes)
{
    if (!r3d_channel_valid(channel))
        return;
    int32_t n = 0;
    obj3d_face **faces = sorted_faces(object, n);
    // Far to near, the faces lie scattered over the object's records: each face and then its
    // corners and normal are fetched a few faces ahead of the renderer that reads them.
    constexpr int32_t face_ahead = 16, records_ahead = 8;
    for (const obj3d_face_pass &pass : passes) {
        r3d_set_face_renderer(channel, pass.renderer);
        if (obj3d_face_renderer render = renderer_of(channel))
            for (int32_t i = 0; i < n; ++i) {
                // Face 16 is fetched at step 0, its normal and corners at step 8, and it is drawn
                // at step 16. The second fetch reads the record, so the first has to come earlier.
                if (i + face_ahead < n)
                    __builtin_prefetch(faces[i + face_ahead]);
                if (i + records_ahead < n) {
                    const obj3d_face *ahead = faces[i + records_ahead];
                    __builtin_prefetch(ahead->normal);
                    for (const obj3d_vertex *corner : ahead->corner)
                        __builtin_prefetch(corner);
                }
                render(pass.user, channel, faces[i]);
            }
    }
    // The list may be null when no face was visible, which std::free accepts.
    std::free(faces);
}
