// The extra3d face callbacks that draw white antialiased lines: the streaks of scene 0 and
// the plain rounded outlines of scene 1.
#include "sources/extra3d/extra3d.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstdlib>

namespace {

const uint8_t white[3] = {255, 255, 255};

// A 64-bit sum held to the 32-bit range.
int32_t held(int64_t v)
{
    // Clamping before the narrowing makes a line end far off the screen stop at the nearest limit
    // instead of wrapping to the opposite side.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void extra3d_face_streak_cb(void *frame, int c, obj3d_face *face)
{
    // Faces 0, 4, 8 and so on carry a streak.
    if (face->index & 3)
        return;
    const obj3d_vertex *a = face->corner[0], *b = face->corner[1], *cc = face->corner[2];
    // Mean corner depth less 31: a face at depth 40 gives 9 and stays hidden until reveal reaches
    // 9.
    const float m = (a->cam_z + b->cam_z + cc->cam_z) / 3.0f - 31.0f;
    const float r = extra3d_cb[c].reveal;
    if (m > r)
        return;
    const int32_t x = held((int64_t{a->screen_x} + b->screen_x + cc->screen_x) / 3);
    const int32_t y = held((int64_t{a->screen_y} + b->screen_y + cc->screen_y) / 3);
    // Longest at mid-height and growing with reveal: reveal 10 at 40 rows from the middle gives
    // 300 - 40 + 300 = 560.
    const int64_t length = int64_t{source_trunc(30.0f * r)} - std::llabs(int64_t{y} - (render_size.height >> 1)) + 300;
    const int32_t end = held(x > (render_size.width >> 1) ? x + length : x - length);
    auto *out = static_cast<uint32_t *>(frame);
    // Two lines starting two rows apart meet at one end point, so the streak tapers outwards.
    source_draw.line_aa(out, x, y, end, held(int64_t{y} + 1), white, 255, 0);
    source_draw.line_aa(out, x, held(int64_t{y} + 2), end, held(int64_t{y} + 1), white, 255, 0);
}

extra3d_point extra3d_camera_point(const obj3d_vertex *v)
{
    return {v->cam_x, v->cam_y, v->cam_z};
}

void extra3d_face_ring_plain_cb(void *frame, int c, obj3d_face *face)
{
    // A normal with cam_z 1 gives 0, and 0.5 gives 127.
    const int32_t alpha = source_trunc((1.0f - face->normal->cam_z) * 255.0f);
    if (alpha < 0)
        return;
    // Camera-space corners, because extra3d_ring_outline samples its curves before projecting
    // them.
    const extra3d_point corners[3] = {extra3d_camera_point(face->corner[0]), extra3d_camera_point(face->corner[1]),
                                      extra3d_camera_point(face->corner[2])};
    extra3d_ring_outline(static_cast<uint32_t *>(frame), corners, static_cast<uint8_t>(alpha & 0xFF), extra3d_cb[c].lanes);
}
