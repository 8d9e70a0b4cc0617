// The extra3d face callbacks that react to a face's hit time: rings that fly off along the
// face's normal (shrinking where the channel asks) and spikes toward a point moving along it.
#include "sources/extra3d/extra3d.h"

#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <atomic>
#include <cmath>

namespace {

// Draws outlines and two-line spikes at places set by the time since a face was hit. The callbacks
// take the channel's settings from extra3d_cb[c] and the hit time from hit_of; extra3d_hit_age
// turns that into an age, which moves camera-space points along the normal's line. A ring with no
// hit stays on its face, while a spike needs a hit. ring also writes to the face's normal.
const uint8_t white[3] = {255, 255, 255};

// Hit time of face i in the channel's array, 0 when none.
int32_t hit_of(const extra3d_callback_context &cb, int32_t i)
{
    if (!cb.hits || i < 0 || i >= extra3d_data.max_faces)
        return 0;
    // Relaxed order is enough for a lone time stamp, as no other data is read on the strength of
    // it.
    return std::atomic_ref<int32_t>(cb.hits[i]).load(std::memory_order_relaxed);
}

// A normal component's sign turned the way its corner lies from the view axis.
void sign_fix(float corner, float &n)
{
    if (corner < 0.0f && n > 0.0f)
        n = -n;
    if (corner > 0.0f)
        n = std::fabs(n);
}

extra3d_point centre(const extra3d_point p[3])
{
    return {(p[0].x + p[1].x + p[2].x) / 3.0f, (p[0].y + p[1].y + p[2].y) / 3.0f, (p[0].z + p[1].z + p[2].z) / 3.0f};
}

void ring(void *frame, int c, obj3d_face *face)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    obj3d_vertex *n = face->normal;
    const obj3d_vertex *a = face->corner[0];
    // n is the face's own normal, so the turned signs stay in it for later readers.
    sign_fix(a->cam_x, n->cam_x);
    sign_fix(a->cam_y, n->cam_y);
    extra3d_point p[3] = {extra3d_camera_point(face->corner[0]), extra3d_camera_point(face->corner[1]),
                          extra3d_camera_point(face->corner[2])};
    if (const int32_t h = hit_of(cb, face->index)) {
        float s = 0.0f;
        if (!extra3d_hit_age(extra3d_clock(), h, cb.life, s) || s > 50.0f)
            return;
        for (extra3d_point &q : p) {
            q.x += n->cam_x * s;
            q.y += n->cam_y * s;
            q.z += n->cam_z * s;
        }
        if (cb.shrink) {
            // The weight is 0 at age 0, about 0.71 at 25 and 1 at 50, where the corners meet at
            // the already shifted centre.
            const float w = static_cast<float>(std::sin(s * 1.5707963265 / 50));
            const extra3d_point g = centre(p);
            for (extra3d_point &q : p) {
                q.x += (g.x - q.x) * w;
                q.y += (g.y - q.y) * w;
                q.z += (g.z - q.z) * w;
            }
        }
    }
    // A cam_z of 0 gives 255 and a cam_z of 1 gives 0, so faces seen edge-on get the strongest
    // outline.
    const int32_t alpha = source_trunc((1.0f - n->cam_z) * 255.0f);
    if (alpha < 0)
        return;
    extra3d_ring_outline(static_cast<uint32_t *>(frame), p, static_cast<uint8_t>(alpha & 0xFF), cb.lanes);
}

} // namespace

bool extra3d_hit_age(int32_t now, int32_t h, int32_t life, float &age)
{
    // The hit time varies the speed from face to face: with life 100 and h 1000, h % 7 is 6 and
    // the divisor 82, so 820 ticks later the age is 10.
    const int64_t divisor = int64_t{life} - 3 * (h % 7);
    if (divisor == 0)
        return false;
    age = static_cast<float>(int64_t{now} - h) / static_cast<float>(divisor);
    return true;
}

void extra3d_face_ring_cb(void *frame, int c, obj3d_face *face)
{
    ring(frame, c, face);
}

void extra3d_face_ring_front_cb(void *frame, int c, obj3d_face *face)
{
    if (face->normal->cam_z < 0.0f)
        return;
    ring(frame, c, face);
}

void extra3d_face_spike_cb(void *frame, int c, obj3d_face *face)
{
    const extra3d_callback_context &cb = extra3d_cb[c];
    const obj3d_vertex *n = face->normal;
    const int32_t i = face->index;
    if (n->cam_z < 0.0f || (i & 1))
        return;
    const int32_t h = hit_of(cb, i);
    float s = 0.0f;
    if (h == 0 || !extra3d_hit_age(extra3d_clock(), h, cb.life, s) || s > 100.0f)
        return;
    const extra3d_point corners[3] = {extra3d_camera_point(face->corner[0]), extra3d_camera_point(face->corner[1]),
                                      extra3d_camera_point(face->corner[2])};
    const extra3d_point g = centre(corners);
    // The mask leaves 0, 1, 4 or 5, so k is 2, 3, 6 or 7: face 64 gets 3, face 128 gets 2. A
    // larger k gives a slower tip.
    const int32_t k = ((i >> 6) & 5) + 2;
    const float d = s / static_cast<float>(k);
    // The tip moves against the normal, the opposite way to a ring.
    float px = g.x - n->cam_x * d, py = g.y - n->cam_y * d, pz = g.z - n->cam_z * d;
    float r1x = 0, r1y = 0, r2x = 0, r2y = 0;
    rotate_2d(&r1x, &r1y, g.x, g.y, px, py, 0.03f);
    rotate_2d(&r2x, &r2y, g.x, g.y, px, py, -0.03f);
    float r1z = g.z, r2z = g.z;
    project_point(&r1x, &r1y, &r1z, 4096.0f);
    project_point(&r2x, &r2y, &r2z, 4096.0f);
    project_point(&px, &py, &pz, 4096.0f);
    // Read after the projection, which is handed r1z by address; both base points start at the
    // centre's depth, so one alpha serves both lines.
    const uint8_t alpha = static_cast<uint8_t>(source_trunc(2.0f * r1z) & 0xFF);
    auto *out = static_cast<uint32_t *>(frame);
    source_draw.line_aa(out, source_trunc(r1x), source_trunc(r1y), source_trunc(px), source_trunc(py), white, alpha, 0);
    source_draw.line_aa(out, source_trunc(r2x), source_trunc(r2y), source_trunc(px), source_trunc(py), white, alpha, 0);
}
