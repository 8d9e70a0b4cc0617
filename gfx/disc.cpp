// Antialiased rings and midpoint circles and discs.
#include "gfx/disc.h"

#include "gfx/disc_walk.h"

#include "gfx/line.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

struct frame_view {
    uint32_t *px;
    int32_t w, h;

    uint32_t *at(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return nullptr;
        return px + y * w + x;
    }
};

frame_view view_of(uint32_t *frame)
{
    return {frame, render_size.width, render_size.height};
}

// The colour's bytes pre-scaled by a weight, (k * a) >> 8 for each of B, G, R packed as a
// pixel's, and the weight 255 - a that the pixel keeps.
struct scaled_colour {
    uint32_t rgb, keep;
};

scaled_colour scale(const uint8_t *colour, uint32_t a)
{
    return {((colour[0] * a) >> 8) << 16 | ((colour[1] * a) >> 8) << 8 | ((colour[2] * a) >> 8), 255u - a};
}

// Each of B, G, R becomes its scaled colour byte + (byte * keep) >> 8; A stays. B and R are
// scaled together in one product (each below 2^16, so apart), G in another; no sum passes
// 254, so none carries into the next byte.
void blend(uint32_t *px, const scaled_colour &c)
{
    if (px == nullptr)
        return;
    const uint32_t v = *px;
    const uint32_t rb = (((v & 0x00FF00FFu) * c.keep) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((v & 0x0000FF00u) * c.keep) >> 8) & 0x0000FF00u;
    *px = (v & 0xFF000000u) | (c.rgb + rb + g);
}

uint32_t packed(const uint8_t *colour)
{
    return (uint32_t{colour[0]} << 16) | (uint32_t{colour[1]} << 8) | colour[2];
}

// Eight draws of the engine generator, one per octant: octant k is drawn when t[k] < p.
struct octant_mask {
    bool on[8];
};

octant_mask draw_octants(int32_t probability)
{
    octant_mask m{};
    for (bool &o : m.on)
        o = (sys_rand() % 256) < probability;
    return m;
}

constexpr octant_mask all_octants{{true, true, true, true, true, true, true, true}};

// The low eight bits of a truncated coverage product.
uint32_t coverage_byte(double v)
{
    return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFF;
}

// The ring's arithmetic: the radius in single precision and its square.
struct ring_radius {
    float rf;
    double r2;
    explicit ring_radius(int32_t r) : rf(static_cast<float>(r)), r2(static_cast<double>(rf * rf)) {}
};

// The exact distance along the octant's other axis at step, or a negative value where the
// step draws nothing.
double ring_distance(const ring_radius &rr, int64_t step)
{
    const float fi = static_cast<float>(step);
    const double i2 = static_cast<double>(fi * fi);
    if (rr.r2 - i2 < 0)
        return -1.0;
    return std::sqrt(rr.r2 - i2);
}

int64_t ring_last_step(const ring_radius &rr)
{
    return static_cast<int64_t>(static_cast<double>(rr.rf) * 0.7071067810822859) + 1;
}

// The ring's steps first .. last; at(x, y) gives a pixel, or nullptr where none is drawn.
template <typename At>
void aa_ring_steps(const At &at, int32_t cx, int32_t cy, const ring_radius &rr, const uint8_t *colour,
                   int32_t alpha, const octant_mask &oct, int64_t first, int64_t last)
{
    const double a = static_cast<double>(alpha);
    for (int64_t step = first; step <= last; ++step) {
        const double x = ring_distance(rr, step);
        if (x < 0)
            continue;
        const int64_t v64 = static_cast<int64_t>(x);
        const double f = x - static_cast<double>(v64);
        const scaled_colour c0 = scale(colour, coverage_byte(a * (1.0 - f)));
        const scaled_colour c1 = scale(colour, coverage_byte(a * f));
        const int64_t v = v64, i = step;
        // Octant k is the pair: the pixel at distance v with c0, the next one outward with c1.
        const struct {
            int64_t x0, y0, x1, y1;
        } pairs[8] = {
            {cx + v, cy + i, cx + v + 1, cy + i}, {cx - v, cy + i, cx - v - 1, cy + i},
            {cx - v, cy - i, cx - v - 1, cy - i}, {cx + v, cy - i, cx + v + 1, cy - i},
            {cx + i, cy + v, cx + i, cy + v + 1}, {cx - i, cy + v, cx - i, cy + v + 1},
            {cx - i, cy - v, cx - i, cy - v - 1}, {cx + i, cy - v, cx + i, cy - v - 1},
        };
        for (int k = 0; k < 8; ++k) {
            if (!oct.on[k])
                continue;
            blend(at(pairs[k].x0, pairs[k].y0), c0);
            blend(at(pairs[k].x1, pairs[k].y1), c1);
        }
    }
}

void aa_ring(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha,
             const octant_mask &oct, int64_t first, int64_t last)
{
    const frame_view fv = view_of(frame);
    const ring_radius rr(r);
    first = std::max<int64_t>(first, 0);
    last = std::min(last, ring_last_step(rr));
    if (first > last)
        return;
    // Every pixel lies within the first step's reach, and one further out, of the centre: a
    // ring that far inside the frame on every side blends without testing each pixel.
    const double reach = ring_distance(rr, 0);
    const int64_t far = static_cast<int64_t>(reach) + 1;
    if (reach >= 0 && cx - far >= 0 && cx + far < fv.w && cy - far >= 0 && cy + far < fv.h) {
        const auto at = [&fv](int64_t x, int64_t y) { return fv.px + y * fv.w + x; };
        aa_ring_steps(at, cx, cy, rr, colour, alpha, oct, first, last);
    } else {
        const auto at = [&fv](int64_t x, int64_t y) { return fv.at(x, y); };
        aa_ring_steps(at, cx, cy, rr, colour, alpha, oct, first, last);
    }
}

// The midpoint circle walk: visit(x, y) for x = 0 while x <= y, y starting at r.
template <typename Visit>
void midpoint_walk(int32_t r, Visit visit)
{
    if (r < 0)
        return;
    int64_t x = 0, y = r, d = 1 - int64_t{r}, p = 3, q = 2 - 2 * int64_t{r};
    while (x <= y) {
        visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
        if (d >= 0) {
            d += q;
            q += 2;
            --y;
        }
        d += p;
        p += 2;
        ++x;
    }
}

// Whether a midpoint circle of radius r about (cx, cy) may put a point into the frame. The
// walk's point (x, y) is the largest y with x^2 + (y - 1/2)^2 <= r^2, so every point of the
// circle lies within r of the centre on each axis and, for r of 2 or more, more than r - 1
// from it: a circle whose bounds miss the frame, or which holds the whole frame within
// r - 1 (kept short by a margin of one), puts nothing there.
bool ring_meets_frame(const frame_view &fv, int32_t cx, int32_t cy, int32_t r)
{
    const int64_t x = cx, y = cy, rr = r;
    if (x + rr < 0 || x - rr >= fv.w || y + rr < 0 || y - rr >= fv.h)
        return false;
    const int64_t far_x = std::max(std::llabs(x), std::llabs(x - (fv.w - 1)));
    const int64_t far_y = std::max(std::llabs(y), std::llabs(y - (fv.h - 1)));
    if (rr <= std::max(far_x, far_y) + 2)
        return true;
    return std::hypot(static_cast<double>(far_x), static_cast<double>(far_y)) + 2.0 >= static_cast<double>(r);
}

// Whether every point of the circle lies in the frame, so that none needs its own test.
bool ring_inside_frame(const frame_view &fv, int32_t cx, int32_t cy, int32_t r)
{
    const int64_t x = cx, y = cy, rr = r;
    return rr >= 0 && x - rr >= 0 && x + rr < fv.w && y - rr >= 0 && y + rr < fv.h;
}

// The eight points of one midpoint visit, in drawing order.
template <typename Put>
void eight_points(int64_t cx, int64_t cy, int64_t x, int64_t y, Put put)
{
    put(0, cx + x, cy + y);
    put(1, cx - x, cy + y);
    put(2, cx - x, cy - y);
    put(3, cx + x, cy - y);
    put(4, cx + y, cy + x);
    put(5, cx - y, cy + x);
    put(6, cx - y, cy - x);
    put(7, cx + y, cy - x);
}

void solid_outline(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour,
                   const octant_mask &oct)
{
    const frame_view fv = view_of(frame);
    if (!ring_meets_frame(fv, cx, cy, r))
        return;
    const uint32_t c = packed(colour);
    midpoint_walk(r, [&](int32_t x, int32_t y) {
        eight_points(cx, cy, x, y, [&](int k, int64_t px, int64_t py) {
            if (!oct.on[k])
                return;
            if (uint32_t *p = fv.at(px, py))
                *p = c;
        });
    });
}

} // namespace

void draw_disc_aa(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha)
{
    aa_ring(frame, cx, cy, r, colour, alpha, all_octants, 0, INT64_MAX);
}

void draw_disc_aa_steps(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha,
                        int64_t first, int64_t last)
{
    aa_ring(frame, cx, cy, r, colour, alpha, all_octants, first, last);
}

int64_t disc_aa_last_step(int32_t r)
{
    return ring_last_step(ring_radius(r));
}

int64_t disc_aa_reach(int32_t r, int64_t step)
{
    const double x = ring_distance(ring_radius(r), step);
    return x < 0 ? -1 : static_cast<int64_t>(x);
}

void draw_circle_aa_gaps(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, int32_t probability,
                         const uint8_t *colour, int32_t alpha)
{
    const octant_mask oct = draw_octants(probability);
    aa_ring(frame, cx, cy, r, colour, alpha, oct, 0, INT64_MAX);
}

void draw_circle(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha)
{
    const frame_view fv = view_of(frame);
    if (!ring_meets_frame(fv, cx, cy, r))
        return;
    const scaled_colour c = scale(colour, static_cast<uint32_t>(alpha) & 0xFF);
    if (ring_inside_frame(fv, cx, cy, r)) {
        uint32_t *centre = fv.px + int64_t{cy} * fv.w + cx;
        midpoint_walk(r, [&](int32_t x, int32_t y) {
            eight_points(0, 0, x, y, [&](int, int64_t px, int64_t py) { blend(centre + py * fv.w + px, c); });
        });
        return;
    }
    midpoint_walk(r, [&](int32_t x, int32_t y) {
        eight_points(cx, cy, x, y, [&](int, int64_t px, int64_t py) { blend(fv.at(px, py), c); });
    });
}

void draw_circle_solid(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour)
{
    solid_outline(frame, cx, cy, r, colour, all_octants);
}

void draw_circle_solid_gaps(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, int32_t probability,
                            const uint8_t *colour)
{
    const octant_mask oct = draw_octants(probability);
    solid_outline(frame, cx, cy, r, colour, oct);
}

void draw_disc(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha)
{
    const auto a = static_cast<uint8_t>(alpha & 0xFF);
    midpoint_walk(r, [&](int32_t x, int32_t y) {
        line_aa(frame, cx - x, cy + y, cx + x, cy + y, colour, a, 0);
        line_aa(frame, cx - x, cy - y, cx + x, cy - y, colour, a, 0);
        line_aa(frame, cx - y, cy + x, cx + y, cy + x, colour, a, 0);
        line_aa(frame, cx - y, cy - x, cx + y, cy - x, colour, a, 0);
    });
}

void draw_disc_blend_image(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint32_t *source,
                           int32_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t hw = (alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) >> 1;
    const uint8_t *from_source = coltab[hw];
    const uint8_t *from_frame = coltab[127 - hw];
    // A span covers columns x0 .. x0 + width - 1 of one row.
    auto span = [&](int64_t x0, int64_t width, int64_t row) {
        if (x0 < 0) {
            width += x0;
            if (width < 0)
                width = 0;
            else
                x0 = 0;
        }
        if (x0 > w)
            width = 0;
        else if (x0 + width >= w)
            width = w - x0;
        if (row < 0 || row >= h || width <= 0)
            return;
        uint32_t *d = frame + row * w + x0;
        const uint32_t *s = source + row * w + x0;
        for (int64_t i = 0; i < width; ++i) {
            uint32_t dv = d[i], sv = s[i];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t b = (from_source[(sv >> shift) & 0xFF] + from_frame[(dv >> shift) & 0xFF]) & 0xFF;
                out |= b << shift;
            }
            d[i] = out;
        }
    };
    midpoint_walk(r, [&](int32_t x, int32_t y) {
        span(int64_t{cx} - x, 2 * int64_t{x}, int64_t{cy} + y);
        span(int64_t{cx} - x, 2 * int64_t{x}, int64_t{cy} - y);
        span(int64_t{cx} - y, 2 * int64_t{y}, int64_t{cy} + x);
        span(int64_t{cx} - y, 2 * int64_t{y}, int64_t{cy} - x);
    });
}
