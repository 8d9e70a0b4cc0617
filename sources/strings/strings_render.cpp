// The strings source's render: the history step, the curves, the dotted field and the walks
// along the strings.
#include "sources/strings/strings.h"
#include "sources/strings/strings_cover.h"

#include "core/frames.h"
#include "gfx/disc.h"
#include "gfx/grey_plane.h"
#include "gfx/line.h"
#include "platform/platform.h"
#include "r3d/geometry.h"
#include "r3d/model3d.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using strings_detail::cover_map;
using strings_detail::fill_span;
using strings_detail::pixel_box;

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

// The dotted field: columns of points first, then rows, neighbours joined by dotted lines;
// on the frame's grey plane when there is one.
void draw_field(uint32_t *frame, uint8_t *plane, int32_t width, int32_t height, int32_t now)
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
                    if (plane)
                        grey_line_aa_dotted(plane, source_trunc(prev_x), source_trunc(prev_y), source_trunc(px),
                                            source_trunc(py), 2, 255, alpha, 1);
                    else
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

pixel_box box_around(std::initializer_list<std::pair<int32_t, int32_t>> points, int64_t margin)
{
    pixel_box b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (auto [x, y] : points)
        b = {std::min<int64_t>(b.x0, x), std::min<int64_t>(b.y0, y), std::max<int64_t>(b.x1, x), std::max<int64_t>(b.y1, y)};
    return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
}

// One step of the walk along the single string: the string's piece, the spike (its triangle
// and two edges, when it shows) and the circle, with what of them any pixel of the frame
// keeps.
struct spike_step {
    int32_t piece[4];      // the string's piece, x0, y0, x1, y1
    bool spike;            // the spike is drawn
    int32_t corners[3][2]; // its triangle
    uint8_t alpha;         // its edges' alpha
    int32_t circle[3];     // x, y, radius
    int32_t circle_alpha;
    bool piece_seen, edges_seen, circle_seen;
    // After the cover pass: the runs of the triangle's pixels that show, and its edges'
    // positions that may show (edge_walks[first_edge], [first_edge + 1]).
    int32_t first_span, span_count;
    int32_t first_edge;
};

// A spike edge's walk and the positions of it that a later triangle does not wholly hide.
struct edge_part {
    grey_line_walk walk;
    int32_t first, last;
};

// Rows per band of a triangle that the cover pass asks about before walking it.
constexpr int32_t cover_band_rows = 8;

// Spikes at least this long (in the string's units) cover enough of the frame for the
// cover pass to pay; shorter ones are all drawn. So are spikes of which fewer than one in
// cover_pass_share has a triangle that tri_fill fills.
constexpr float cover_pass_length = 20.0f;
constexpr int64_t cover_pass_share = 8;

// Whether tri_fill fills the spike's triangle: it rejects one with a corner beyond two frame
// sizes (left of -2W or from 2W on, likewise for rows).
bool within_fill_bound(const spike_step &step)
{
    const int64_t w = render_size.width, h = render_size.height;
    for (const auto &c : step.corners)
        if (c[0] < -2 * w || c[0] >= 2 * w || c[1] < -2 * h || c[1] >= 2 * h)
            return false;
    return true;
}

constexpr size_t shown_spans_room = size_t{1} << 17; // about twice the most a 1280 x 720 frame shows (57,000)

// The single string's work tables, kept by each deck row from frame to frame (only the row's
// render touches them) and freed at message 9; a row past them draws with tables of its own.
struct string_work {
    std::vector<spike_step> steps;
    std::vector<fill_span> shown_spans;
    cover_map covered;
    std::vector<edge_part> edge_parts;
};
constexpr int string_work_rows = 8;
string_work row_work[string_work_rows];

obj3d_face face_of(const spike_step &step, obj3d_vertex (&v)[3])
{
    obj3d_face face{};
    for (int k = 0; k < 3; ++k) {
        v[k] = {};
        v[k].screen_x = step.corners[k][0];
        v[k].screen_y = step.corners[k][1];
        face.corner[k] = &v[k];
    }
    return face;
}

// Marks what later spikes leave visible: every pixel a spike triangle covers becomes the
// triangle's black, so whatever was drawn there before it cannot show. From the last step
// back, each step's circle and edges (drawn after its triangle) are seen when they reach a
// pixel that no later triangle covers, its triangle's pixels that no later triangle covers
// are kept to be filled (the others take a later triangle's black), and its string piece
// (drawn before its triangle) is seen when it reaches a pixel that neither covers.
void mark_seen(string_work &work, int channel)
{
    std::vector<spike_step> &steps = work.steps;
    std::vector<fill_span> &shown_spans = work.shown_spans;
    cover_map &covered = work.covered;
    std::vector<edge_part> &edge_parts = work.edge_parts;
    covered.reset(render_size.width, render_size.height);
    shown_spans.clear();
    // Room for the spans of the busiest frames at once: grown by doubling, the list would
    // fault in about twice its pages on the first frame, copying as it grows.
    shown_spans.reserve(shown_spans_room);
    edge_parts.clear();
    edge_parts.reserve(2 * steps.size());
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const auto &c = step->corners;
        const int32_t r = std::abs(step->circle[2]);
        step->circle_seen = covered.any_open(box_around({{step->circle[0], step->circle[1]}}, int64_t{r} + 2));
        step->edges_seen = step->spike && covered.any_open(box_around({{c[0][0], c[0][1]}, {c[1][0], c[1][1]}, {c[2][0], c[2][1]}}, 2));
        if (step->edges_seen) {
            // An edge's positions whose pairs later triangles cover take their black after it.
            step->first_edge = static_cast<int32_t>(edge_parts.size());
            for (int e = 0; e < 2; ++e) {
                edge_part part{};
                if (grey_line_walk_of(c[e][0], c[e][1], c[2][0], c[2][1], part.walk))
                    strings_detail::open_positions(covered, part.walk, part.first, part.last);
                else
                    part.last = -1;
                edge_parts.push_back(part);
            }
        }
        step->first_span = static_cast<int32_t>(shown_spans.size());
        if (step->spike && covered.any_open(box_around({{c[0][0], c[0][1]}, {c[1][0], c[1][1]}, {c[2][0], c[2][1]}}, 0))) {
            obj3d_vertex v[3];
            const obj3d_face face = face_of(*step, v);
            // Bands of rows whose part of the triangle is wholly covered are passed over.
            tri_fill_spans_banded(
                channel, &face, cover_band_rows,
                [](void *user, int32_t top, int32_t first, int32_t last) {
                    return static_cast<string_work *>(user)->covered.any_open(
                        {first, top, last, int64_t{top} + cover_band_rows - 1});
                },
                [](void *user, int32_t y, int32_t first, int32_t last) {
                    auto *w = static_cast<string_work *>(user);
                    w->covered.cover(y, first, last, w->shown_spans);
                },
                &work);
        }
        step->span_count = static_cast<int32_t>(shown_spans.size()) - step->first_span;
        step->piece_seen =
            covered.any_open(box_around({{step->piece[0], step->piece[1]}, {step->piece[2], step->piece[3]}}, 2));
    }
}

// A spike as the primitives draw it: its triangle, then both edges.
void draw_spike(uint32_t *frame, int channel, const spike_step &step)
{
    obj3d_vertex v[3];
    const obj3d_face face = face_of(step, v);
    source_draw.tri_fill(frame, channel, &face, black);
    const auto &c = step.corners;
    source_draw.line_aa(frame, c[0][0], c[0][1], c[2][0], c[2][1], white, step.alpha, 0);
    source_draw.line_aa(frame, c[1][0], c[1][1], c[2][0], c[2][1], white, step.alpha, 0);
}

// Bytes first..last of a plane row made black. Most spans of the spike triangles are a few
// pixels wide (the triangles are slivers), which two stores from either end cover without a
// call.
inline void clear_run(uint8_t *row, int32_t first, int32_t last)
{
    const int32_t n = last - first + 1;
    uint8_t *at = row + first;
    auto zero = [](uint8_t *to, auto width) { std::memcpy(to, &width, sizeof width); };
    if (n > 16)
        std::memset(at, 0, static_cast<size_t>(n));
    else if (n >= 8) {
        zero(at, uint64_t{0});
        zero(at + n - 8, uint64_t{0});
    } else if (n >= 4) {
        zero(at, uint32_t{0});
        zero(at + n - 4, uint32_t{0});
    } else if (n >= 2) {
        zero(at, uint16_t{0});
        zero(at + n - 2, uint16_t{0});
    } else if (n == 1)
        *at = 0;
}

// A spike on the grey plane as the primitives draw it on the frame: its triangle in black,
// then both edges.
void draw_spike_grey(uint8_t *plane, int channel, const spike_step &step)
{
    obj3d_vertex v[3];
    const obj3d_face face = face_of(step, v);
    tri_fill_spans(
        channel, &face,
        [](void *user, int32_t y, int32_t first, int32_t last) {
            uint8_t *row = static_cast<uint8_t *>(user) + y * grey_plane_pitch(render_size.width);
            clear_run(row, first, last);
        },
        plane);
    const auto &c = step.corners;
    for (int e = 0; e < 2; ++e)
        grey_line_aa(plane, c[e][0], c[e][1], c[2][0], c[2][1], 255, step.alpha, 0);
}

// What of a spike shows after the cover pass, on the grey plane: the pixels of its triangle
// that no later triangle covers, in the black tri_fill writes, and its edges where they are
// seen.
void draw_spike_shown(uint8_t *plane, const spike_step &step, const string_work &work)
{
    const std::vector<fill_span> &shown_spans = work.shown_spans;
    const std::vector<edge_part> &edge_parts = work.edge_parts;
    const int64_t pitch = grey_plane_pitch(render_size.width);
    for (int32_t k = 0; k < step.span_count; ++k) {
        const fill_span &sp = shown_spans[static_cast<size_t>(step.first_span + k)];
        uint8_t *row = plane + sp.y * pitch;
        clear_run(row, sp.first, sp.last);
    }
    if (!step.edges_seen)
        return;
    for (int e = 0; e < 2; ++e) {
        const edge_part &part = edge_parts[static_cast<size_t>(step.first_edge + e)];
        grey_line_aa_positions(plane, part.walk, part.first, part.last, 255, step.alpha);
    }
}

// Every colour of the single string is white or black over a cleared frame, so the frame
// stays grey: where the engine's own primitives draw, the field and the walks draw on its grey
// plane, about a quarter of the memory, in the frame's own first bytes, and the frame is made
// again from it at the end (a test that records the calls sees every one on the frame).
// Returns the plane, cleared, or null where the frame is drawn on.
uint8_t *cleared_plane(uint32_t *frame)
{
    const int32_t w = render_size.width, h = render_size.height;
    const bool on_plane = w > 0 && h > 0 && source_draw.line_aa == line_aa &&
                          source_draw.line_aa_dotted == line_aa_dotted && source_draw.tri_fill == tri_fill &&
                          source_draw.circle == draw_circle;
    if (!on_plane)
        return nullptr;
    // The plane of a cleared frame: the rest of the frame is written from it at the end.
    std::memset(frame, 0, static_cast<size_t>(grey_plane_pitch(w) * h));
    return reinterpret_cast<uint8_t *>(frame);
}

void draw_single(strings_state &st, uint32_t *frame, uint8_t *plane, int channel)
{
    string_work own;
    string_work &work = channel >= 0 && channel < string_work_rows ? row_work[channel] : own;
    std::vector<spike_step> &steps = work.steps;
    sys_srand(291);
    const auto elapsed = static_cast<int32_t>(static_cast<uint32_t>(source_now_ms()) - static_cast<uint32_t>(st.start_time));
    const bool sweep = st.fade == 0;
    const auto edge = static_cast<float>(static_cast<int32_t>(3u * static_cast<uint32_t>(elapsed) - 100u));
    const float length = sweep ? 5.0f : static_cast<float>(elapsed) / 160.0f;
    const strings_curve &curve = st.curves[0];

    const int32_t w = render_size.width;
    const bool on_plane = plane != nullptr;

    walk(curve, 0.005, [&](const walk_point &, const walk_point &s) {
        const int32_t x = source_trunc(s.screen.x), y = source_trunc(s.screen.y), r = circle_radius(s);
        if (on_plane)
            grey_circle(plane, x, y, r, 0, 255);
        else
            source_draw.circle(frame, x, y, r, black, 255);
    });

    steps.clear();
    // Room for every step at once (a hundred a segment): grown by doubling, the list would
    // take about three times its size in fresh pages on the first frame.
    steps.reserve(static_cast<size_t>(strings_segments) * 100 + 1);
    int64_t filled = 0; // spike triangles that tri_fill does not reject
    walk(curve, 0.01, [&](const walk_point &p, const walk_point &s) {
        spike_step step{};
        step.piece[0] = source_trunc(p.screen.x);
        step.piece[1] = source_trunc(p.screen.y);
        step.piece[2] = source_trunc(s.screen.x);
        step.piece[3] = source_trunc(s.screen.y);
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
        step.spike = !sweep || edge > a.x;
        if (step.spike) {
            const strings_point *corner[3] = {&r1, &r2, &b};
            for (int k = 0; k < 3; ++k) {
                step.corners[k][0] = source_trunc(corner[k]->x);
                step.corners[k][1] = source_trunc(corner[k]->y);
            }
            step.alpha = strings_spike_alpha(r1.x);
            filled += within_fill_bound(step) ? 1 : 0;
        }
        step.circle[0] = source_trunc(s.screen.x);
        step.circle[1] = source_trunc(s.screen.y);
        step.circle[2] = circle_radius(s);
        step.circle_alpha = strings_circle_alpha(s.screen.y);
        step.piece_seen = step.edges_seen = step.circle_seen = true;
        steps.push_back(step);
    });
    // The cover pass leaves out draws, so it runs only on the plane. It pays where many
    // triangles are filled, one over another; where tri_fill rejects most of them (the longest
    // spikes reach far beyond the frame) filling the few costs less than its bookkeeping.
    const bool covering = on_plane && length >= cover_pass_length && w <= cover_map::widest &&
                          filled * cover_pass_share >= static_cast<int64_t>(steps.size());
    if (covering)
        mark_seen(work, channel);

    for (const spike_step &step : steps) {
        if (!on_plane) {
            source_draw.line_aa(frame, step.piece[0], step.piece[1], step.piece[2], step.piece[3], white, 64, 0);
            if (step.spike)
                draw_spike(frame, channel, step);
            source_draw.circle(frame, step.circle[0], step.circle[1], step.circle[2], white, step.circle_alpha);
            continue;
        }
        if (step.piece_seen)
            grey_line_aa(plane, step.piece[0], step.piece[1], step.piece[2], step.piece[3], 255, 64, 0);
        if (step.spike && covering)
            draw_spike_shown(plane, step, work);
        else if (step.spike)
            draw_spike_grey(plane, channel, step);
        if (step.circle_seen)
            grey_circle(plane, step.circle[0], step.circle[1], step.circle[2], 255, step.circle_alpha);
    }
    if (on_plane)
        grey_frame_of_plane(frame);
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

void strings_release()
{
    for (string_work &work : row_work)
        work = string_work{};
}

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
    if (st.type == 0) {
        frame_clear(frame);
        draw_five(st, frame);
        return;
    }
    uint8_t *plane = cleared_plane(frame);
    if (!plane)
        frame_clear(frame);
    if (render_size.width > 0 && render_size.height > 0)
        draw_field(frame, plane, render_size.width, render_size.height, source_now_ms());
    draw_single(st, frame, plane, channel);
}
