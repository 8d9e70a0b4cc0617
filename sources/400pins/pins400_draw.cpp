// The drawing of one entry of the 400pins list: a pin as a piece of surface (fan fills and
// lines toward its neighbours, or scene 4's curve through a chain of them), a triangle as a
// needle (buried part, shaft and head), a particle as a soft disc with a ring placed to the
// sub-pixel. Everything goes through source_draw into the frame, clipped there.
#include "sources/400pins/pins400.h"

#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

constexpr uint8_t white[3] = {255, 255, 255};
constexpr uint8_t shaft_grey[3] = {128, 128, 128};

struct vec3 {
    float x, y, z;
};

vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 operator*(float k, vec3 a) { return {k * a.x, k * a.y, k * a.z}; }

// A view point projected with the render's focal length (the depth is kept, or 0.00001 at
// or behind 0.0001).
vec3 projected(const pins400_frame &f, vec3 v)
{
    project_point(&v.x, &v.y, &v.z, f.inst->focal);
    return v;
}

vec3 view_of(const pins400_pin_live &p) { return {p.view_x, p.view_y, p.view_z}; }

// A whole screen coordinate kept as a float, back to an integer (held to the 32-bit range).
int32_t whole(float v) { return source_trunc(v); }

void grey(uint8_t (&rgb)[3], int32_t level)
{
    rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(pins400_byte(level));
}

// The fan triangle (p, a, b) shrunk toward its centre by factor, filled in grey g.
void fill_shrunk(const pins400_frame &f, const pins400_pin_live *const (&c)[3], double factor, int32_t g)
{
    int64_t sx = 0, sy = 0;
    int32_t x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = whole(c[k]->screen_x);
        y[k] = whole(c[k]->screen_y);
        sx += x[k];
        sy += y[k];
    }
    const int64_t mx = sx / 3, my = sy / 3;
    obj3d_vertex corner[3]{};
    obj3d_face face{};
    for (int k = 0; k < 3; ++k) {
        corner[k].screen_x = source_trunc(static_cast<double>(x[k] - mx) * factor + static_cast<double>(mx));
        corner[k].screen_y = source_trunc(static_cast<double>(y[k] - my) * factor + static_cast<double>(my));
        face.corner[k] = &corner[k];
    }
    uint8_t rgb[3];
    grey(rgb, g);
    source_draw.tri_fill(f.frame, static_cast<int>(f.row), &face, rgb);
}

// The fan of pin p: filled triangles toward its first and second, second and third
// neighbours, alternating with fill_toggle in fill mode 2.
void draw_fan(pins400_frame &f, const pins400_pin_live &p, const pins400_pin &layout)
{
    const pins400_state &inst = *f.inst;
    const int L = inst.scene;
    if (!(p.view_z > 0.0f))
        return;
    for (int k = 0; k < 2; ++k) { // the third neighbour only closes the second triangle
        const pins400_pin_live &n = inst.pins[layout.near_index[k][L]];
        if (!(n.view_z > 0.0f))
            continue;
        int32_t g = f.flash;
        if (inst.fill_level != 0)
            g = source_trunc(std::min(255.0f, (p.view_z + n.view_z) / 768.0f) / 256.0f *
                             static_cast<float>(inst.fill_level));
        if (inst.fill_mode == 0)
            continue;
        const pins400_pin_live &m = inst.pins[layout.near_index[k + 1][L]];
        if (m.view_z > 0.0f && f.fill_toggle != 0) {
            const pins400_pin_live *const corners[3] = {&p, &n, &m};
            fill_shrunk(f, corners, L == 0 ? 0.9 : 0.97, g);
        }
        if (inst.fill_mode == 2)
            f.fill_toggle = f.fill_toggle ? 0 : 1;
    }
}

// The edges of the frame that a point deeper than depth projects beyond by 2 pixels or more
// (1 left, 2 right, 4 above, 8 below); none for a point at depth or nearer. Points beyond one
// and the same edge keep every point of their hull beyond it (a perspective view keeps the
// hull of points in front of the camera inside the hull of their projections), and a line
// between two such points changes no pixel.
unsigned edges_beyond(const pins400_frame &f, vec3 v, float depth)
{
    if (!(v.z > depth))
        return 0;
    const vec3 p = projected(f, v);
    const auto w = static_cast<float>(render_size.width), h = static_cast<float>(render_size.height);
    constexpr float margin = 2.0f;
    return (p.x <= -margin ? 1u : 0u) | (p.x >= w + margin ? 2u : 0u) | (p.y <= -margin ? 4u : 0u) |
           (p.y >= h + margin ? 8u : 0u);
}

// Joined pieces of a line or curve, each in its own grey, handed over as one strip (each
// piece as line_aa draws it with its first pixel skipped) when a piece is left out, the
// strip is full or the walk ends.
class grey_strip {
public:
    grey_strip(const pins400_frame &f, uint8_t alpha) : f(f), alpha(alpha) {}

    void piece(line_point from, line_point to, uint8_t grey_level)
    {
        if (count == std::ssize(points))
            flush();
        if (count == 0)
            points[count++] = from;
        greys[count - 1] = grey_level;
        points[count++] = to;
    }
    void flush()
    {
        if (count >= 2)
            source_draw.line_aa_strip_greys(f.frame, std::span<const line_point>(points, static_cast<size_t>(count)),
                                            std::span<const uint8_t>(greys, static_cast<size_t>(count - 1)), alpha);
        count = 0;
    }

private:
    const pins400_frame &f;
    uint8_t alpha;
    line_point points[272];
    uint8_t greys[271];
    int count = 0;
};

line_point pixel_of(vec3 q)
{
    return {whole(q.x), whole(q.y)};
}

// whole() without branches, so that a loop over many samples runs several at a time: not a
// number gives 0, values past the 32-bit range its ends.
inline int32_t whole_side_by_side(float v)
{
    const float number = v == v ? v : 0.0f;
    const float held = std::min(std::max(number, -2147483648.0f), 2147483520.0f); // the float below 2^31
    const auto truncated = static_cast<int32_t>(held);
    return number >= 2147483648.0f ? std::numeric_limits<int32_t>::max() : truncated;
}

// pins400_byte(source_trunc(v)) without branches: 0 for values below 1 and not numbers, 255
// from 255 on, else truncated.
inline int32_t grey_side_by_side(float v)
{
    const float low = v > 0.0f ? v : 0.0f;
    return static_cast<int32_t>(low < 255.0f ? low : 255.0f);
}

// The sides of the frame (w x h) that pixel (x, y) lies beyond, as the clipper's region code:
// 8 left, 4 right, 1 above, 2 below. A segment whose ends share a side is left out whole.
inline unsigned frame_sides(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return (x < 0 ? 8u : 0u) | (x >= w ? 4u : 0u) | (y < 0 ? 1u : 0u) | (y >= h ? 2u : 0u);
}

// Projected samples walked in order into a grey strip: a piece joins a sample to the one
// before it when both lie deeper than near and the two do not lie beyond one side of the
// frame (a piece the clipper would throw away whole is not handed over).
class sample_walk {
public:
    static constexpr int most = 24; // samples walked at a time

    sample_walk(const pins400_frame &f, uint8_t alpha, float near)
        : strip(f, alpha), near(near), w(render_size.width), h(render_size.height)
    {
    }

    // Walks samples 0 .. m-1 (at most `most`); the piece ending at sample k takes the grey
    // grey_of(depth of the sample before, depth of sample k). The pixels, the sides and the
    // greys are worked out for all samples side by side first.
    template <class grey_fn>
    void walk(const float *x, const float *y, const float *z, int m, grey_fn grey_of)
    {
        float before[most];
        before[0] = zp;
        for (int k = 1; k < m; ++k)
            before[k] = z[k - 1];
        int32_t px[most], py[most];
        uint8_t level[most];
        unsigned outside[most];
        for (int k = 0; k < m; ++k) {
            px[k] = whole_side_by_side(x[k]);
            py[k] = whole_side_by_side(y[k]);
            outside[k] = frame_sides(px[k], py[k], w, h);
            level[k] = static_cast<uint8_t>(grey_side_by_side(grey_of(before[k], z[k])));
        }
        for (int k = 0; k < m; ++k) {
            const line_point here{px[k], py[k]};
            if (z[k] > near && before[k] > near && (outside_before & outside[k]) == 0)
                strip.piece(prev, here, level[k]);
            else
                strip.flush();
            prev = here;
            outside_before = outside[k];
        }
        zp = z[m - 1];
    }
    // The walk goes on from the projected point q without a piece to it.
    void jump_to(vec3 q)
    {
        strip.flush();
        zp = q.z;
        prev = pixel_of(q);
        outside_before = frame_sides(prev.x, prev.y, w, h);
    }
    void end() { strip.flush(); }

private:
    grey_strip strip;
    float near;
    int32_t w, h;
    float zp = -1.0f;                // depth of the last sample (none yet: -1)
    line_point prev{};               // its pixel
    unsigned outside_before = 0;     // frame_sides of prev
};

// The ten steps of a neighbour line, 0 and on by 0.1 while at most 1 (each sum in double
// precision, kept in single): 0, 0.1, ..., 0.9.
struct line_steps {
    float t[11];
    int count = 0;
    line_steps()
    {
        for (float v = 0.0f; v <= 1.0f && count < 11; v = static_cast<float>(static_cast<double>(v) + 0.1))
            t[count++] = v;
    }
};

// Scenes 0 and 1: each neighbour line in ten pieces, grey by depth, the pieces whose ends both
// lie deeper than 50; the line stops at nine tenths of the way.
void draw_depth_lines(const pins400_frame &f, const pins400_pin_live &p, const pins400_pin &layout)
{
    static const line_steps steps;
    const pins400_state &inst = *f.inst;
    const vec3 a = view_of(p);
    for (int k = 0; k < 3; ++k) {
        const vec3 b = view_of(inst.pins[layout.near_index[k][inst.scene]]);
        if ((edges_beyond(f, a, 50.0f) & edges_beyond(f, b, 50.0f)) != 0)
            continue; // the whole line lies beyond one edge
        float x[11], y[11], z[11];
        for (int n = 0; n < steps.count; ++n) {
            const vec3 q = projected(f, a + steps.t[n] * (b - a));
            x[n] = q.x;
            y[n] = q.y;
            z[n] = q.z;
        }
        sample_walk line(f, 255, 50.0f);
        line.walk(x, y, z, steps.count, [&](float zp, float zq) {
            return 255.0f - 240.0f * ((zp + zq) / 2.0f) / inst.depth_max;
        });
        line.end();
    }
}

// The needle of a triangle in view space: C the centre, n the normal, Q the buried end, P1
// and P2 the surface ends and R1 and R2 the outer ends of the wedge, H the head's centre.
struct needle {
    vec3 C, n, Q, P1, P2, R1, R2, H;
};

needle needle_of(const pins400_frame &f, int t)
{
    const pins400_triangle_live &tri = f.inst->triangles[t];
    const float s = f.t->triangles[t].size, r = f.t->triangles[t].size_rest;
    needle w{};
    w.C = {tri.view_x, tri.view_y, tri.view_z};
    w.n = {tri.view_normal[0], tri.view_normal[1], tri.view_normal[2]};
    w.Q = w.C - s * w.n;
    vec3 a1{}, a2{};
    rotate_3d(&a1.x, &a1.y, &a1.z, w.n.x, w.n.y, w.n.z, 0.0f, 0.0f, -0.01f);
    rotate_3d(&a2.x, &a2.y, &a2.z, w.n.x, w.n.y, w.n.z, 0.0f, 0.0f, 0.01f);
    w.P1 = w.Q + s * a1;
    w.P2 = w.Q + s * a2;
    w.R1 = w.Q + (s + r) * a1;
    w.R2 = w.Q + (s + r) * a2;
    w.H = w.C + (r + tri.head_radius / 4.0f) * w.n;
    return w;
}

void fill_corners(const pins400_frame &f, vec3 a, vec3 b, vec3 c)
{
    obj3d_vertex corner[3]{};
    obj3d_face face{};
    const vec3 p[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        corner[k].screen_x = whole(p[k].x);
        corner[k].screen_y = whole(p[k].y);
        face.corner[k] = &corner[k];
    }
    source_draw.tri_fill(f.frame, static_cast<int>(f.row), &face, shaft_grey);
}

} // namespace

void pins400_chain(const pins400_layouts &t, int p, int (&chain)[pins400_chain_length])
{
    chain[0] = p;
    const int r = p % 6;
    for (int i = 1; i < pins400_chain_length; ++i) {
        const pins400_pin &from = t.pins[chain[i - 1]];
        int candidate = from.near_index[r][4];
        // Never straight back; the six neighbours differ, so one more slot is enough, and six
        // tries end the search whatever the table holds.
        for (int k = 1; i >= 2 && candidate == chain[i - 2] && k < 6; ++k)
            candidate = from.near_index[(r + k) % 6][4];
        chain[i] = candidate;
    }
}

void pins400_build_chains(pins400_layouts &t)
{
    for (int p = 0; p < pins400_pin_count; ++p)
        pins400_chain(t, p, t.chains[p]);
}

namespace {

// The samples of scene 4's curve for one step: t runs from 0 by the step (summed in single
// precision) while below 13, the most pieces a curve has. Sample n lies in piece trunc(t) at
// u = t - floor(t), where bezier_quad weighs the piece's control points by w0, w1 and w2 (in
// double precision); the samples of piece s are first[s] .. first[s + 1] - 1.
struct curve_samples {
    static constexpr int most = 264;
    double w0[most], w1[most], w2[most];
    int first[14] = {};
    int count = 0;
    explicit curve_samples(float dt)
    {
        for (float t = 0.0f; t < 13.0f && count < most; t += dt) {
            const float u = t - std::floor(t);
            const double s = 1.0 - static_cast<double>(u), v = u;
            w0[count] = s * s;
            w1[count] = 2.0 * s * v;
            w2[count] = v * v;
            ++count;
            first[static_cast<int>(t) + 1] = count;
        }
        for (int s = 1; s < 14; ++s)
            first[s] = std::max(first[s], first[s - 1]);
    }
};

const curve_samples &samples_of(float dt)
{
    static const curve_samples fine(0.05f), middle(0.1f), coarse(0.2f);
    return dt == 0.05f ? fine : (dt == 0.1f ? middle : coarse);
}

} // namespace

void pins400_draw_polyline(pins400_frame &f, const int *chain, int count)
{
    const pins400_state &inst = *f.inst;
    count = std::clamp(count, 2, pins400_chain_length);
    // The curve's control points: the first pin, then each inner pin followed by the
    // midpoint between it and the next.
    vec3 P[29];
    const int points = 2 * count - 3;
    P[0] = view_of(inst.pins[chain[0]]);
    for (int i = 1; i <= count - 2; ++i) {
        const vec3 v = view_of(inst.pins[chain[i]]), w = view_of(inst.pins[chain[i + 1]]);
        P[2 * i - 1] = v;
        P[2 * i] = 0.5f * (v + w);
    }
    float sum = 0.0f;
    for (int i = 0; i < points; ++i)
        sum += P[i].z;
    const float mean = sum / static_cast<float>(points + 1);
    const float dt = mean < 1000.0f ? 0.05f : (mean < 5000.0f ? 0.1f : 0.2f);

    const int pieces = count - 3;
    if (pieces <= 0)
        return;
    unsigned beyond[29];
    unsigned beyond_all = ~0u;
    for (int i = 0; i < points; ++i) {
        beyond[i] = edges_beyond(f, P[i], 100.0f);
        beyond_all &= beyond[i];
    }
    if (beyond_all != 0)
        return; // the whole curve lies beyond one edge

    const curve_samples &samples = samples_of(dt);
    sample_walk curve(f, 64, 100.0f);
    auto grey_of = [&](float zp, float zq) { return 255.0f - 120.0f * (zp + zq) / inst.depth_max; };
    auto sample = [&](int n, const vec3 &a, const vec3 &b, const vec3 &c) {
        return projected(f, {static_cast<float>(samples.w0[n] * a.x + samples.w1[n] * b.x + samples.w2[n] * c.x),
                             static_cast<float>(samples.w0[n] * a.y + samples.w1[n] * b.y + samples.w2[n] * c.y),
                             static_cast<float>(samples.w0[n] * a.z + samples.w1[n] * b.z + samples.w2[n] * c.z)});
    };
    for (int s = 0; s < pieces; ++s) {
        const vec3 &a = P[2 * s], &b = P[2 * s + 1], &c = P[2 * s + 2];
        const int first = samples.first[s], last = samples.first[s + 1] - 1;
        if (first > last)
            continue;
        if ((beyond[2 * s] & beyond[2 * s + 1] & beyond[2 * s + 2]) != 0) {
            // The piece lies beyond one edge: only the step onto it can reach the frame; its
            // last sample is where the next piece's first step starts.
            const vec3 q = sample(first, a, b, c);
            curve.walk(&q.x, &q.y, &q.z, 1, grey_of);
            if (last > first)
                curve.jump_to(sample(last, a, b, c));
            continue;
        }
        // The piece's samples side by side (the loops have no order between samples, so the
        // compiler takes several at a time), then walked in order. A piece holds at most 21
        // samples (steps of 0.05 summed in single precision).
        float x[sample_walk::most], y[sample_walk::most], z[sample_walk::most];
        const int m = std::min(last - first + 1, sample_walk::most);
        for (int k = 0; k < m; ++k) {
            const double w0 = samples.w0[first + k], w1 = samples.w1[first + k], w2 = samples.w2[first + k];
            x[k] = static_cast<float>(w0 * a.x + w1 * b.x + w2 * c.x);
            y[k] = static_cast<float>(w0 * a.y + w1 * b.y + w2 * c.y);
            z[k] = static_cast<float>(w0 * a.z + w1 * b.z + w2 * c.z);
        }
        for (int k = 0; k < m; ++k)
            project_point(&x[k], &y[k], &z[k], inst.focal);
        curve.walk(x, y, z, m, grey_of);
    }
    curve.end();
}

void pins400_draw_pin(pins400_frame &f, int i)
{
    const pins400_state &inst = *f.inst;
    const pins400_pin_live &p = inst.pins[i];
    const pins400_pin &layout = f.t->pins[i];
    if (inst.scene == 4) {
        pins400_draw_polyline(f, f.t->chains[i], pins400_chain_length);
        return;
    }
    draw_fan(f, p, layout);
    if (inst.scene >= 2) {
        if (!(p.view_z > 0.0f))
            return;
        for (int k = 0; k < 3; ++k) {
            const pins400_pin_live &n = inst.pins[layout.near_index[k][inst.scene]];
            if (n.view_z > 0.0f)
                source_draw.line_aa(f.frame, whole(p.screen_x), whole(p.screen_y), whole(n.screen_x),
                                    whole(n.screen_y), white, 255, 0);
        }
    } else {
        draw_depth_lines(f, p, layout);
    }
}

void pins400_draw_buried(pins400_frame &f, int t)
{
    const needle w = needle_of(f, t);
    if (!(w.C.z > 0.0f) || !(w.Q.z > 0.0f && w.P1.z > 0.0f && w.P2.z > 0.0f))
        return;
    const vec3 q = projected(f, w.Q), p1 = projected(f, w.P1), p2 = projected(f, w.P2);
    source_draw.line_solid_dotted(f.frame, whole(q.x), whole(q.y), whole(p1.x), whole(p1.y), 2, shaft_grey);
    source_draw.line_solid_dotted(f.frame, whole(q.x), whole(q.y), whole(p2.x), whole(p2.y), 2, shaft_grey);
}

void pins400_draw_triangle(pins400_frame &f, int t)
{
    const pins400_state &inst = *f.inst;
    const needle w = needle_of(f, t);
    if (!(w.C.z > 0.0f) || !(w.P1.z > 400.0f && w.P2.z > 400.0f && w.R1.z > 400.0f && w.R2.z > 400.0f))
        return;
    // A head deeper than the deepest pin would get a negative alpha: held at 0.
    const int32_t h = pins400_byte(source_trunc(255.0f - 255.0f * w.H.z / inst.depth_max));
    vec3 head{};
    float radius = 0.0f;
    bool head_shown = false;
    if (w.H.z > 0.0f) {
        head = projected(f, w.H);
        radius = f.inst->triangles[t].head_radius * inst.focal / w.H.z;
        head_shown = radius < 500.0f;
    }
    auto draw_head = [&] {
        source_draw.disc(f.frame, whole(head.x), whole(head.y), source_trunc(radius), white, h);
        source_draw.disc_aa(f.frame, whole(head.x), whole(head.y), source_trunc(radius), white, h);
    };
    if (w.n.z >= 0.0f && head_shown)
        draw_head(); // pointing away: the shaft covers the head
    const vec3 p1 = projected(f, w.P1), p2 = projected(f, w.P2), r1 = projected(f, w.R1), r2 = projected(f, w.R2);
    fill_corners(f, p1, r1, r2);
    fill_corners(f, r2, p2, p1);
    source_draw.line_aa(f.frame, whole(p1.x), whole(p1.y), whole(r1.x), whole(r1.y), white, static_cast<uint8_t>(h), 0);
    source_draw.line_aa(f.frame, whole(p2.x), whole(p2.y), whole(r2.x), whole(r2.y), white, static_cast<uint8_t>(h), 0);
    if (w.n.z < 0.0f && head_shown)
        draw_head();
}

void pins400_draw_particle(pins400_frame &f, int j)
{
    const pins400_state &inst = *f.inst;
    pins400_particle_live &p = f.inst->particles[j];
    if ((p.state != 0 && p.state != 1) || !(p.view_z > 0.0f))
        return;
    float size = 1000.0f;
    if (p.state == 1) {
        const int64_t e = int64_t{f.now_ms} - p.burst_time;
        if (e < 500) {
            size = static_cast<float>(1000 - 2 * e);
        } else {
            p.state = 2;
            size = 0.0f;
        }
    }
    const float rho = size * inst.focal / p.view_z;
    if (!(rho > 0.0f && rho < 500.0f))
        return;
    // Beyond a depth of 51000 the level would go negative: held at 0.
    const int32_t a = pins400_byte(source_trunc(255.0f - p.view_z / 200.0f));
    const int32_t r = source_trunc(rho);
    source_draw.disc(f.frame, whole(p.screen_x), whole(p.screen_y), r, white, a >> 2);

    // The ring at its sub-pixel place: eight whole-pixel circles weighted by the position's
    // and the radius's fractions.
    const float fx0 = std::floor(p.screen_x), fy0 = std::floor(p.screen_y);
    const int32_t ix = source_trunc(fx0), iy = source_trunc(fy0);
    const float fx = p.screen_x - fx0, fy = p.screen_y - fy0;
    const float fr = rho - std::floor(rho);
    const float w[4] = {(1.0f - fx) * (1.0f - fy) * 255.0f, fx * (1.0f - fy) * 255.0f, fx * fy * 255.0f,
                        (1.0f - fx) * fy * 255.0f};
    const int32_t ix1 = source_trunc(fx0 + 1.0f), iy1 = source_trunc(fy0 + 1.0f);
    const int32_t at[4][2] = {{ix, iy}, {ix1, iy}, {ix1, iy1}, {ix, iy1}};
    uint8_t level[3];
    grey(level, a);
    for (int k = 0; k < 4; ++k)
        source_draw.circle(f.frame, at[k][0], at[k][1], r, level, pins400_byte(source_trunc(w[k] * (1.0f - fr))));
    const int32_t r1 = source_trunc(rho + 1.0f);
    for (int k = 0; k < 4; ++k)
        source_draw.circle(f.frame, at[k][0], at[k][1], r1, level, pins400_byte(source_trunc(w[k] * fr)));
}
