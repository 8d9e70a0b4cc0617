// The strings source's render: the history step, the curves, the dotted field and the walks
// along the strings.
#include "sources/strings/strings.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "r3d/geometry.h"
#include "r3d/model3d.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t white[3] = {255, 255, 255};
constexpr uint8_t black[3] = {0, 0, 0};
constexpr double two_pi = 6.283185306; // the source's own value

void advance_history(strings_state &st, const float *spectrum)
{
    if (st.type == 0) {
        for (int k = 0; k < 5; ++k) {
            float *block = st.history + 256 * k;
            std::memmove(block + 4, block, 252 * sizeof(float));
            for (int j = 0; j < 4; ++j)
                block[j] = spectrum[4 * k + j];
        }
    } else {
        std::memmove(st.history + 8, st.history, 248 * sizeof(float));
        for (int j = 0; j < 8; ++j)
            st.history[j] = static_cast<float>(0.3 * spectrum[j] + 0.7 * st.history[j]);
    }
}

void rebuild_curves(strings_state &st)
{
    if (st.type == 0) {
        for (int k = 0; k < 5; ++k)
            strings_build_curve(st.curves[k], static_cast<float>(50 * k - 100), 0.0f, st.history + 256 * k,
                                static_cast<float>(0.3 + 0.6 * k), 0);
    } else {
        strings_build_curve(st.curves[0], -30.0f, -7.0f, st.history, 0.2f, 1);
    }
}

// One point of the dotted field at (x, y); false when it lies at a depth of 10 or less.
bool field_point(float x, float y, float cx, float cy, int32_t width, int32_t now, bool column, float &px,
                 float &py, float &depth)
{
    const float dx = x - cx, dy = y - cy;
    const double dist = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // The clock may be anywhere in the 32-bit range: the sums wrap instead of overflowing.
    const auto k1 = static_cast<int32_t>(static_cast<uint32_t>(source_trunc(y + (x + 1.0f))) + static_cast<uint32_t>(now));
    const auto k2 = static_cast<int32_t>(static_cast<uint32_t>(source_trunc((x + 1.0f) + x + 3.0f * y)) +
                                         static_cast<uint32_t>(now));
    const int32_t m16 = k1 % 16000, m15 = k1 % 15000, m8 = k2 % 8000;
    const auto xb = static_cast<float>(x / 2.5 - cx + x);
    float X = static_cast<float>(64.0 * (std::sin(static_cast<double>(y / 100.0f)) + std::sin(two_pi * m8 / 8000)) +
                                 32.0 * std::sin(two_pi * m16 / 16000) + xb);
    const float yb = y - 100.0f - cy - (static_cast<float>(width) - x) / 10.0f + 0.5f * y;
    float Y = static_cast<float>(8.0 * std::cos(static_cast<double>(x / 1000.0f)) +
                                 32.0 * std::sin(two_pi * m15 / 15000) + yb);
    float Z = column ? static_cast<float>(600.0 - dist) : static_cast<float>(dist / 50.0 + (x + y) / 7.0f);
    depth = Z;
    if (!(Z > 10.0f))
        return false;
    project_point(&X, &Y, &Z, 256.0f);
    px = X;
    py = Y;
    return true;
}

// The dotted field: columns of points first, then rows, neighbours joined by dotted lines.
void draw_field(uint32_t *frame, int32_t width, int32_t height, int32_t now)
{
    const float cx = static_cast<float>(width / 2), cy = static_cast<float>(height / 2);
    for (int family = 0; family < 2; ++family) {
        const bool column = family == 0;
        const int32_t outer_end = column ? width : height, inner_end = column ? height : width;
        for (float o = 0.0f; o < static_cast<float>(outer_end); o += 32.0f) {
            bool have_prev = false;
            float prev_x = 0.0f, prev_y = 0.0f;
            for (float i = 0.0f; i < static_cast<float>(inner_end); i += 32.0f) {
                const float x = column ? o : i, y = column ? i : o;
                float px, py, depth;
                if (!field_point(x, y, cx, cy, width, now, column, px, py, depth)) {
                    have_prev = false;
                    continue;
                }
                if (have_prev) {
                    const auto alpha = static_cast<uint8_t>(source_trunc(255.0 - depth / 2.35) & 0xFF);
                    source_draw.line_aa_dotted(frame, source_trunc(prev_x), source_trunc(prev_y), source_trunc(px),
                                               source_trunc(py), 2, white, alpha, 1);
                }
                prev_x = px;
                prev_y = py;
                have_prev = true;
            }
        }
    }
}

// A point of a walk: raw (x, y, depth) and projected.
struct walk_point {
    strings_point raw, screen;
};

// Walks curve from its far end back to its first control point in steps of step segments,
// calling draw(previous, current) at every step after the first.
template <typename Draw>
void walk(const strings_curve &curve, double step, Draw draw)
{
    // The render builds every curve it walks, so segment_count is 95; the bound keeps the
    // walk inside the points should a record hold anything else.
    const float count = std::clamp(curve.segment_count, 0.0f, static_cast<float>(strings_segments));
    walk_point prev{}, cur{};
    bool first = true;
    for (auto u = static_cast<float>(count - 0.01); u >= 0.0f; u = static_cast<float>(u - step)) {
        const int k = std::min(static_cast<int>(u), strings_segments - 1);
        const auto t = static_cast<float>(static_cast<double>(u) - std::floor(u));
        const strings_point &a = curve.points[2 * k], &b = curve.points[2 * k + 1], &c = curve.points[2 * k + 2];
        cur.raw = {bezier_quad(a.x, b.x, c.x, t), bezier_quad(a.y, b.y, c.y, t), bezier_quad(a.z, b.z, c.z, t)};
        cur.screen = cur.raw;
        project_point(&cur.screen.x, &cur.screen.y, &cur.screen.z, 1024.0f);
        if (!first)
            draw(prev, cur);
        first = false;
        prev = cur;
    }
}

int32_t circle_radius(const walk_point &p)
{
    return source_trunc(1536.0f / p.raw.z);
}

void draw_single(strings_state &st, uint32_t *frame, int channel)
{
    sys_srand(291);
    const auto elapsed = static_cast<int32_t>(static_cast<uint32_t>(source_now_ms()) - static_cast<uint32_t>(st.start_time));
    const bool sweep = st.fade == 0;
    const auto edge = static_cast<float>(static_cast<int32_t>(3u * static_cast<uint32_t>(elapsed) - 100u));
    const float length = sweep ? 5.0f : static_cast<float>(elapsed) / 160.0f;
    const strings_curve &curve = st.curves[0];

    walk(curve, 0.005, [&](const walk_point &, const walk_point &s) {
        source_draw.circle(frame, source_trunc(s.screen.x), source_trunc(s.screen.y), circle_radius(s), black, 255);
    });

    walk(curve, 0.01, [&](const walk_point &p, const walk_point &s) {
        source_draw.line_aa(frame, source_trunc(p.screen.x), source_trunc(p.screen.y), source_trunc(s.screen.x),
                            source_trunc(s.screen.y), white, 64, 0);
        const auto g = static_cast<float>(sys_rand() * 0.001);
        float nx, ny, nz;
        triangle_normal(&nx, &ny, &nz, 0.0f, 0.0f, 0.0f, s.raw.x - p.raw.x, s.raw.y - p.raw.y, s.raw.z - p.raw.z,
                        static_cast<float>(1.5 * std::sin(static_cast<double>(g))),
                        static_cast<float>(1.5 * std::cos(static_cast<double>(g))), 0.0f);
        strings_point a{static_cast<float>(s.raw.x + 1.5 * nx), static_cast<float>(s.raw.y + 1.5 * ny),
                        static_cast<float>(s.raw.z + 1.5 * nz)};
        strings_point b{a.x + length * nx, a.y + length * ny, a.z + length * nz};
        strings_point r1{0.0f, 0.0f, a.z}, r2{0.0f, 0.0f, a.z};
        rotate_2d(&r1.x, &r1.y, a.x, a.y, b.x, b.y, 0.03f);
        rotate_2d(&r2.x, &r2.y, a.x, a.y, b.x, b.y, -0.03f);
        for (strings_point *q : {&a, &b, &r1, &r2})
            project_point(&q->x, &q->y, &q->z, 1024.0f);
        if (!sweep || edge > a.x) {
            obj3d_vertex v[3]{};
            v[0].screen_x = source_trunc(r1.x);
            v[0].screen_y = source_trunc(r1.y);
            v[1].screen_x = source_trunc(r2.x);
            v[1].screen_y = source_trunc(r2.y);
            v[2].screen_x = source_trunc(b.x);
            v[2].screen_y = source_trunc(b.y);
            obj3d_face face{};
            face.corner[0] = &v[0];
            face.corner[1] = &v[1];
            face.corner[2] = &v[2];
            source_draw.tri_fill(frame, channel, &face, black);
            const uint8_t alpha = strings_spike_alpha(r1.x);
            source_draw.line_aa(frame, v[0].screen_x, v[0].screen_y, v[2].screen_x, v[2].screen_y, white, alpha, 0);
            source_draw.line_aa(frame, v[1].screen_x, v[1].screen_y, v[2].screen_x, v[2].screen_y, white, alpha, 0);
        }
        source_draw.circle(frame, source_trunc(s.screen.x), source_trunc(s.screen.y), circle_radius(s), white,
                           strings_circle_alpha(s.screen.y));
    });
}

void draw_five(strings_state &st, uint32_t *frame)
{
    for (const strings_curve &curve : st.curves)
        walk(curve, 0.01, [&](const walk_point &p, const walk_point &s) {
            source_draw.line_aa(frame, source_trunc(p.screen.x), source_trunc(p.screen.y), source_trunc(s.screen.x),
                                source_trunc(s.screen.y), white, 255, 0);
            source_draw.circle(frame, source_trunc(s.screen.x), source_trunc(s.screen.y), circle_radius(s), white,
                               strings_circle_alpha(s.screen.y));
        });
    st.frames_drawn = static_cast<int32_t>(static_cast<uint32_t>(st.frames_drawn) + 1u);
}

} // namespace

int32_t strings_circle_alpha(float sy)
{
    return (source_trunc(sy * 255.0f / 1080.0f) & 0xFF) >> 1;
}

uint8_t strings_spike_alpha(float x)
{
    return static_cast<uint8_t>(source_trunc(255.0f - x / 12.0f) & 0xFF);
}

void strings_render(strings_state &st, uint32_t *frame, int channel, const float *spectrum)
{
    static const float silence[20] = {};
    advance_history(st, spectrum ? spectrum : silence);
    rebuild_curves(st);
    if (!frame)
        return;
    frame_clear(frame);
    if (st.type == 0) {
        draw_five(st, frame);
        return;
    }
    if (render_size.width > 0 && render_size.height > 0)
        draw_field(frame, render_size.width, render_size.height, source_now_ms());
    draw_single(st, frame, channel);
}
