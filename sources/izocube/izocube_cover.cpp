// Which boxes of the field later boxes hide: a mask of the pixels that the boxes kept so far
// surely fill, built from the last box to the first.
#include "sources/izocube/izocube.h"

#include "gfx/line.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// The outline of a box: the parallelogram of its three axes (the right axis R, the left
// axis L and the height H from the top of the front edge T), every point T + a R + b L + c H
// with a, b and c in 0..1, which holds all three faces whatever the signs of the sizes. Seen
// from its top point it is bounded by two chains of the axes taken in the order of their
// directions, each point pushed outwards by grow pixels along both axes.
struct outline_chains {
    point2f right[5]; // top to bottom: each row's rightmost point lies on these edges
    point2f left[5];  // top to bottom: each row's leftmost point
};

bool finite(const iso_box &b)
{
    for (const auto &face : b.face)
        for (const point2f p : face)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
    return true;
}

// The right axis runs right and up, the left axis left and up, the height down: all three
// sizes 0 or more.
bool upright(const iso_box &b)
{
    const point2f(&rf)[4] = b.face[iso_face_right];
    const point2f(&lf)[4] = b.face[iso_face_left];
    return rf[1].x >= rf[0].x && rf[1].y <= rf[0].y && lf[1].x <= lf[0].x && lf[1].y <= lf[0].y &&
           rf[2].y >= rf[1].y;
}

outline_chains outline(const iso_box &b, float grow)
{
    const point2f(&rf)[4] = b.face[iso_face_right];
    const point2f(&lf)[4] = b.face[iso_face_left];
    point2f top = rf[0];
    point2f axes[3] = {{rf[1].x - rf[0].x, rf[1].y - rf[0].y},
                       {lf[1].x - lf[0].x, lf[1].y - lf[0].y},
                       {rf[2].x - rf[1].x, rf[2].y - rf[1].y}};
    // Each axis turned to point down (or right when level), the top moved to match.
    for (point2f &g : axes)
        if (g.y < 0.0f || (g.y == 0.0f && g.x < 0.0f)) {
            top = {top.x + g.x, top.y + g.y};
            g = {-g.x, -g.y};
        }
    // In the order of their directions, from right through down to left: x / (|x| + y) falls
    // from 1 to -1 as the direction turns (0 for an axis of no length, which adds nothing).
    auto turn = [](point2f g) {
        const float n = std::fabs(g.x) + g.y;
        return n > 0.0f ? g.x / n : 0.0f;
    };
    std::sort(std::begin(axes), std::end(axes), [&](point2f a, point2f b) { return turn(a) > turn(b); });
    const float d = grow;
    outline_chains o{};
    // Right chain: the axes pointing right, then those pointing down or left; the square of
    // the growth adds its right side between them.
    point2f p = top;
    int n = 0;
    o.right[n++] = {p.x + d, p.y - d};
    for (const point2f g : axes)
        if (g.x > 0.0f) {
            p = {p.x + g.x, p.y + g.y};
            o.right[n++] = {p.x + d, p.y - d};
        }
    o.right[n++] = {p.x + d, p.y + d};
    for (const point2f g : axes)
        if (!(g.x > 0.0f)) {
            p = {p.x + g.x, p.y + g.y};
            o.right[n++] = {p.x + d, p.y + d};
        }
    // Left chain, the other way round.
    p = top;
    n = 0;
    o.left[n++] = {p.x - d, p.y - d};
    for (int k = 2; k >= 0; --k)
        if (axes[k].x < 0.0f) {
            p = {p.x + axes[k].x, p.y + axes[k].y};
            o.left[n++] = {p.x - d, p.y - d};
        }
    o.left[n++] = {p.x - d, p.y + d};
    for (int k = 2; k >= 0; --k)
        if (!(axes[k].x < 0.0f)) {
            p = {p.x + axes[k].x, p.y + axes[k].y};
            o.left[n++] = {p.x - d, p.y + d};
        }
    return o;
}

// The x of a chain of points (y growing from one to the next) at rows y taken in increasing
// order, each within the chain; along a level edge the outermost end (side 1 right, -1 left).
class chain_walk {
public:
    chain_walk(const point2f (&p)[5], float side) : p(p), side(side) { start(); }
    float x_at(float y)
    {
        while (k < 3 && p[k + 1].y < y) {
            ++k;
            start();
        }
        return level ? x0 : x0 + (y - y0) * slope;
    }

private:
    void start()
    {
        const point2f a = p[k], b = p[k + 1];
        level = !(b.y > a.y);
        x0 = level ? (side > 0 ? std::max(a.x, b.x) : std::min(a.x, b.x)) : a.x;
        y0 = a.y;
        slope = level ? 0.0f : (b.x - a.x) / (b.y - a.y);
    }
    const point2f (&p)[5];
    float side;
    int k = 0;
    bool level = false;
    float x0 = 0.0f, y0 = 0.0f, slope = 0.0f;
};

// True when p lies in the outline or on its edge.
bool inside(const outline_chains &o, point2f p)
{
    const point2f ring[10] = {o.right[0], o.right[1], o.right[2], o.right[3], o.right[4],
                              o.left[4],  o.left[3],  o.left[2],  o.left[1],  o.left[0]};
    for (int k = 0; k < 10; ++k) {
        const point2f a = ring[k], b = ring[(k + 1) % 10];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0f)
            return false;
    }
    return true;
}

// floor(v) held to -2 .. limit: the float truncated after a shift that makes it positive,
// which is cheaper than std::floor.
int32_t floor_column(float v, int32_t limit)
{
    constexpr float shift = 8192.0f;
    const float held = std::clamp(v, -2.0f, static_cast<float>(limit));
    return static_cast<int32_t>(held + shift) - static_cast<int32_t>(shift);
}

} // namespace

izocube_cover::izocube_cover(int32_t width, int32_t height)
    : width(width), height(height), words((width + 63) / 64),
      bits(static_cast<size_t>(words) * static_cast<size_t>(std::max(height, 0)))
{
}

bool izocube_cover::row_covered(int32_t y, int32_t l, int32_t r) const
{
    const uint64_t *row = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(words);
    for (int32_t w = l >> 6; w <= r >> 6; ++w) {
        const int32_t from = w == l >> 6 ? l & 63 : 0, to = w == r >> 6 ? r & 63 : 63;
        const uint64_t want = (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from);
        if ((row[w] & want) != want)
            return false;
    }
    return true;
}

bool izocube_cover::filled(int32_t x, int32_t y) const
{
    return x >= 0 && x < width && y >= 0 && y < height && row_covered(y, x, x);
}

void izocube_cover::cover_row(int32_t y, int32_t l, int32_t r)
{
    uint64_t *row = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(words);
    for (int32_t w = l >> 6; w <= r >> 6; ++w) {
        const int32_t from = w == l >> 6 ? l & 63 : 0, to = w == r >> 6 ? r & 63 : 63;
        row[w] |= (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from);
    }
}

// The pixels within 4 of the segment between whole points (x0, y0) and (x1, y1), row by row:
// those that an antialiased line drawn between them can touch (its pairs keep within 2 of it,
// and the pull of an end off the last column or row moves it by 1).
bool izocube_cover::segment_covered(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    constexpr int32_t reach = 4;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t top = std::max(0, y0 - reach), bottom = std::min(height - 1, y1 + reach);
    auto x_at = [&](int32_t y) {
        return y1 == y0 ? static_cast<double>(x0)
                        : x0 + static_cast<double>(x1 - x0) * static_cast<double>(y - y0) / static_cast<double>(y1 - y0);
    };
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t ya = std::max(y0, y - reach), yb = std::min(y1, y + reach);
        const double xa = y1 == y0 ? std::min(x0, x1) : std::min(x_at(ya), x_at(yb));
        const double xb = y1 == y0 ? std::max(x0, x1) : std::max(x_at(ya), x_at(yb));
        const auto l = static_cast<int32_t>(std::clamp(std::floor(xa) - reach, 0.0, static_cast<double>(width)));
        const auto r = static_cast<int32_t>(std::clamp(std::ceil(xb) + reach, -1.0, static_cast<double>(width - 1)));
        if (l <= r && !row_covered(y, l, r))
            return false;
    }
    return true;
}

// A box, upright or not, touches no pixel farther than 3 from its outline along either axis: its fills keep
// within a pixel of their faces, and each antialiased rim walks the pixel pairs of its
// truncated ends, each pair within 2 pixels of the line between them. A rim that has to be
// cut to the frame is cut by the line clipper, whose cut ends are taken as they come: when
// one lies more than a pixel outside the outline, the pixels around the cut line are judged
// as well.
bool izocube_cover::hides(const iso_box &box) const
{
    if (width < 2 || height < 2 || !finite(box))
        return false;
    constexpr float reach = 4.0f; // 3, and a pixel for the rounding of the corners' sums
    const outline_chains h = outline(box, reach);
    outline_chains near{};
    bool near_made = false;
    for (const auto &face : box.face)
        for (int k = 0; k < 4; ++k) {
            int32_t x0 = source_trunc(face[k].x), y0 = source_trunc(face[k].y);
            int32_t x1 = source_trunc(face[(k + 1) % 4].x), y1 = source_trunc(face[(k + 1) % 4].y);
            const bool needs_cut = std::min({x0, x1, y0, y1}) < 0 || std::max(x0, x1) > width - 2 ||
                                   std::max(y0, y1) > height - 2;
            if (!needs_cut || line_clip(&x0, &y0, &x1, &y1) != 0)
                continue;
            if (!near_made) {
                near = outline(box, 1.0f);
                near_made = true;
            }
            const point2f a{static_cast<float>(x0), static_cast<float>(y0)};
            const point2f b{static_cast<float>(x1), static_cast<float>(y1)};
            if ((!inside(near, a) || !inside(near, b)) && !segment_covered(x0, y0, x1, y1))
                return false;
        }

    const int32_t top = std::max(0, floor_column(h.right[0].y, height));
    const int32_t bottom = std::min(height - 1, floor_column(h.right[4].y, height));
    chain_walk right(h.right, 1.0f), left(h.left, -1.0f);
    for (int32_t y = top; y <= bottom; ++y) {
        const auto fy = static_cast<float>(y);
        // floor on the left takes in a column more than ceil at most: still the box's reach.
        const int32_t l = std::max(0, floor_column(left.x_at(fy), width));
        const int32_t r = std::min(width - 1, floor_column(right.x_at(fy), width));
        if (l <= r && !row_covered(y, l, r))
            return false;
    }
    return true;
}

// The faces of an upright box tile its outline, a hexagon: neighbouring faces meet on the
// same edge and each fills its crossings' columns inclusively, so their rows join without a
// gap. A pixel more than 1.5 inside the hexagon on a row strictly between its top and bottom
// is filled. That holds for column 0 too: a face's span that ends on it is not drawn, but
// then the face next to it on the row starts on it, and one of them reaches column 1. The
// faces of other boxes overlap and leave parts of their outline open: they add nothing.
void izocube_cover::add(const iso_box &box)
{
    if (width < 2 || height < 2 || !finite(box) || !upright(box))
        return;
    const outline_chains h = outline(box, 0.0f);
    const int32_t top = std::max(0, floor_column(h.right[0].y, height) + 2);
    const int32_t bottom = std::min(height - 1, floor_column(h.right[4].y, height) - 1);
    chain_walk right(h.right, -1.0f), left(h.left, 1.0f);
    for (int32_t y = top; y <= bottom; ++y) {
        const auto fy = static_cast<float>(y);
        // floor + 1 on the left is ceil or a column more: still inside.
        const int32_t l = std::max(0, floor_column(left.x_at(fy) + 1.5f, width) + 1);
        const int32_t r = std::min(width - 1, floor_column(right.x_at(fy) - 1.5f, width));
        if (l <= r)
            cover_row(y, l, r);
    }
}
