// The extra3d walks as curves, and the face callbacks that draw the walks of the faces
// passing their test: an index window that stamps hit times, a window on the index's low
// byte fading from a moving centre, a blinking time slot, and time-driven alphas.
#include "sources/extra3d/extra3d.h"

#include "r3d/face_walk.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

// Most control points a walk curve takes: its start and two for each of 32 more.
constexpr int32_t curve_pairs = 32;

// Walk record r of face i of the channel's model, or null when the face is none of its
// faces.
const int32_t *walk_record(const extra3d_callback_context &cb, int32_t i, int r)
{
    if (!cb.walks || !cb.obj || i < 0 || i >= cb.obj->face_count)
        return nullptr;
    return cb.walks + (static_cast<int64_t>(i) * 3 + r) * extra3d_walk_length;
}

// Draws records first .. last of face i with count entries at alpha and spread.
void draw_records(void *frame, const extra3d_callback_context &cb, int32_t i, int last, int32_t count,
                  const int32_t alpha[3], float spread)
{
    for (int r = 0; r <= last; ++r)
        if (const int32_t *walk = walk_record(cb, i, r))
            extra3d_draw_walk(static_cast<uint32_t *>(frame), cb.obj, walk, count, alpha[r], spread);
}

bool in_window(int32_t v, int32_t first, int32_t span)
{
    return v >= first && int64_t{v} <= int64_t{first} + span;
}

} // namespace

void extra3d_draw_walk(uint32_t *frame, obj3d *obj, const int32_t *walk, int32_t count, int32_t alpha, float spread)
{
    obj3d_walk_path_draw(frame, obj, walk, count, alpha, spread, curve_pairs, source_draw.line_aa_strip);
}

void extra3d_face_walks_hit_cb(void *frame, int c, obj3d_face *face)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    const int32_t i = face->index;
    if (!in_window(i, cb.first, cb.span))
        return;
    if (cb.hits && i >= 0 && i < extra3d_data.max_faces) {
        std::atomic_ref<int32_t> hit(cb.hits[i]);
        if (hit.load(std::memory_order_relaxed) == 0)
            hit.store(extra3d_clock(), std::memory_order_relaxed);
    }
    const int32_t alpha[3] = {255, 255, 255};
    draw_records(frame, cb, i, 2, extra3d_walk_length, alpha, cb.spread);
}

void extra3d_face_walks_band_cb(void *frame, int c, obj3d_face *face)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    const int32_t i = face->index;
    if (!in_window(i & 255, cb.first, cb.span))
        return;
    const int32_t a = std::max(0, source_trunc(255.0f - 7.0f * std::fabs(face->corner[0]->cam_x - cb.xcentre)));
    const int32_t alpha[3] = {a, a, a};
    draw_records(frame, cb, i, 2, extra3d_walk_length, alpha, cb.spread);
}

void extra3d_face_walk_blink_cb(void *frame, int c, obj3d_face *face)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    const int32_t i = face->index;
    if ((extra3d_clock() >> 6) % 15 != (i & 15))
        return;
    const int32_t alpha[3] = {96, 0, 0};
    draw_records(frame, cb, i, 0, extra3d_walk_length, alpha, cb.spread);
}

namespace {

// The slow turn of the spin walks at the clock: every face of a frame turns by the same
// angles, so each thread keeps the sines of the clock it met last.
const rotation_3d &spin_turn(int32_t clock)
{
    thread_local int32_t turned_at = 0;
    thread_local rotation_3d turn = rotation_3d_of(0.0f, 0.0f, 0.0f);
    if (clock != turned_at) {
        const float now = static_cast<float>(clock);
        turn = rotation_3d_of(now / 400.0f, now / 555.0f, now / 333.0f);
        turned_at = clock;
    }
    return turn;
}

// The spin walks of a face toward the camera: each record's alpha follows the first corner
// under a slow turn, and the spread grows with the face index. False for a face turned away.
bool spin_walks(const extra3d_callback_context &cb, const obj3d_face *face, int32_t alpha[3], float &spread)
{
    if (face->normal->cam_z < 0.0f)
        return false;
    const obj3d_vertex *a = face->corner[0];
    float rx = 0, ry = 0, rz = 0;
    rotate_3d_by(spin_turn(extra3d_clock()), a->x, a->y, a->z, &rx, &ry, &rz);
    alpha[0] = source_trunc(192.0f - 192.0f * rz);
    alpha[1] = std::abs(source_trunc(192.0f * rx));
    alpha[2] = std::abs(source_trunc(192.0f * ry));
    spread = static_cast<float>(face->index / 50) + cb.spread;
    return true;
}

} // namespace

void extra3d_face_walks_spin_cb(void *frame, int c, obj3d_face *face)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    int32_t alpha[3];
    float spread = 0;
    if (spin_walks(cb, face, alpha, spread))
        draw_records(frame, cb, face->index, 2, 16, alpha, spread);
}

void extra3d_face_walks_spin_grey(uint8_t *plane, int c, obj3d_face *face)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    int32_t alpha[3];
    float spread = 0;
    // The faces come in depth order, so their walk records lie far apart in memory, and each
    // record's first read would wait on memory once the curve before it is drawn. All three
    // are fetched at once instead, while the face's turn and alphas are worked out and
    // record 0's curve draws.
    const int32_t *walks[3];
    for (int r = 0; r < 3; ++r)
        if ((walks[r] = walk_record(cb, face->index, r)))
            __builtin_prefetch(walks[r]);
    if (!spin_walks(cb, face, alpha, spread))
        return;
    for (int r = 0; r < 3; ++r)
        if (walks[r])
            obj3d_walk_path_draw_channel(plane, cb.obj, walks[r], 16, alpha[r], spread, curve_pairs);
}

namespace {

// The faces come in depth order, so each face's record, normal and first corner, its walk
// records and the vertices they name lie far apart in memory, and reading them after the
// curves before them are drawn would wait on memory each time. They are asked for ahead, each
// a step after what leads to it: the records of the face three ahead, the normal, first corner
// and walk records of the face two ahead, and the vertices of the walks of the next face (when
// it faces the camera), so that each has a face's curves to arrive in.

void fetch_lines(const void *from, size_t bytes)
{
    const auto *at = static_cast<const char *>(from);
    __builtin_prefetch(at);
    __builtin_prefetch(at + bytes - 1);
}

void fetch_face(const obj3d_face *face)
{
    fetch_lines(face, sizeof *face);
}

void fetch_corners_and_walks(const extra3d_callback_context &cb, const obj3d_face *face)
{
    fetch_lines(&face->normal->cam_z, sizeof(float));
    fetch_lines(face->corner[0], 3 * sizeof(float));
    for (int r = 0; r < 3; ++r)
        if (const int32_t *walk = walk_record(cb, face->index, r))
            fetch_lines(walk, 16 * sizeof(int32_t));
}

void fetch_walk_vertices(const extra3d_callback_context &cb, const obj3d_face *face)
{
    if (face->normal->cam_z < 0.0f)
        return;
    const int32_t vertices = cb.obj->record_count - cb.obj->face_count;
    for (int r = 0; r < 3; ++r) {
        const int32_t *walk = walk_record(cb, face->index, r);
        if (!walk)
            continue;
        for (int k = 0; k < 16; ++k)
            if (walk[k] >= 0 && walk[k] < vertices) {
                const obj3d_vertex &v = cb.obj->vertices[walk[k]];
                __builtin_prefetch(&v.cam_x);
                __builtin_prefetch(&v.clipped);
            }
    }
}

} // namespace

void extra3d_faces_walks_spin_grey(uint8_t *plane, int c, std::span<obj3d_face *const> faces)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    const size_t n = faces.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 3 < n)
            fetch_face(faces[i + 3]);
        if (i + 2 < n)
            fetch_corners_and_walks(cb, faces[i + 2]);
        if (i + 1 < n && cb.obj)
            fetch_walk_vertices(cb, faces[i + 1]);
        extra3d_face_walks_spin_grey(plane, c, faces[i]);
    }
}
