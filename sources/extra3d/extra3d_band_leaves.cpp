// Scene 5's gradients of small faces from a table. The leaves lie where scene 0's lie (the
// same halves to depth 8): every leaf corner is a fixed mix of the face's corners, exact in
// integers 1/256 at a time for coordinates of the frame (see extra3d_reveal_leaves.cpp), and
// every leaf's value is its first corner's, found by the same halvings of the corner values,
// each truncated. The table holds the mixes and the order of the halvings once; a face then
// costs its values' halvings, a mix per leaf corner and a coverage look-up per leaf, and its
// leaves go straight to the frame in the subdivision's order.
#include "sources/extra3d/extra3d_band_leaves.h"

#include "core/frames.h"
#include "gfx/vector_lanes.h"
#include "r3d/triangle.h"
#include "sources/extra3d/extra3d.h"
#include "sources/extra3d/extra3d_band_box.h"
#include "sources/extra3d/extra3d_halves.h"
#include "sources/extra3d/extra3d_leaf_mixes.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

using extra3d_leaves::box_corners;
using extra3d_leaves::leaf_boxes;
using extra3d_leaves::leaf_mixes;

// The largest box of a face served, in columns and rows.
constexpr int32_t box_size = 64;
// The leaves of a face: two halves of 64.
constexpr int32_t leaves = extra3d_leaves::most_leaves;
// The points of the subdivision: A, B, C, then one midpoint for each split (M and 63 a half).
constexpr int32_t points = 3 + 1 + 2 * 63;

// Each leaf corner as a mix of the face's corners A, B, C (weights out of 256); each leaf's
// first corner as a point; each point past A, B, C as the midpoint of two earlier ones.
struct band_table : leaf_mixes {
    int32_t first[leaves] = {};
    int32_t from[points] = {}, to[points] = {};
    extra3d_leaves::leaf_mixes16 mixes16;
};

struct mixed_corner {
    int32_t a, b, c; // weights of A, B, C out of 256
    int32_t point;
};

class table_builder {
public:
    explicit table_builder(band_table &table) : table(table) {}

    void build()
    {
        const mixed_corner a{256, 0, 0, 0}, b{0, 256, 0, 1}, c{0, 0, 256, 2};
        const mixed_corner m = middle(a, c);
        split(a, b, m, 1);
        split(m, b, c, 1);
    }

private:
    // As the subdivision halves its triangles: the same edges in the same order.
    void split(const mixed_corner &p0, const mixed_corner &p1, const mixed_corner &p2, int32_t depth)
    {
        auto mid = [this](const mixed_corner &p, const mixed_corner &q) { return middle(p, q); };
        auto leaf = [this](const mixed_corner &q0, const mixed_corner &q1, const mixed_corner &q2) {
            const int32_t i = leaf_count++;
            const mixed_corner *p[3] = {&q0, &q1, &q2};
            for (int k = 0; k < 3; ++k) {
                table.a[k][i] = p[k]->a;
                table.b[k][i] = p[k]->b;
                table.c[k][i] = p[k]->c;
            }
            table.first[i] = q0.point;
        };
        extra3d_halve_in_order(p0, p1, p2, depth, 8, mid, leaf);
    }

    // Seven halvings at most (M, then six depths) leave even weights.
    mixed_corner middle(const mixed_corner &p, const mixed_corner &q)
    {
        const int32_t k = point_count++;
        table.from[k] = p.point;
        table.to[k] = q.point;
        return {(p.a + q.a) / 2, (p.b + q.b) / 2, (p.c + q.c) / 2, k};
    }

    band_table &table;
    int32_t leaf_count = 0;
    int32_t point_count = 3;
};

const band_table &the_table()
{
    static const band_table table = [] {
        band_table t;
        table_builder(t).build();
        t.mixes16 = extra3d_leaves::narrowed(t);
        return t;
    }();
    return table;
}


// The pixels of a small-box coverage (bit 4 r + k: k columns right of at, r rows below it)
// set to lit, one pixel at a time.
void paint_pixels(uint32_t *at, int32_t w, uint32_t coverage, uint32_t lit)
{
    for (; coverage != 0; coverage >>= tri_small_box, at += w)
        for (uint32_t bits = coverage & 15; bits != 0; bits &= bits - 1)
            at[std::countr_zero(bits)] = lit;
}

// The same, a row at a time with a masked store, which touches only the pixels it sets and
// leaves the branches on the pixels' bits out.
__attribute__((target("avx2"))) void paint_rows_avx2(uint32_t *at, int32_t w, uint32_t coverage, uint32_t lit)
{
    const __m128i lanes = _mm_set1_epi32(static_cast<int32_t>(lit));
    const __m128i lane_bits = _mm_setr_epi32(1, 2, 4, 8);
    for (; coverage != 0; coverage >>= tri_small_box, at += w) {
        const __m128i row_bits = _mm_set1_epi32(static_cast<int32_t>(coverage));
        _mm_maskstore_epi32(reinterpret_cast<int *>(at), _mm_cmpeq_epi32(_mm_and_si128(row_bits, lane_bits), lane_bits),
                            lanes);
    }
}

// The pixels of a small-box coverage set to level on a plane of one byte a pixel; where the
// four columns from at lie in the row, each row at once through a mask of its bits.
void paint_plane(uint8_t *at, int32_t w, uint32_t coverage, uint8_t level, bool four_columns)
{
    if (!four_columns) {
        for (; coverage != 0; coverage >>= tri_small_box, at += w)
            for (uint32_t bits = coverage & 15; bits != 0; bits &= bits - 1)
                at[std::countr_zero(bits)] = level;
        return;
    }
    // The byte mask of four bits, in memory order.
    static constexpr auto masks = [] {
        std::array<uint32_t, 16> m{};
        for (uint32_t bits = 0; bits < 16; ++bits)
            for (uint32_t k = 0; k < 4; ++k)
                if ((bits >> k) & 1)
                    m[bits] |= uint32_t{0xFF} << (8 * k);
        return m;
    }();
    static_assert(std::endian::native == std::endian::little);
    const uint32_t lit = level * 0x01010101u;
    for (; coverage != 0; coverage >>= tri_small_box, at += w) {
        const uint32_t mask = masks[coverage & 15];
        uint32_t row;
        std::memcpy(&row, at, 4);
        row = (row & ~mask) | (lit & mask);
        std::memcpy(at, &row, 4);
    }
}

// The leaves of the face with screen corners (x[i], y[i]) and values v[i] in the subdivision's
// order: small(row, column, coverage, level) for a leaf that the small-box table covers, its
// box's top-left pixel in the frame, else large(face, level) with its corners in the face.
// False, with nothing handed over, when the face is not served. With a plane for in_registers,
// a face whose box has at most 16 columns and rows is painted through registers
// (paint_box_avx512) where AVX-512 may run: its small-box leaves between two large ones at a
// time, each large one filled after the leaves before it are on the plane.
template <typename Small, typename Large>
bool band_leaves(const int32_t x[3], const int32_t y[3], const int32_t v[3], uint8_t grey, vector_lanes::lanes lanes,
                 Small small, Large large, uint8_t *in_registers = nullptr)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t l = std::min({x[0], x[1], x[2]}), r = std::max({x[0], x[1], x[2]});
    const int32_t t = std::min({y[0], y[1], y[2]}), b = std::max({y[0], y[1], y[2]});
    // The exactness of the halving needs coordinates well below 2^16.
    if (l < 0 || t < 0 || r >= w || b >= h || r - l >= box_size || b - t >= box_size || w > 16384 || h > 16384)
        return false;
    const band_table &table = the_table();
    // The values of every point, in the order the splits made them. Values are not negative,
    // so halving their sum truncates as the split's integer division does.
    int32_t value[points];
    value[0] = v[0];
    value[1] = v[1];
    value[2] = v[2];
    for (int32_t k = 3; k < points; ++k)
        value[k] = (value[table.from[k]] + value[table.to[k]]) / 2;
    const box_corners corners{x[0] - l, x[1] - l, x[2] - l, y[0] - t, y[1] - t, y[2] - t};
    leaf_boxes boxes;
    extra3d_leaves::run_at<extra3d_leaves::boxes_of16>(lanes, &table.mixes16, corners, &boxes);
    const uint16_t *coverage_table = tri_small_coverage_table();
    extra3d_leaf_face leaf; // a leaf too large for the coverage table is filled through it
    auto fill_large = [&](int32_t i, uint8_t level) {
        for (int k = 0; k < 3; ++k) {
            leaf.corners[k].screen_x =
                l + ((table.a[k][i] * corners.x0 + table.b[k][i] * corners.x1 + table.c[k][i] * corners.x2) >> 8);
            leaf.corners[k].screen_y =
                t + ((table.a[k][i] * corners.y0 + table.b[k][i] * corners.y1 + table.c[k][i] * corners.y2) >> 8);
        }
        large(&leaf.face, level);
    };
    if (in_registers && r - l < extra3d_leaves::register_box && b - t < extra3d_leaves::register_box &&
        lanes >= vector_lanes::lanes::avx512) {
        alignas(32) uint8_t level[leaves];
        for (int32_t i = 0; i < leaves; ++i)
            level[i] = static_cast<uint8_t>((grey * value[table.first[i]]) >> 8);
        uint8_t *box = in_registers + int64_t{t} * w + l;
        for (int32_t first = 0; first < leaves;) {
            int32_t end = first;
            while (end < leaves && boxes.entry[end] >= 0)
                ++end;
            if (end > first)
                extra3d_leaves::paint_box_avx512(box, w, b - t + 1, boxes, coverage_table, level, first, end);
            if (end < leaves)
                fill_large(end, level[end]);
            first = end + 1;
        }
        return true;
    }
    for (int32_t i = 0; i < leaves; ++i) {
        const auto level = static_cast<uint8_t>((grey * value[table.first[i]]) >> 8);
        if (boxes.entry[i] >= 0)
            small(t + boxes.top[i], l + boxes.left[i], uint32_t{coverage_table[boxes.entry[i]]}, level);
        else
            fill_large(i, level);
    }
    return true;
}

} // namespace

bool extra3d_band_leaves_fill(uint32_t *frame, int c, const int32_t x[3], const int32_t y[3], const int32_t v[3],
                              uint8_t grey, vector_lanes::lanes lanes)
{
    const int32_t w = render_size.width;
    const auto paint = lanes >= vector_lanes::lanes::avx2 ? paint_rows_avx2 : paint_pixels;
    return band_leaves(
        x, y, v, grey, lanes,
        [&](int32_t row, int32_t column, uint32_t coverage, uint8_t level) {
            paint(frame + int64_t{row} * w + column, w, coverage, level * 0x010101u);
        },
        [&](const obj3d_face *face, uint8_t level) {
            const uint8_t rgb[3] = {level, level, level};
            tri_fill(frame, c, face, rgb);
        });
}

void extra3d_grey_fill(uint8_t *plane, int c, const obj3d_face *face, uint8_t level)
{
    struct target {
        uint8_t *plane;
        int32_t w;
        uint8_t level;
    } to{plane, render_size.width, level};
    tri_fill_spans(
        c, face,
        [](void *user, int32_t y, int32_t first, int32_t last) {
            const auto *t = static_cast<const target *>(user);
            std::memset(t->plane + int64_t{y} * t->w + first, t->level, static_cast<size_t>(last - first + 1));
        },
        &to);
}

bool extra3d_band_leaves_fill_grey(uint8_t *plane, int c, const int32_t x[3], const int32_t y[3], const int32_t v[3],
                                   uint8_t grey, vector_lanes::lanes lanes)
{
    const int32_t w = render_size.width;
    return band_leaves(
        x, y, v, grey, lanes,
        [&](int32_t row, int32_t column, uint32_t coverage, uint8_t level) {
            paint_plane(plane + int64_t{row} * w + column, w, coverage, level, column + 4 <= w);
        },
        [&](const obj3d_face *face, uint8_t level) { extra3d_grey_fill(plane, c, face, level); }, plane);
}
