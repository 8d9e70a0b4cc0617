// Scene 0's gradients of small faces from tables. Every point of a face's subdivision is a
// fixed mix of the face's three corners: halving exact screen positions in single precision
// is exact for coordinates of the frame (a few more bits than the frame's size need), so a
// leaf corner equals its mix of the corners in integers, 1/256 at a time, truncated. The
// leaves' corners and first-corner values are worked out once per depth; a face then costs
// one mix per point and a table look-up per leaf, its leaves painted in order into a box of
// its own, which goes to the frame where the frame's pixels are not yet settled.
#include "sources/extra3d/extra3d_reveal_leaves.h"

#include "r3d/triangle.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

namespace {

// The largest box of a face served, in columns and rows: a row of it is one 64-bit word.
constexpr int32_t box_size = 64;

// The leaves of the subdivision to one depth: the points as mixes of the corners A, B, C
// (weights out of 256), the leaves in drawing order with their corners' points and the value
// of their first corner.
struct leaf_table {
    struct leaf {
        uint16_t point[3];
        int32_t value;
    };
    std::vector<int32_t> a, b, c;
    std::vector<leaf> leaves;
};

struct mixed_corner {
    int32_t a, b, c; // weights of A, B, C out of 256
    int32_t value;
};

class table_builder {
public:
    explicit table_builder(int32_t max_depth) : max_depth(max_depth) {}

    leaf_table build()
    {
        const mixed_corner a{256, 0, 0, 32}, b{0, 256, 0, 128}, c{0, 0, 256, 255}, m{128, 0, 128, 143};
        split(a, b, m, 1);
        split(m, b, c, 1);
        return std::move(table);
    }

private:
    // As the subdivision halves its triangles: the same edges in the same order.
    void split(const mixed_corner &p0, const mixed_corner &p1, const mixed_corner &p2, int32_t depth)
    {
        const int32_t d1 = depth + 1;
        if (d1 >= 8 || d1 >= max_depth) {
            table.leaves.push_back({{point(p0), point(p1), point(p2)}, p0.value});
            return;
        }
        switch (d1 % 3) {
        case 1: {
            const mixed_corner mid = middle(p0, p2);
            split(p0, p1, mid, d1);
            split(mid, p1, p2, d1);
            break;
        }
        case 2: {
            const mixed_corner mid = middle(p1, p2);
            split(p0, p1, mid, d1);
            split(p0, mid, p2, d1);
            break;
        }
        default: {
            const mixed_corner mid = middle(p0, p1);
            split(p0, mid, p2, d1);
            split(mid, p1, p2, d1);
            break;
        }
        }
    }

    // Seven halvings at most (the middle of A and C, then six depths) leave even weights.
    static mixed_corner middle(const mixed_corner &p, const mixed_corner &q)
    {
        return {(p.a + q.a) / 2, (p.b + q.b) / 2, (p.c + q.c) / 2, (p.value + q.value) / 2};
    }

    uint16_t point(const mixed_corner &p)
    {
        const auto key = std::make_tuple(p.a, p.b, p.c);
        const auto found = points.find(key);
        if (found != points.end())
            return found->second;
        const auto index = static_cast<uint16_t>(table.a.size());
        table.a.push_back(p.a);
        table.b.push_back(p.b);
        table.c.push_back(p.c);
        points.emplace(key, index);
        return index;
    }

    int32_t max_depth;
    leaf_table table;
    std::map<std::tuple<int32_t, int32_t, int32_t>, uint16_t> points;
};

// The tables of depths 2..8.
const leaf_table &table_of(int32_t max_depth)
{
    static const std::array<leaf_table, 7> tables = [] {
        std::array<leaf_table, 7> t;
        for (int32_t d = 2; d <= 8; ++d)
            t[static_cast<size_t>(d - 2)] = table_builder(d).build();
        return t;
    }();
    return tables[static_cast<size_t>(std::clamp(max_depth, 2, 8) - 2)];
}

// The bits of columns l..l + 63 of a row of settled bits (past the row's last word: 0).
uint64_t bits_at(const uint64_t *row, int32_t words, int32_t l)
{
    const int32_t word = l / 64, shift = l % 64;
    uint64_t v = row[word] >> shift;
    if (shift != 0 && word + 1 < words)
        v |= row[word + 1] << (64 - shift);
    return v;
}

void mark_at(uint64_t *row, int32_t l, uint64_t bits)
{
    const int32_t word = l / 64, shift = l % 64;
    row[word] |= bits << shift;
    if (shift != 0 && (bits >> (64 - shift)) != 0)
        row[word + 1] |= bits >> (64 - shift);
}

// The four 32-bit lanes that a leaf's row of four bits sets.
struct lane_mask_table {
    alignas(16) int32_t lanes[16][4];
};

const lane_mask_table lane_masks = [] {
    lane_mask_table m{};
    for (int bits = 0; bits < 16; ++bits)
        for (int lane = 0; lane < 4; ++lane)
            m.lanes[bits][lane] = (bits >> lane) & 1 ? -1 : 0;
    return m;
}();

// The rows top..bottom of a leaf too large for the small-box table, as the flat fill scans
// a triangle within the frame: each edge (corner 0-1, 0-2, 1-2) walked along its major axis
// with the minor coordinate in 16.16 fixed point rounded from its first end, and each row
// spanning from its left-most to its right-most edge pixel. Coordinates are the box's.
struct leaf_rows {
    int32_t left[box_size], right[box_size];

    void walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        const int32_t adx = std::abs(x0 - x1), ady = std::abs(y0 - y1);
        if (adx > ady) {
            const int32_t q = ady * 65536 / adx, step = y0 > y1 ? -q : q, dir = x0 > x1 ? -1 : 1;
            const int32_t f = y0 * 65536 + 32768;
            for (int32_t k = 0; k <= adx; ++k)
                plot(x0 + dir * k, (f + k * step) >> 16);
        } else {
            const int32_t q = ady ? adx * 65536 / ady : 0, step = x0 > x1 ? -q : q, dir = y0 > y1 ? -1 : 1;
            const int32_t f = x0 * 65536 + 32768;
            for (int32_t k = 0; k <= ady; ++k)
                plot((f + k * step) >> 16, y0 + dir * k);
        }
    }
    void plot(int32_t x, int32_t y)
    {
        left[y] = std::min(left[y], x);
        right[y] = std::max(right[y], x);
    }
};

} // namespace

bool extra3d_reveal_leaves_fill(uint32_t *frame, r3d_settled_pixels &settled, const int32_t x[3],
                                const int32_t y[3], int32_t max_depth, uint8_t grey)
{
    const int32_t w = settled.width(), h = settled.height();
    const int32_t l = std::min({x[0], x[1], x[2]}), r = std::max({x[0], x[1], x[2]});
    const int32_t t = std::min({y[0], y[1], y[2]}), b = std::max({y[0], y[1], y[2]});
    // The exactness of the halving needs coordinates well below 2^16.
    if (l < 0 || t < 0 || r >= w || b >= h || r - l >= box_size || b - t >= box_size || w > 16384 || h > 16384)
        return false;
    const int32_t rows = b - t + 1, columns = r - l + 1, words = (w + 63) / 64;
    const uint64_t in_box = columns == 64 ? ~uint64_t{0} : (uint64_t{1} << columns) - 1;
    uint64_t open[box_size];
    uint64_t any_open = 0;
    for (int32_t row = 0; row < rows; ++row) {
        open[row] = ~bits_at(settled.row(t + row), words, l) & in_box;
        any_open |= open[row];
    }
    if (any_open == 0)
        return true; // every pixel the leaves could set is settled
    const leaf_table &table = table_of(max_depth);
    const size_t points = table.a.size();
    int32_t px[512], py[512];
    if (points > std::size(px))
        return false;
    const int32_t x0 = x[0] - l, x1 = x[1] - l, x2 = x[2] - l, y0 = y[0] - t, y1 = y[1] - t, y2 = y[2] - t;
    for (size_t k = 0; k < points; ++k) {
        px[k] = (table.a[k] * x0 + table.b[k] * x1 + table.c[k] * x2) >> 8;
        py[k] = (table.a[k] * y0 + table.b[k] * y1 + table.c[k] * y2) >> 8;
    }
    uint64_t covered[box_size] = {};
    alignas(16) uint32_t colour[box_size][box_size + tri_small_box];
    leaf_rows spans;
    for (const leaf_table::leaf &leaf : table.leaves) {
        const int32_t ax = px[leaf.point[0]], bx = px[leaf.point[1]], cx = px[leaf.point[2]];
        const int32_t ay = py[leaf.point[0]], by = py[leaf.point[1]], cy = py[leaf.point[2]];
        const int32_t left = std::min({ax, bx, cx}), top = std::min({ay, by, cy});
        const uint32_t lit = static_cast<uint32_t>((grey * leaf.value) >> 8) * 0x010101u;
        const int32_t right = std::max({ax, bx, cx}), bottom = std::max({ay, by, cy});
        if (right - left >= tri_small_box || bottom - top >= tri_small_box) {
            for (int32_t row = top; row <= bottom; ++row) {
                spans.left[row] = box_size;
                spans.right[row] = -1;
            }
            spans.walk(ax, ay, bx, by);
            spans.walk(ax, ay, cx, cy);
            spans.walk(bx, by, cx, cy);
            for (int32_t row = top; row <= bottom; ++row) {
                const int32_t first = spans.left[row], last = spans.right[row];
                covered[row] |= (last - first == 63 ? ~uint64_t{0} : (uint64_t{1} << (last - first + 1)) - 1) << first;
                std::fill(colour[row] + first, colour[row] + last + 1, lit);
            }
            continue;
        }
        uint32_t coverage = tri_small_coverage(ax - left, ay - top, bx - left, by - top, cx - left, cy - top);
        const __m128i lanes = _mm_set1_epi32(static_cast<int32_t>(lit));
        for (int32_t row = top; coverage != 0; ++row, coverage >>= tri_small_box) {
            const uint32_t bits = coverage & 15;
            if (bits == 0)
                continue;
            covered[row] |= uint64_t{bits} << left;
            auto *at = reinterpret_cast<__m128i *>(colour[row] + left);
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i *>(lane_masks.lanes[bits]));
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(mask, lanes), _mm_andnot_si128(mask, _mm_loadu_si128(at))));
        }
    }
    for (int32_t row = 0; row < rows; ++row) {
        uint64_t fresh = covered[row] & open[row];
        if (fresh == 0)
            continue;
        mark_at(settled.row(t + row), l, fresh);
        uint32_t *out = frame + int64_t{t + row} * w + l;
        while (fresh != 0) {
            const int first = std::countr_zero(fresh);
            const int end = first + std::countr_one(fresh >> first);
            std::copy(colour[row] + first, colour[row] + end, out + first);
            fresh = end == 64 ? 0 : fresh & (~uint64_t{0} << end);
        }
    }
    return true;
}
