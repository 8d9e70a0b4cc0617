// Scene 0's gradients of small faces from tables. Every point of a face's subdivision is a
// fixed mix of the face's three corners: halving exact screen positions in single precision
// is exact for coordinates of the frame (a few more bits than the frame's size need), so a
// leaf corner equals its mix of the corners in integers, 1/256 at a time, truncated. The
// leaves' corners and first-corner values are worked out once per depth; a face then costs
// a mix per leaf corner and a table look-up per leaf; the leaves are painted in order into a
// box of the face's own, which goes to the frame where the frame's pixels are not yet
// settled.
#include "sources/extra3d/extra3d_reveal_leaves.h"

#include "gfx/vector_lanes.h"
#include "sources/extra3d/extra3d_halves.h"
#include "sources/extra3d/extra3d_leaf_mixes.h"
#include "r3d/triangle.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

using extra3d_leaves::box_corners;
using extra3d_leaves::leaf_boxes;
using extra3d_leaves::leaf_corner;
using extra3d_leaves::leaf_mixes;
using extra3d_leaves::most_leaves;

// The largest box of a face served, in columns and rows: a row of it is one 64-bit word.
constexpr int32_t box_size = 64;

// The leaves of the subdivision to one depth in drawing order: each corner of each leaf as a
// mix of the face's corners, and the value of its first corner. Entries past count are zero.
struct leaf_table : leaf_mixes {
    int32_t count = 0;
    int32_t value[most_leaves] = {};
};

struct mixed_corner {
    int32_t a, b, c; // weights of A, B, C out of 256
    int32_t value;
};

class table_builder {
public:
    explicit table_builder(int32_t max_depth, leaf_table &table) : max_depth(max_depth), table(table) {}

    void build()
    {
        const mixed_corner a{256, 0, 0, 32}, b{0, 256, 0, 128}, c{0, 0, 256, 255}, m{128, 0, 128, 143};
        split(a, b, m, 1);
        split(m, b, c, 1);
    }

private:
    // As the subdivision halves its triangles: the same edges in the same order.
    void split(const mixed_corner &p0, const mixed_corner &p1, const mixed_corner &p2, int32_t depth)
    {
        auto mid = [](const mixed_corner &p, const mixed_corner &q) { return middle(p, q); };
        auto leaf = [this](const mixed_corner &q0, const mixed_corner &q1, const mixed_corner &q2) {
            const int32_t i = table.count++;
            const mixed_corner *p[3] = {&q0, &q1, &q2};
            for (int k = 0; k < 3; ++k) {
                table.a[k][i] = p[k]->a;
                table.b[k][i] = p[k]->b;
                table.c[k][i] = p[k]->c;
            }
            table.value[i] = q0.value;
        };
        extra3d_halve_in_order(p0, p1, p2, depth, max_depth, mid, leaf);
    }

    // Seven halvings at most (the middle of A and C, then six depths) leave even weights.
    static mixed_corner middle(const mixed_corner &p, const mixed_corner &q)
    {
        return {(p.a + q.a) / 2, (p.b + q.b) / 2, (p.c + q.c) / 2, (p.value + q.value) / 2};
    }

    int32_t max_depth;
    leaf_table &table;
};

// The tables of depths 2..8.
const leaf_table &table_of(int32_t max_depth)
{
    static const std::array<leaf_table, 7> tables = [] {
        std::array<leaf_table, 7> t;
        for (int32_t d = 2; d <= 8; ++d)
            table_builder(d, t[static_cast<size_t>(d - 2)]).build();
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

// The rows of a leaf too large for the small-box table, as the flat fill scans a triangle
// within the frame: each edge (corner 0-1, 0-2, 1-2) walked along its major axis with the
// minor coordinate in 16.16 fixed point rounded from its first end, and each row spanning
// from its left-most to its right-most edge pixel. Coordinates are the box's.
struct leaf_rows {
    int32_t top, bottom;
    int32_t left[box_size], right[box_size];

    leaf_rows(const leaf_table &t, const box_corners &f, int32_t i)
    {
        int32_t x[3], y[3];
        for (int k = 0; k < 3; ++k)
            leaf_corner(t, f, k, i, x[k], y[k]);
        top = std::min({y[0], y[1], y[2]});
        bottom = std::max({y[0], y[1], y[2]});
        for (int32_t row = top; row <= bottom; ++row) {
            left[row] = box_size;
            right[row] = -1;
        }
        walk(x[0], y[0], x[1], y[1]);
        walk(x[0], y[0], x[2], y[2]);
        walk(x[1], y[1], x[2], y[2]);
    }
    // The row's pixels as bits of the box's columns.
    uint64_t bits(int32_t row) const
    {
        const int32_t n = right[row] - left[row] + 1;
        return (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1) << left[row];
    }

private:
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

// What one face's fill works on (its arrays are filled as far as the face needs them).
struct face_fill {
    face_fill(const leaf_table &table, box_corners corners, uint32_t grey, int32_t rows)
        : table(table), corners(corners), grey(grey), rows(rows)
    {
    }
    const leaf_table &table;
    box_corners corners;
    uint32_t grey;
    int32_t rows;
    leaf_boxes boxes;
    uint64_t open[box_size]; // per row of the box: the columns not yet settled
    uint64_t set[box_size];  // per row of the box: the columns the leaves set

    uint32_t lit(int32_t i) const { return static_cast<uint32_t>((grey * table.value[i]) >> 8) * 0x010101u; }
};

// Last leaf first, each leaf takes the open pixels it sets that no later leaf took: every
// pixel ends with the colour of the last leaf that sets it, written once.
void fill_last_first(face_fill &f, uint32_t *origin, int32_t w)
{
    uint64_t taken[box_size];
    for (int32_t row = 0; row < f.rows; ++row)
        taken[row] = ~f.open[row];
    auto take = [&](int32_t row, uint64_t bits, uint32_t lit) {
        uint64_t fresh = bits & ~taken[row];
        taken[row] |= bits;
        for (uint32_t *out = origin + int64_t{row} * w; fresh != 0; fresh &= fresh - 1)
            out[std::countr_zero(fresh)] = lit;
    };
    const uint16_t *coverage_table = tri_small_coverage_table();
    for (int32_t i = f.table.count - 1; i >= 0; --i) {
        const uint32_t lit = f.lit(i);
        if (f.boxes.entry[i] < 0) {
            const leaf_rows spans(f.table, f.corners, i);
            for (int32_t row = spans.top; row <= spans.bottom; ++row)
                take(row, spans.bits(row), lit);
            continue;
        }
        uint32_t coverage = coverage_table[f.boxes.entry[i]];
        for (int32_t row = f.boxes.top[i]; coverage != 0; ++row, coverage >>= tri_small_box)
            if (const uint32_t bits = coverage & 15)
                take(row, uint64_t{bits} << f.boxes.left[i], lit);
    }
    for (int32_t row = 0; row < f.rows; ++row)
        f.set[row] = taken[row] & f.open[row];
}

// The leaves painted in drawing order into a box of colours with masked stores, which never
// read what they write, then the box's open pixels that a leaf painted go to the frame. A
// colour with byte 3 set, which no leaf paints, marks the pixels that none painted.
__attribute__((target("avx2"))) void fill_in_order_avx2(face_fill &f, uint32_t *origin, int32_t w, int32_t columns)
{
    constexpr int32_t stride = box_size + 8;
    constexpr uint32_t unpainted = 0xFFFFFFFFu;
    alignas(32) uint32_t colour[box_size + tri_small_box][stride];
    const int32_t vectors = (columns + 7) / 8;
    const __m256i none = _mm256_set1_epi32(static_cast<int32_t>(unpainted));
    for (int32_t row = 0; row < f.rows; ++row)
        for (int32_t v = 0; v < vectors; ++v)
            _mm256_store_si256(reinterpret_cast<__m256i *>(colour[row] + 8 * v), none);
    const uint16_t *coverage_table = tri_small_coverage_table();
    for (int32_t i = 0; i < f.table.count; ++i) {
        const uint32_t lit = f.lit(i);
        if (f.boxes.entry[i] < 0) {
            const leaf_rows spans(f.table, f.corners, i);
            for (int32_t row = spans.top; row <= spans.bottom; ++row)
                std::fill(colour[row] + spans.left[row], colour[row] + spans.right[row] + 1, lit);
            continue;
        }
        const uint32_t coverage = coverage_table[f.boxes.entry[i]];
        const __m128i lanes = _mm_set1_epi32(static_cast<int32_t>(lit));
        const __m128i lane_bits = _mm_setr_epi32(1, 2, 4, 8);
        int *at = reinterpret_cast<int *>(colour[f.boxes.top[i]] + f.boxes.left[i]);
        for (int32_t r = 0; r < tri_small_box; ++r, at += stride) {
            const __m128i row_bits = _mm_set1_epi32(static_cast<int32_t>(coverage >> (tri_small_box * r)));
            _mm_maskstore_epi32(at, _mm_cmpeq_epi32(_mm_and_si128(row_bits, lane_bits), lane_bits), lanes);
        }
    }
    const __m256i lane_bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    for (int32_t row = 0; row < f.rows; ++row) {
        uint64_t painted = 0;
        for (int32_t v = 0; v < vectors; ++v) {
            const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i *>(colour[row] + 8 * v));
            const __m256 blank_lanes = _mm256_castsi256_ps(_mm256_cmpeq_epi32(c, none));
            const auto blank = static_cast<uint32_t>(_mm256_movemask_ps(blank_lanes));
            painted |= uint64_t{~blank & 0xFFu} << (8 * v);
        }
        const uint64_t fresh = painted & f.open[row];
        f.set[row] = fresh;
        if (fresh == 0)
            continue;
        uint32_t *out = origin + int64_t{row} * w;
        for (int32_t v = 0; v < vectors; ++v) {
            const auto bits = static_cast<int32_t>((fresh >> (8 * v)) & 0xFF);
            if (bits == 0)
                continue;
            const __m256i mask = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(bits), lane_bits), lane_bits);
            _mm256_maskstore_epi32(reinterpret_cast<int *>(out + 8 * v), mask,
                                   _mm256_load_si256(reinterpret_cast<const __m256i *>(colour[row] + 8 * v)));
        }
    }
}

} // namespace

bool extra3d_reveal_leaves_fill(uint32_t *frame, r3d_settled_pixels &settled, const int32_t x[3],
                                const int32_t y[3], int32_t max_depth, uint8_t grey, vector_lanes::lanes lanes)
{
    const int32_t w = settled.width(), h = settled.height();
    const int32_t l = std::min({x[0], x[1], x[2]}), r = std::max({x[0], x[1], x[2]});
    const int32_t t = std::min({y[0], y[1], y[2]}), b = std::max({y[0], y[1], y[2]});
    // The exactness of the halving needs coordinates well below 2^16.
    if (l < 0 || t < 0 || r >= w || b >= h || r - l >= box_size || b - t >= box_size || w > 16384 || h > 16384)
        return false;
    const int32_t columns = r - l + 1, words = (w + 63) / 64;
    const uint64_t in_box = columns == 64 ? ~uint64_t{0} : (uint64_t{1} << columns) - 1;
    face_fill f(table_of(max_depth), {x[0] - l, x[1] - l, x[2] - l, y[0] - t, y[1] - t, y[2] - t}, grey, b - t + 1);
    uint64_t any_open = 0;
    for (int32_t row = 0; row < f.rows; ++row) {
        f.open[row] = ~bits_at(settled.row(t + row), words, l) & in_box;
        any_open |= f.open[row];
    }
    if (any_open == 0)
        return true; // every pixel the leaves could set is settled
    extra3d_leaves::run_at<extra3d_leaves::boxes_of>(lanes, &f.table, f.corners, &f.boxes);
    uint32_t *origin = frame + int64_t{t} * w + l;
    if (lanes >= vector_lanes::lanes::avx2)
        fill_in_order_avx2(f, origin, w, columns);
    else
        fill_last_first(f, origin, w);
    for (int32_t row = 0; row < f.rows; ++row)
        if (f.set[row] != 0)
            mark_at(settled.row(t + row), l, f.set[row]);
    return true;
}
