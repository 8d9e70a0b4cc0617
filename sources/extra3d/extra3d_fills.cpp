// The extra3d face callbacks that fill: flat tint and black masks, and the gradients that
// the triangle subdivision imitates.
#include "sources/extra3d/extra3d.h"
#include "sources/extra3d/extra3d_reveal_leaves.h"

#include "r3d/settled_pixels.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using leaf_face = extra3d_leaf_face;

// The flat triangle at three screen positions filled through channel c.
void fill_triangle(uint32_t *frame, int c, leaf_face &leaf, const extra3d_corner &p0, const extra3d_corner &p1,
                   const extra3d_corner &p2, const uint8_t rgb[3])
{
    const extra3d_corner *p[3] = {&p0, &p1, &p2};
    for (int i = 0; i < 3; ++i) {
        leaf.corners[i].screen_x = source_trunc(p[i]->x);
        leaf.corners[i].screen_y = source_trunc(p[i]->y);
    }
    source_draw.tri_fill(frame, c, &leaf.face, rgb);
}

extra3d_corner screen_corner(const obj3d_vertex *v, int32_t value)
{
    return {static_cast<float>(v->screen_x), static_cast<float>(v->screen_y), value};
}

// The colour of a leaf: each byte scaled by the value of its first corner.
void leaf_colour(const uint8_t rgb[3], int32_t w, uint8_t lit[3])
{
    for (int i = 0; i < 3; ++i)
        lit[i] = static_cast<uint8_t>((rgb[i] * w) >> 8);
}

// The walk through the subdivision below the triangle p0, p1, p2 at depth: leaf(p0, p1, p2)
// for each leaf, in the subdivision's order or, with last_first, in reverse. At every other
// triangle node(p0, p1, p2) is asked first; when it returns true, it has dealt with the
// leaves below, and the walk does not go down there.
template <bool last_first, typename Node, typename Leaf>
void walk_leaves(const extra3d_corner &p0, const extra3d_corner &p1, const extra3d_corner &p2, int32_t depth,
                 int32_t max_depth, Node &node, Leaf &leaf)
{
    const int32_t d1 = depth + 1;
    if (d1 >= 8 || d1 >= max_depth) {
        leaf(p0, p1, p2);
        return;
    }
    if (node(p0, p1, p2, depth))
        return;
    auto halves = [&](const extra3d_corner &a0, const extra3d_corner &a1, const extra3d_corner &a2,
                      const extra3d_corner &b0, const extra3d_corner &b1, const extra3d_corner &b2) {
        if (last_first) {
            walk_leaves<last_first>(b0, b1, b2, d1, max_depth, node, leaf);
            walk_leaves<last_first>(a0, a1, a2, d1, max_depth, node, leaf);
        } else {
            walk_leaves<last_first>(a0, a1, a2, d1, max_depth, node, leaf);
            walk_leaves<last_first>(b0, b1, b2, d1, max_depth, node, leaf);
        }
    };
    switch (d1 % 3) {
    case 1: {
        const extra3d_corner m = extra3d_midpoint(p0, p2);
        halves(p0, p1, m, m, p1, p2);
        break;
    }
    case 2: {
        const extra3d_corner m = extra3d_midpoint(p1, p2);
        halves(p0, p1, m, p0, m, p2);
        break;
    }
    default: {
        const extra3d_corner m = extra3d_midpoint(p0, p1);
        halves(p0, m, p2, m, p1, p2);
        break;
    }
    }
}

// The pixel box of a triangle whose corners lie in the frame within tri_small_box pixels
// each way, as its truncated corners give it; false for any other triangle.
struct pixel_box {
    int32_t left, top, right, bottom;
};

bool small_box_of(const extra3d_corner &p0, const extra3d_corner &p1, const extra3d_corner &p2, pixel_box &box)
{
    const float left = std::min(p0.x, std::min(p1.x, p2.x)), right = std::max(p0.x, std::max(p1.x, p2.x));
    const float top = std::min(p0.y, std::min(p1.y, p2.y)), bottom = std::max(p0.y, std::max(p1.y, p2.y));
    // Comparisons with a NaN fail, so a corner that is not a number fails here too.
    if (!(left >= 0.0f && top >= 0.0f && right < static_cast<float>(render_size.width) &&
          bottom < static_cast<float>(render_size.height)))
        return false;
    box = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
           static_cast<int32_t>(bottom)};
    return box.right - box.left < tri_small_box && box.bottom - box.top < tri_small_box;
}

// Pixels of a small box: bit row * tri_small_box + column, from its top-left corner.
using box_bits = uint32_t;

// The leaves below the triangle p0, p1, p2 of the subdivision that lies in a small box of the
// frame, where the engine's filler sets the pixels tri_small_coverage gives. Taken last leaf
// first, each leaf takes the pixels that it covers and that neither taken nor a later leaf
// holds, writing its colour into colour at their bits: every pixel ends with the colour of
// the last leaf that covers it, as when the leaves are filled one after another. Returns
// taken with the leaves' pixels added.
box_bits small_box_leaves(const pixel_box &box, const extra3d_corner &p0, const extra3d_corner &p1,
                          const extra3d_corner &p2, const uint8_t rgb[3], int32_t depth, int32_t max_depth,
                          box_bits taken, uint32_t colour[tri_small_box * tri_small_box])
{
    uint32_t set = taken;
    // The corners lie in the box, so truncating them needs no guard.
    auto column = [&](const extra3d_corner &p) { return static_cast<int32_t>(p.x) - box.left; };
    auto row = [&](const extra3d_corner &p) { return static_cast<int32_t>(p.y) - box.top; };
    auto no_node = [](const extra3d_corner &, const extra3d_corner &, const extra3d_corner &, int32_t) {
        return false;
    };
    auto leaf = [&](const extra3d_corner &a, const extra3d_corner &b, const extra3d_corner &c) {
        const uint32_t covered = tri_small_coverage(column(a), row(a), column(b), row(b), column(c), row(c));
        uint32_t fresh = covered & ~set;
        if (fresh == 0)
            return;
        uint8_t lit[3];
        leaf_colour(rgb, a.v, lit);
        const uint32_t packed = uint32_t{lit[0]} << 16 | uint32_t{lit[1]} << 8 | lit[2];
        for (; fresh != 0; fresh &= fresh - 1)
            colour[std::countr_zero(fresh)] = packed;
        set |= covered;
    };
    walk_leaves<true>(p0, p1, p2, depth, max_depth, no_node, leaf);
    return set;
}

// The leaves below a triangle in a small box filled one after another, each pixel set once.
void fill_small_box(uint32_t *frame, const pixel_box &box, const extra3d_corner &p0, const extra3d_corner &p1,
                    const extra3d_corner &p2, const uint8_t rgb[3], int32_t depth, int32_t max_depth)
{
    uint32_t colour[tri_small_box * tri_small_box];
    box_bits set = small_box_leaves(box, p0, p1, p2, rgb, depth, max_depth, 0, colour);
    const int32_t w = render_size.width;
    for (; set != 0; set &= set - 1) {
        const int bit = std::countr_zero(set);
        frame[int64_t{box.top + bit / tri_small_box} * w + box.left + bit % tri_small_box] = colour[bit];
    }
}

// The subdivision's leaves filled flat through channel c, in order. Every leaf below a
// triangle lies within the box of that triangle's truncated corners (a midpoint lies between
// its ends, and truncation keeps the order), so where that box is small and the filler is the
// engine's own, the leaves below are filled together.
void subdivide(uint32_t *frame, int c, const extra3d_corner &p0, const extra3d_corner &p1, const extra3d_corner &p2,
               const uint8_t rgb[3], int32_t depth, int32_t max_depth)
{
    const bool boxes = source_draw.tri_fill == tri_fill && tri_small_boxes_drawn(c);
    auto node = [&](const extra3d_corner &a, const extra3d_corner &b, const extra3d_corner &cc, int32_t d) {
        pixel_box box{};
        if (!boxes || !small_box_of(a, b, cc, box))
            return false;
        fill_small_box(frame, box, a, b, cc, rgb, d, max_depth);
        return true;
    };
    leaf_face face;
    auto leaf = [&](const extra3d_corner &a, const extra3d_corner &b, const extra3d_corner &cc) {
        uint8_t lit[3];
        leaf_colour(rgb, a.v, lit);
        fill_triangle(frame, c, face, a, b, cc, lit);
    };
    walk_leaves<false>(p0, p1, p2, depth, max_depth, node, leaf);
}

// Fills drawn near to far through a record of settled pixels (r3d/settled_pixels.h): a pixel
// takes the colour of the first fill that reaches it and keeps it, as it would keep the
// colour of the last fill drawn far to near.
class settled_pixels {
public:
    void reset() { record.reset(); }
    r3d_settled_pixels &bits() { return record; }

    // True when the rectangle of the truncated corners lies in the frame with every pixel
    // settled. Every pixel that a fill of the triangle, or of triangles within it, sets lies
    // in that rectangle.
    bool hidden(const extra3d_corner &p0, const extra3d_corner &p1, const extra3d_corner &p2) const
    {
        const float left = std::min({p0.x, p1.x, p2.x}), right = std::max({p0.x, p1.x, p2.x});
        const float top = std::min({p0.y, p1.y, p2.y}), bottom = std::max({p0.y, p1.y, p2.y});
        // Comparisons with a NaN fail, so a corner that is not a number fails here too.
        if (!(left >= 0.0f && top >= 0.0f && right < static_cast<float>(record.width()) &&
              bottom < static_cast<float>(record.height())))
            return false;
        const auto l = static_cast<int32_t>(left), r = static_cast<int32_t>(right);
        for (auto y = static_cast<int32_t>(top); y <= static_cast<int32_t>(bottom); ++y)
            if (settled_find(record.row(y), l, r + 1, false) <= r)
                return false;
        return true;
    }

    // The pixels of row y, first..last, that are not settled take the colour and are settled.
    void fill(uint32_t *frame, int32_t y, int32_t first, int32_t last, uint32_t colour)
    {
        uint64_t *settled = record.row(y);
        uint32_t *pixels = frame + int64_t{y} * record.width();
        const int32_t end = last + 1;
        for (int32_t open = settled_find(settled, first, end, false); open < end;) {
            const int32_t closed = settled_find(settled, open, end, true);
            std::fill(pixels + open, pixels + closed, colour);
            settled_mark(settled, open, closed);
            open = settled_find(settled, closed, end, false);
        }
    }

    // The settled pixels of a small box in the frame.
    box_bits settled_in(const pixel_box &box) const
    {
        const int32_t columns = box.right - box.left + 1, word = box.left / 64, shift = box.left % 64;
        box_bits bits = 0;
        for (int32_t r = 0; r <= box.bottom - box.top; ++r) {
            const uint64_t *row = record.row(box.top + r);
            uint64_t v = row[word] >> shift;
            if (shift + columns > 64)
                v |= row[word + 1] << (64 - shift);
            bits |= static_cast<box_bits>(v & ((uint64_t{1} << columns) - 1)) << (r * tri_small_box);
        }
        return bits;
    }

    // The pixels of fresh in a small box take their colours and are settled.
    void fill(uint32_t *frame, const pixel_box &box, box_bits fresh, const uint32_t colour[])
    {
        for (; fresh != 0; fresh &= fresh - 1) {
            const int bit = std::countr_zero(fresh);
            const int32_t y = box.top + bit / tri_small_box, x = box.left + bit % tri_small_box;
            frame[int64_t{y} * record.width() + x] = colour[bit];
            settled_mark(record.row(y), x, x + 1);
        }
    }

private:
    r3d_settled_pixels record;
};

// One record per drawing channel; only the channel's render uses it.
settled_pixels settled_of_channel[extra3d_channels];

// The flat triangle of the face filled through channel c with the colour, as tri_fill
// fills it, where no fill nearer than it has set a pixel.
void fill_unsettled(uint32_t *frame, int c, settled_pixels &settled, const obj3d_face *face, const uint8_t rgb[3])
{
    struct target {
        uint32_t *frame;
        settled_pixels *settled;
        uint32_t colour;
    } t{frame, &settled, uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]};
    tri_fill_spans(
        c, face,
        [](void *user, int32_t y, int32_t first, int32_t last) {
            auto *f = static_cast<target *>(user);
            f->settled->fill(f->frame, y, first, last, f->colour);
        },
        &t);
}

// What extra3d_face_reveal_fill_cb draws of a face revealed to depth r: a flat fill in dim
// where n <= 1, else the halves (a, b, m) and (m, b, c) subdivided to n in grey.
struct reveal_fill {
    int32_t n;
    uint8_t dim[3], grey[3];
    extra3d_corner a, b, m, c;
};

// False when the face is not revealed yet.
bool reveal_fill_of(const obj3d_face *face, float r, reveal_fill &f)
{
    const obj3d_vertex *a = face->corner[0], *b = face->corner[1], *cc = face->corner[2];
    const float m = (a->cam_z + b->cam_z + cc->cam_z) / 3.0f - 31.0f;
    if (m > r)
        return false;
    const int32_t g = (255 * extra3d_facing(face->normal->cam_x)) >> 8;
    const float p = r - m;
    const float q = p < 1.0f ? p : 1.0f;
    f.n = source_trunc(8.0f * q);
    for (int i = 0; i < 3; ++i) {
        f.dim[i] = static_cast<uint8_t>(g >> 3);
        f.grey[i] = static_cast<uint8_t>(g);
    }
    f.a = screen_corner(a, 32);
    f.b = screen_corner(b, 128);
    f.c = screen_corner(cc, 255);
    f.m = {(f.a.x + f.c.x) * 0.5f, (f.a.y + f.c.y) * 0.5f, 143};
    return true;
}

} // namespace

extra3d_corner extra3d_midpoint(const extra3d_corner &a, const extra3d_corner &b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.v + b.v) / 2};
}

int32_t extra3d_facing(float n)
{
    const int32_t e = 255 ^ std::abs(source_trunc(255.0f * n));
    return (255 * e) >> 8;
}

void extra3d_tri_subdivide(uint32_t *frame, int c, extra3d_corner p0, extra3d_corner p1, extra3d_corner p2,
                           const uint8_t rgb[3], int32_t depth, int32_t max_depth)
{
    subdivide(frame, c, p0, p1, p2, rgb, depth, max_depth);
}

void extra3d_face_tint_cb(void *frame, int c, obj3d_face *face)
{
    if (face->normal->cam_x > 0.0f)
        return;
    const int32_t level = 255 * extra3d_facing(face->normal->cam_x);
    const uint8_t rgb[3] = {static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(level >> 7),
                            static_cast<uint8_t>(level >> 6)};
    source_draw.tri_fill(static_cast<uint32_t *>(frame), c, face, rgb);
}

void extra3d_face_black_cb(void *frame, int c, obj3d_face *face)
{
    const uint8_t black[3] = {0, 0, 0};
    source_draw.tri_fill(static_cast<uint32_t *>(frame), c, face, black);
}

void extra3d_face_reveal_fill_cb(void *frame, int c, obj3d_face *face)
{
    reveal_fill f{};
    if (!reveal_fill_of(face, extra3d_cb[c].reveal, f))
        return;
    auto *out = static_cast<uint32_t *>(frame);
    if (f.n <= 1) {
        source_draw.tri_fill(out, c, face, f.dim);
        return;
    }
    extra3d_tri_subdivide(out, c, f.a, f.b, f.m, f.grey, 1, f.n);
    extra3d_tri_subdivide(out, c, f.m, f.b, f.c, f.grey, 1, f.n);
}

void extra3d_reveal_fills(uint32_t *frame, int c, std::span<obj3d_face *const> faces)
{
    settled_pixels &settled = settled_of_channel[c];
    settled.reset();
    const float r = extra3d_cb[c].reveal;
    leaf_face leaf;
    reveal_fill f{};
    // A triangle in a small box: its leaves together, against the box's settled pixels.
    auto small = [&](const extra3d_corner &p0, const extra3d_corner &p1, const extra3d_corner &p2, int32_t depth) {
        pixel_box box{};
        if (!small_box_of(p0, p1, p2, box))
            return false;
        const box_bits settled_before = settled.settled_in(box);
        uint32_t colour[tri_small_box * tri_small_box];
        const box_bits taken = small_box_leaves(box, p0, p1, p2, f.grey, depth, f.n, settled_before, colour);
        settled.fill(frame, box, taken & ~settled_before, colour);
        return true;
    };
    // A larger triangle is passed over when every pixel of its box is settled.
    auto node = [&](const extra3d_corner &p0, const extra3d_corner &p1, const extra3d_corner &p2, int32_t depth) {
        return small(p0, p1, p2, depth) || settled.hidden(p0, p1, p2);
    };
    for (auto face = faces.rbegin(); face != faces.rend(); ++face) {
        if (!reveal_fill_of(*face, r, f))
            continue;
        if (f.n <= 1) {
            if (!settled.hidden(f.a, f.b, f.c))
                fill_unsettled(frame, c, settled, *face, f.dim);
            continue;
        }
        // A small face in the frame takes its leaves from tables.
        const obj3d_vertex *const *corner = (*face)->corner;
        const int32_t xs[3] = {corner[0]->screen_x, corner[1]->screen_x, corner[2]->screen_x};
        const int32_t ys[3] = {corner[0]->screen_y, corner[1]->screen_y, corner[2]->screen_y};
        if (extra3d_reveal_leaves_fill(frame, settled.bits(), xs, ys, f.n, f.grey[0], extra3d_cb[c].lanes))
            continue;
        auto fill_leaf = [&](const extra3d_corner &p0, const extra3d_corner &p1, const extra3d_corner &p2) {
            // From depth 7 on every triangle is a leaf.
            if (small(p0, p1, p2, 7))
                return;
            const extra3d_corner *p[3] = {&p0, &p1, &p2};
            for (int i = 0; i < 3; ++i) {
                leaf.corners[i].screen_x = source_trunc(p[i]->x);
                leaf.corners[i].screen_y = source_trunc(p[i]->y);
            }
            uint8_t lit[3];
            leaf_colour(f.grey, p0.v, lit);
            fill_unsettled(frame, c, settled, &leaf.face, lit);
        };
        // The halves' leaves from the last drawn to the first.
        walk_leaves<true>(f.m, f.b, f.c, 1, f.n, node, fill_leaf);
        walk_leaves<true>(f.a, f.b, f.m, 1, f.n, node, fill_leaf);
    }
}
