// The extra3d face callbacks that draw white antialiased lines: the streaks of scene 0 and
// the plain rounded outlines of scene 1.
#include "sources/extra3d/extra3d.h"

#include "core/frames.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {

const uint8_t white[3] = {255, 255, 255};

// A 64-bit sum held to the 32-bit range.
int32_t held(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

extra3d_point middle(const extra3d_point &a, const extra3d_point &b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// The samples of a rounded outline: u = 1, 1.1, ... below 4, each step summed in double and
// held in float (31 samples, the last just below 4). Sample u lies on segment trunc(u) at
// t = u - floor(u), where bezier_quad weighs the segment's points by (1 - t)^2, 2 (1 - t) t
// and t^2; those weights, formed as bezier_quad forms them, are the same for every ring.
constexpr int ring_samples = 31;

struct ring_sample {
    int segment;
    double from, control, to; // the weights of the segment's three points

    // bezier_quad(a, b, c, t) of this sample's t.
    float weigh(float a, float b, float c) const
    {
        return static_cast<float>(from * a + control * b + to * c);
    }
};

const ring_sample *ring_sample_table()
{
    static const auto table = [] {
        std::array<ring_sample, ring_samples> t{};
        float u = 1.0f;
        for (ring_sample &k : t) {
            const float f = u - std::floor(u);
            const double s = 1.0 - static_cast<double>(f);
            k = {static_cast<int>(u), s * s, 2.0 * s * f, static_cast<double>(f) * f};
            u = static_cast<float>(static_cast<double>(u) + 0.1);
        }
        return t;
    }();
    return table.data();
}

} // namespace

void extra3d_face_streak_cb(void *frame, int c, obj3d_face *face)
{
    if (face->index & 3)
        return;
    const obj3d_vertex *a = face->corner[0], *b = face->corner[1], *cc = face->corner[2];
    const float m = (a->cam_z + b->cam_z + cc->cam_z) / 3.0f - 31.0f;
    const float r = extra3d_cb[c].reveal;
    if (m > r)
        return;
    const int32_t x = held((int64_t{a->screen_x} + b->screen_x + cc->screen_x) / 3);
    const int32_t y = held((int64_t{a->screen_y} + b->screen_y + cc->screen_y) / 3);
    const int64_t length = int64_t{source_trunc(30.0f * r)} - std::llabs(int64_t{y} - (render_size.height >> 1)) + 300;
    const int32_t end = held(x > (render_size.width >> 1) ? x + length : x - length);
    auto *out = static_cast<uint32_t *>(frame);
    source_draw.line_aa(out, x, y, end, held(int64_t{y} + 1), white, 255, 0);
    source_draw.line_aa(out, x, held(int64_t{y} + 2), end, held(int64_t{y} + 1), white, 255, 0);
}

void extra3d_ring_outline(uint32_t *frame, const extra3d_point corners[3], uint8_t alpha)
{
    const extra3d_point &a = corners[0], &b = corners[1], &cc = corners[2];
    const extra3d_point mbc = middle(b, cc), mca = middle(cc, a), mab = middle(a, b);
    // Segments 1..3: from, control, to.
    const extra3d_point segments[4][3] = {
        {},
        {mbc, cc, mca},
        {mca, a, mab},
        {mab, b, mbc},
    };
    line_point samples[ring_samples];
    for (int i = 0; i < ring_samples; ++i) {
        const ring_sample &k = ring_sample_table()[i];
        const extra3d_point *s = segments[k.segment];
        float x = k.weigh(s[0].x, s[1].x, s[2].x);
        float y = k.weigh(s[0].y, s[1].y, s[2].y);
        float z = k.weigh(s[0].z, s[1].z, s[2].z);
        project_point(&x, &y, &z, 4096.0f);
        samples[i] = {source_trunc(x), source_trunc(y)};
    }
    source_draw.line_aa_strip(frame, std::span<const line_point>(samples), white, alpha);
}

extra3d_point extra3d_camera_point(const obj3d_vertex *v)
{
    return {v->cam_x, v->cam_y, v->cam_z};
}

void extra3d_face_ring_plain_cb(void *frame, int c, obj3d_face *face)
{
    (void)c;
    const int32_t alpha = source_trunc((1.0f - face->normal->cam_z) * 255.0f);
    if (alpha < 0)
        return;
    const extra3d_point corners[3] = {extra3d_camera_point(face->corner[0]), extra3d_camera_point(face->corner[1]),
                                      extra3d_camera_point(face->corner[2])};
    extra3d_ring_outline(static_cast<uint32_t *>(frame), corners, static_cast<uint8_t>(alpha & 0xFF));
}
