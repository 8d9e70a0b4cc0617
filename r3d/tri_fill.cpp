// Triangle scan conversion through the per-channel edge tables, and the flat fillers.
#include "r3d/triangle.h"

#include "gfx/line.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/builtin_blend.h"
#include "gfx/vector_lanes.h"
#include "r3d/lanes.h"
#include "r3d/tri_edge_avx512.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

r3d_edge_table_set r3d_edge_buffers;

namespace {

// A row's span: columns first..last of row y.
struct fill_span_row {
    int32_t y, first, last;
};

// The rows that a triangle's clipped edges reach, first..last (empty when first > last).
// No other row of the frame receives an edge pixel, so filling only these rows sets the
// same pixels as visiting every row.
struct row_range {
    int32_t first = r3d_edge_rows;
    int32_t last = -1;
};

bool frame_fits_tables()
{
    return render_size.width > 0 && render_size.height > 0 && render_size.height <= r3d_edge_rows;
}

// An edge from (x0, y0) to (x1, y1).
struct edge {
    int32_t x0, y0, x1, y1;
};

// The pixels of an edge that line_clip has left in the frame, as the walk visits them: pixel
// k (0..n) lies at major0 + dir * k along the major axis and at (f + k * step) >> 16 across
// it. Every pixel lies in the frame, in the rows between the edge's ends. The pixels of an
// edge moved by whole pixels move with it (its rounding starts from a whole pixel).
struct edge_pixels {
    bool x_major;
    int32_t n, major0, dir;
    int64_t f, step;
};

edge_pixels pixels_of(const edge &e)
{
    const int64_t dx = int64_t{e.x0} - e.x1, dy = int64_t{e.y0} - e.y1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    edge_pixels p{};
    p.x_major = adx > ady;
    if (p.x_major) {
        p.n = static_cast<int32_t>(adx);
        const int64_t q = ady * 65536 / p.n;
        p.step = e.y0 > e.y1 ? -q : q;
        p.f = int64_t{e.y0} * 65536 + 32768;
        p.major0 = e.x0;
        p.dir = e.x0 > e.x1 ? -1 : 1;
    } else {
        p.n = static_cast<int32_t>(ady);
        const int64_t q = p.n ? adx * 65536 / p.n : 0;
        p.step = e.x0 > e.x1 ? -q : q;
        p.f = int64_t{e.x0} * 65536 + 32768;
        p.major0 = e.y0;
        p.dir = e.y0 > e.y1 ? -1 : 1;
    }
    return p;
}

// The runs of pixels k0..k1 (none when k0 > k1) of an x-major edge, row by row:
// run(y, first, last) for each row y they meet, in walking order. A run's last pixel is the
// last k before the minor coordinate f + k * step leaves its row: with s = |step|, the largest
// k with k * s <= n_y, where n_y is the distance (less one going down) from f to the row's far
// border. n_y grows by 65536 from one row to the next, so the quotient and remainder of
// n_y / s are carried from row to row instead of divided anew. The edge moves less than a row
// a pixel (|step| < 65536), so the run after a row's lies in the next row.
template <typename Run>
void for_each_row_run(const edge_pixels &p, int32_t k0, int32_t k1, Run run)
{
    if (k0 > k1)
        return;
    auto y = static_cast<int32_t>((p.f + k0 * p.step) >> 16);
    const int64_t s = std::llabs(p.step);
    if (s == 0) {
        run(y, k0, k1);
        return;
    }
    const int64_t n = p.step > 0 ? (int64_t{y} + 1) * 65536 - p.f - 1 : p.f - int64_t{y} * 65536;
    int64_t quotient = n / s, remainder = n % s;
    const int64_t row_quotient = 65536 / s, row_remainder = 65536 % s;
    const int32_t dy = p.step > 0 ? 1 : -1;
    for (int32_t k = k0;; y += dy) {
        const auto last = static_cast<int32_t>(std::min<int64_t>(k1, quotient));
        run(y, k, last);
        if (last >= k1)
            return;
        k = last + 1;
        quotient += row_quotient;
        remainder += row_remainder;
        if (remainder >= s) {
            remainder -= s;
            ++quotient;
        }
    }
}

// Records pixels k0..k1 of the edge in the row tables.
void plot_pixels(const edge_pixels &p, int32_t k0, int32_t k1, int32_t *left, int32_t *right, vector_lanes::lanes lanes)
{
    const bool sixteen = lanes == vector_lanes::lanes::avx512;
    auto plot = [&](int32_t x, int32_t y) {
        left[y] = std::min(left[y], x);
        right[y] = std::max(right[y], x);
    };
    if (p.x_major && std::llabs(p.step) <= 65536 / 4) {
        // Four or more pixels a row: a row's pixels are consecutive and their x moves one way,
        // so its least and greatest x lie at the two ends of its run, and the row is updated
        // once.
        for_each_row_run(p, k0, k1, [&](int32_t y, int32_t first, int32_t last) {
            const int32_t x_first = p.major0 + p.dir * first, x_last = p.major0 + p.dir * last;
            plot(std::min(x_first, x_last), y);
            plot(std::max(x_first, x_last), y);
        });
    } else if (p.x_major && k1 - k0 >= 15 && sixteen) {
        // One to four pixels a row: sixteen pixels at a time.
        tri_edge_avx512::plot_slanted(p.major0, p.dir, static_cast<int32_t>(p.f), static_cast<int32_t>(p.step), k0, k1,
                                    left, right);
    } else if (p.x_major) {
        for (int32_t k = k0; k <= k1; ++k)
            plot(p.major0 + p.dir * k, static_cast<int32_t>((p.f + k * p.step) >> 16));
    } else if (k1 - k0 >= 15 && sixteen) {
        // One pixel a row: sixteen rows at a time. The edge lies in the frame, so its columns
        // in 16.16 fit 32 bits.
        tri_edge_avx512::plot_steep(p.major0, p.dir, static_cast<int32_t>(p.f), static_cast<int32_t>(p.step), k0, k1,
                                  left, right);
    } else {
        for (int32_t k = k0; k <= k1; ++k)
            plot(static_cast<int32_t>((p.f + k * p.step) >> 16), p.major0 + p.dir * k);
    }
}

// Walks an edge that line_clip has left in the frame into the row tables.
void walk_clipped(const edge &e, int32_t *left, int32_t *right, vector_lanes::lanes lanes)
{
    const edge_pixels p = pixels_of(e);
    plot_pixels(p, 0, p.n, left, right, lanes);
}

// Triangles whose corners lie in the frame within a box of 4 x 4 pixels (most triangles of a
// finely subdivided face) take the pixels they set from a table instead of walking their
// edges. The table is built once, at start, by the same walk on corners relative to the box's
// top-left pixel; as the walk moves with its edge, these are the pixels the walk gives in
// place. Entry (x0 | y0 << 2 | x1 << 4 | y1 << 6 | x2 << 8 | y2 << 10) holds bit 4 r + c for
// each pixel set in row r, column c of the box; each row's pixels form one run.
std::array<uint16_t, 4096> small_coverage_table()
{
    std::array<uint16_t, 4096> table{};
    const vector_lanes::lanes lanes = r3d_widest_lanes(); // edges of 3 pixels or fewer: never wider
    for (int i = 0; i < 4096; ++i) {
        const int32_t x0 = i & 3, y0 = (i >> 2) & 3, x1 = (i >> 4) & 3, y1 = (i >> 6) & 3, x2 = (i >> 8) & 3,
                      y2 = (i >> 10) & 3;
        int32_t left[tri_small_box], right[tri_small_box];
        std::fill(std::begin(left), std::end(left), r3d_edge_empty_left);
        std::fill(std::begin(right), std::end(right), r3d_edge_empty_right);
        walk_clipped({x0, y0, x1, y1}, left, right, lanes);
        walk_clipped({x0, y0, x2, y2}, left, right, lanes);
        walk_clipped({x1, y1, x2, y2}, left, right, lanes);
        uint32_t bits = 0;
        for (int r = 0; r < tri_small_box; ++r)
            for (int32_t c = left[r]; c <= right[r]; ++c)
                bits |= 1u << (tri_small_box * r + c);
        table[i] = static_cast<uint16_t>(bits);
    }
    return table;
}

const std::array<uint16_t, 4096> small_coverage = small_coverage_table();

uint16_t small_coverage_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return small_coverage[static_cast<size_t>(x0 | y0 << 2 | x1 << 4 | y1 << 6 | x2 << 8 | y2 << 10)];
}

// The box of a triangle within the frame (its top-left pixel) and the pixels it sets there;
// false when a corner lies off the frame or the box is larger than 4 x 4.
inline bool small_triangle(const obj3d_face *face, int32_t &x, int32_t &y, uint32_t &coverage)
{
    const int32_t x0 = face->corner[0]->screen_x, y0 = face->corner[0]->screen_y;
    const int32_t x1 = face->corner[1]->screen_x, y1 = face->corner[1]->screen_y;
    const int32_t x2 = face->corner[2]->screen_x, y2 = face->corner[2]->screen_y;
    x = std::min(x0, std::min(x1, x2));
    y = std::min(y0, std::min(y1, y2));
    const int32_t right = std::max(x0, std::max(x1, x2));
    const int32_t bottom = std::max(y0, std::max(y1, y2));
    if (x < 0 || y < 0 || right >= render_size.width || bottom >= render_size.height || right - x >= tri_small_box ||
        bottom - y >= tri_small_box)
        return false;
    coverage = small_coverage_of(x0 - x, y0 - y, x1 - x, y1 - y, x2 - x, y2 - y);
    return true;
}

// Clips the edge; false when nothing of it is in the frame. Else rows takes in its ends.
bool clip_edge(edge &e, row_range &rows)
{
    if (line_clip(&e.x0, &e.y0, &e.x1, &e.y1) != 0)
        return false;
    rows.first = std::min({rows.first, e.y0, e.y1});
    rows.last = std::max({rows.last, e.y0, e.y1});
    return true;
}

// The reject test: false when a corner lies m render sizes or more off the frame.
bool corners_near_frame(const obj3d_face *face, int m)
{
    const int64_t xlim = int64_t{m} * render_size.width, ylim = int64_t{m} * render_size.height;
    for (const obj3d_vertex *c : face->corner) {
        if (c->screen_x < -xlim || c->screen_x >= xlim || c->screen_y < -ylim || c->screen_y >= ylim)
            return false;
    }
    return true;
}

// True when every corner lies in the frame.
bool corners_in_frame(const obj3d_face *face)
{
    const int32_t w = render_size.width, h = render_size.height;
    for (const obj3d_vertex *c : face->corner)
        if (c->screen_x < 0 || c->screen_x >= w || c->screen_y < 0 || c->screen_y >= h)
            return false;
    return true;
}

// The three edges in walking order (corner 0-1, 0-2, 1-2), clipped; returns how many are
// left in the frame.
int clipped_edges(const obj3d_face *face, edge out[3], row_range &rows)
{
    const obj3d_vertex *p0 = face->corner[0], *p1 = face->corner[1], *p2 = face->corner[2];
    const edge all[3] = {{p0->screen_x, p0->screen_y, p1->screen_x, p1->screen_y},
                         {p0->screen_x, p0->screen_y, p2->screen_x, p2->screen_y},
                         {p1->screen_x, p1->screen_y, p2->screen_x, p2->screen_y}};
    int n = 0;
    for (edge e : all)
        if (clip_edge(e, rows))
            out[n++] = e;
    return n;
}

// The scan of tri_edge_scan: rows 0..h-1 of the channel reset, then the triangle.
bool scan(int channel, const obj3d_face *face, int m)
{
    if (!r3d_channel_valid(channel) || !face || !frame_fits_tables())
        return false;
    const int32_t h = render_size.height;
    int32_t *left = r3d_edge_buffers.left[channel];
    int32_t *right = r3d_edge_buffers.right[channel];
    std::fill(left, left + h, r3d_edge_empty_left);
    std::fill(right, right + h, r3d_edge_empty_right);
    if (!corners_near_frame(face, m))
        return false;
    edge edges[3];
    row_range rows;
    const int n = clipped_edges(face, edges, rows);
    const vector_lanes::lanes lanes = r3d_widest_lanes();
    for (int i = 0; i < n; ++i)
        walk_clipped(edges[i], left, right, lanes);
    return true;
}

// The fills' scan. A fill reads back only the rows its clipped edges reach, so only those
// rows are reset: the same pixels as with all h rows reset, at a cost that follows the
// triangle's height instead of the frame's. Afterwards rows.first..rows.last hold the
// triangle (empty when no edge is left).
bool scan_reached_rows(int channel, const obj3d_face *face, int m, row_range &rows)
{
    if (!r3d_channel_valid(channel) || !face || !frame_fits_tables())
        return false;
    edge edges[3];
    int n = 3;
    if (m >= 1 && corners_in_frame(face)) {
        // line_clip leaves an edge with both ends in the frame as it is.
        const obj3d_vertex *p0 = face->corner[0], *p1 = face->corner[1], *p2 = face->corner[2];
        edges[0] = {p0->screen_x, p0->screen_y, p1->screen_x, p1->screen_y};
        edges[1] = {p0->screen_x, p0->screen_y, p2->screen_x, p2->screen_y};
        edges[2] = {p1->screen_x, p1->screen_y, p2->screen_x, p2->screen_y};
        rows.first = std::min({p0->screen_y, p1->screen_y, p2->screen_y});
        rows.last = std::max({p0->screen_y, p1->screen_y, p2->screen_y});
    } else {
        if (!corners_near_frame(face, m))
            return false;
        n = clipped_edges(face, edges, rows);
        if (n == 0)
            return true;
    }
    int32_t *left = r3d_edge_buffers.left[channel];
    int32_t *right = r3d_edge_buffers.right[channel];
    std::fill(left + rows.first, left + rows.last + 1, r3d_edge_empty_left);
    std::fill(right + rows.first, right + rows.last + 1, r3d_edge_empty_right);
    const vector_lanes::lanes lanes = r3d_widest_lanes();
    for (int i = 0; i < n; ++i)
        walk_clipped(edges[i], left, right, lanes);
    return true;
}

// The row rule on the channel's tables: false for a row to skip, else its columns.
inline bool row_span(const int32_t *left, const int32_t *right, int32_t y, int32_t w, int32_t &first, int32_t &last)
{
    const int32_t l = left[y], r = right[y];
    if (l == r3d_edge_empty_left || r == r3d_edge_empty_right || l > r || r < 0 || l >= w)
        return false;
    first = std::max(l, 0);
    last = std::min(r, w - 1);
    return true;
}

// Scans the triangle and hands each span to put(y, first, last).
template <typename Put>
void each_span(int channel, const obj3d_face *face, int m, Put put)
{
    int32_t x, y;
    uint32_t coverage;
    if (r3d_channel_valid(channel) && face && frame_fits_tables() && small_triangle(face, x, y, coverage)) {
        for (int32_t r = 0; coverage != 0; ++r, coverage >>= tri_small_box) {
            const uint32_t run = coverage & 15;
            if (run != 0)
                put(y + r, x + std::countr_zero(run), x + std::bit_width(run) - 1);
        }
        return;
    }
    row_range rows;
    if (!scan_reached_rows(channel, face, m, rows))
        return;
    const int32_t w = render_size.width;
    const int32_t *left = r3d_edge_buffers.left[channel];
    const int32_t *right = r3d_edge_buffers.right[channel];
    for (int32_t y = rows.first; y <= rows.last; ++y) {
        int32_t first, last;
        if (row_span(left, right, y, w, first, last))
            put(y, first, last);
    }
}

// Scans the triangle and hands each span of dst to put_span(row, first, last, y).
template <typename PutSpan>
void fill_spans(uint32_t *dst, int channel, const obj3d_face *face, int m, PutSpan put_span)
{
    const int64_t w = render_size.width;
    each_span(channel, face, m,
              [&](int32_t y, int32_t first, int32_t last) { put_span(dst + y * w, first, last, y); });
}

// Adapts a per-pixel rule put(pixel, x, y) to a span.
template <typename Put>
auto per_pixel(Put put)
{
    return [put](uint32_t *row, int32_t first, int32_t last, int32_t y) {
        for (int32_t x = first; x <= last; ++x)
            put(row[x], x, y);
    };
}

int64_t floor_div(int64_t a, int64_t b) // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The pixels k0..k1 of the edge that lie in rows top..bottom (none when k0 > k1). The row of
// a pixel moves one way as k grows, so they are one run, found without walking.
void pixels_in_rows(const edge_pixels &p, int32_t top, int32_t bottom, int32_t &k0, int32_t &k1)
{
    int64_t lo, hi;
    if (!p.x_major) {
        // The row is major0 + dir * k.
        lo = p.dir > 0 ? int64_t{top} - p.major0 : int64_t{p.major0} - bottom;
        hi = p.dir > 0 ? int64_t{bottom} - p.major0 : int64_t{p.major0} - top;
    } else if (p.step == 0) {
        const auto row = static_cast<int32_t>(p.f >> 16);
        lo = row >= top && row <= bottom ? 0 : 1;
        hi = lo == 0 ? p.n : 0;
    } else {
        // top * 65536 <= f + k * step < (bottom + 1) * 65536.
        const int64_t to_top = p.f - int64_t{top} * 65536, past_bottom = p.f - (int64_t{bottom} + 1) * 65536;
        if (p.step > 0) {
            lo = -floor_div(to_top, p.step);
            hi = -floor_div(past_bottom, p.step) - 1;
        } else {
            lo = floor_div(past_bottom, -p.step) + 1;
            hi = floor_div(to_top, -p.step);
        }
    }
    k0 = static_cast<int32_t>(std::max<int64_t>(lo, 0));
    k1 = static_cast<int32_t>(std::min<int64_t>(hi, p.n));
}

// The column of pixel k of the edge.
int32_t column_of(const edge_pixels &p, int32_t k)
{
    return p.x_major ? p.major0 + p.dir * k : static_cast<int32_t>((p.f + k * p.step) >> 16);
}

uint32_t packed_colour(const uint8_t rgb[3])
{
    return static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

// Sixteen 16-bit values v through floor(v k / 127), k per lane (the tint's built-in rows;
// see tri_fill_tint).
__attribute__((target("avx2"))) inline __m256i tint_scaled_avx2(__m256i px16, __m256i k16)
{
    return builtin_blend_div127_avx2(_mm256_mullo_epi16(px16, k16));
}

// The tint through the built-in rows kb, kg, kr, eight pixels at a time from column x while
// eight fit up to last; returns the first column left. The unpacking and packing work within
// each 128-bit half, so the pixels keep their places.
__attribute__((target("avx2"))) int32_t tint_eights_avx2(uint32_t *row, int32_t x, int32_t last, int16_t kb, int16_t kg,
                                                          int16_t kr)
{
    const __m256i k16 = _mm256_setr_epi16(kb, kg, kr, 0, kb, kg, kr, 0, kb, kg, kr, 0, kb, kg, kr, 0);
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 7 <= last; x += 8) {
        auto *at = reinterpret_cast<__m256i *>(row + x);
        const __m256i px = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_packus_epi16(tint_scaled_avx2(_mm256_unpacklo_epi8(px, zero), k16),
                                                    tint_scaled_avx2(_mm256_unpackhi_epi8(px, zero), k16)));
    }
    return x;
}

} // namespace

int tri_edge_walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t *left, int32_t *right)
{
    edge e{x0, y0, x1, y1};
    row_range rows;
    if (!frame_fits_tables() || !clip_edge(e, rows))
        return 1;
    walk_clipped(e, left, right, r3d_widest_lanes());
    return 0;
}

bool tri_edge_scan(int channel, const obj3d_face *face, int m)
{
    return scan(channel, face, m);
}

uint16_t tri_small_coverage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    auto in_box = [](int32_t v) { return v >= 0 && v < tri_small_box; };
    if (!in_box(x0) || !in_box(y0) || !in_box(x1) || !in_box(y1) || !in_box(x2) || !in_box(y2))
        return 0;
    return small_coverage_of(x0, y0, x1, y1, x2, y2);
}

const uint16_t *tri_small_coverage_table()
{
    return small_coverage.data();
}

bool tri_small_boxes_drawn(int channel)
{
    return r3d_channel_valid(channel) && frame_fits_tables();
}

bool tri_row_span(int channel, int y, int32_t *first, int32_t *last)
{
    if (!r3d_channel_valid(channel) || !frame_fits_tables() || y < 0 || y >= render_size.height)
        return false;
    return row_span(r3d_edge_buffers.left[channel], r3d_edge_buffers.right[channel], y, render_size.width, *first,
                    *last);
}

void tri_fill_spans(int channel, const obj3d_face *face, tri_span_fn put, void *user)
{
    each_span(channel, face, 2, [&](int32_t y, int32_t first, int32_t last) { put(user, y, first, last); });
}

void tri_fill_spans_banded(int channel, const obj3d_face *face, int32_t band_rows, tri_band_fn wanted, tri_span_fn put,
                           void *user)
{
    if (!r3d_channel_valid(channel) || !face || !frame_fits_tables() || band_rows < 1)
        return;
    auto band_top = [band_rows](int32_t y) { return y - y % band_rows; };
    int32_t x, y;
    uint32_t coverage;
    if (small_triangle(face, x, y, coverage)) {
        // At most tri_small_box rows: the spans of each band are gathered first.
        fill_span_row spans[tri_small_box];
        int count = 0;
        for (int32_t r = 0; coverage != 0; ++r, coverage >>= tri_small_box) {
            const uint32_t run = coverage & 15;
            if (run != 0)
                spans[count++] = {y + r, x + std::countr_zero(run), x + static_cast<int32_t>(std::bit_width(run)) - 1};
        }
        for (int i = 0; i < count;) {
            const int32_t top = band_top(spans[i].y);
            int j = i;
            int32_t first = spans[i].first, last = spans[i].last;
            for (; j < count && band_top(spans[j].y) == top; ++j) {
                first = std::min(first, spans[j].first);
                last = std::max(last, spans[j].last);
            }
            if (wanted(user, top, first, last))
                for (int k = i; k < j; ++k)
                    put(user, spans[k].y, spans[k].first, spans[k].last);
            i = j;
        }
        return;
    }
    if (!corners_near_frame(face, 2))
        return;
    edge edges[3];
    row_range rows;
    const int n = clipped_edges(face, edges, rows);
    edge_pixels pixels[3];
    for (int i = 0; i < n; ++i)
        pixels[i] = pixels_of(edges[i]);
    const int32_t w = render_size.width;
    int32_t *left = r3d_edge_buffers.left[channel];
    int32_t *right = r3d_edge_buffers.right[channel];
    const vector_lanes::lanes lanes = r3d_widest_lanes();
    for (int32_t top = band_top(rows.first); top <= rows.last; top += band_rows) {
        const int32_t from = std::max(top, rows.first), to = std::min(top + band_rows - 1, rows.last);
        // Each edge's pixels in the band, and the columns they span: a row's span runs between
        // two of its edge pixels, so the band's spans lie within them.
        int32_t k0[3], k1[3];
        int32_t first = w, last = -1;
        for (int i = 0; i < n; ++i) {
            pixels_in_rows(pixels[i], from, to, k0[i], k1[i]);
            if (k0[i] > k1[i])
                continue;
            const int32_t a = column_of(pixels[i], k0[i]), b = column_of(pixels[i], k1[i]);
            first = std::min({first, a, b});
            last = std::max({last, a, b});
        }
        if (first > last || !wanted(user, top, first, last))
            continue;
        std::fill(left + from, left + to + 1, r3d_edge_empty_left);
        std::fill(right + from, right + to + 1, r3d_edge_empty_right);
        for (int i = 0; i < n; ++i)
            plot_pixels(pixels[i], k0[i], k1[i], left, right, lanes);
        for (int32_t row = from; row <= to; ++row) {
            int32_t span_first, span_last;
            if (row_span(left, right, row, w, span_first, span_last))
                put(user, row, span_first, span_last);
        }
    }
}

void tri_fill(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3])
{
    const uint32_t c = packed_colour(rgb);
    fill_spans(dst, channel, face, 2,
               [c](uint32_t *row, int32_t first, int32_t last, int32_t) { std::fill(row + first, row + last + 1, c); });
}

void tri_fill_alpha(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3], int alpha)
{
    const int k = (alpha & 255) >> 1;
    const uint8_t *keep = coltab[127 - k];
    const uint32_t cb = coltab[k][rgb[2]], cg = coltab[k][rgb[1]], cr = coltab[k][rgb[0]];
    fill_spans(dst, channel, face, 2, per_pixel([=](uint32_t &p, int32_t, int32_t) {
        uint32_t b = (keep[p & 255] + cb) & 255;
        uint32_t g = (keep[(p >> 8) & 255] + cg) & 255;
        uint32_t r = (keep[(p >> 16) & 255] + cr) & 255;
        p = 0xFF000000u | r << 16 | g << 8 | b;
    }));
}

void tri_fill_blend_image(uint32_t *dst, int channel, const obj3d_face *face, const uint32_t *src, int alpha)
{
    const int k = (alpha & 255) >> 1;
    const uint8_t *take = coltab[k];
    const uint8_t *keep = coltab[127 - k];
    const int64_t w = render_size.width;
    fill_spans(dst, channel, face, 2, per_pixel([=](uint32_t &p, int32_t x, int32_t y) {
        const uint32_t s = src[y * w + x];
        uint32_t b = (take[s & 255] + keep[p & 255]) & 255;
        uint32_t g = (take[(s >> 8) & 255] + keep[(p >> 8) & 255]) & 255;
        uint32_t r = (take[(s >> 16) & 255] + keep[(p >> 16) & 255]) & 255;
        p = 0xFF000000u | r << 16 | g << 8 | b;
    }));
}

void tri_fill_tint(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3])
{
    const int kb = rgb[2] >> 1, kg = rgb[1] >> 1, kr = rgb[0] >> 1;
    const uint8_t *tb = coltab[kb];
    const uint8_t *tg = coltab[kg];
    const uint8_t *tr = coltab[kr];
    auto pixel = [=](uint32_t &p) {
        p = static_cast<uint32_t>(tr[(p >> 16) & 255]) << 16 | static_cast<uint32_t>(tg[(p >> 8) & 255]) << 8 |
            tb[p & 255];
    };
    if (!coltab_row_built_in(kb) || !coltab_row_built_in(kg) || !coltab_row_built_in(kr)) {
        fill_spans(dst, channel, face, 8, per_pixel([=](uint32_t &p, int32_t, int32_t) { pixel(p); }));
        return;
    }
    // The built-in rows (0..127) give floor(v k / 127): worked out eight or four pixels at a
    // time, the high half of v k x 33027 shifted by 6 being exact over 0 .. 127 x 255; byte 3
    // gets k 0.
    const __m128i k16 = _mm_setr_epi16(static_cast<int16_t>(kb), static_cast<int16_t>(kg), static_cast<int16_t>(kr),
                                       0, static_cast<int16_t>(kb), static_cast<int16_t>(kg),
                                       static_cast<int16_t>(kr), 0);
    auto scaled = [&](__m128i px16) {
        return builtin_blend_div127(_mm_mullo_epi16(px16, k16));
    };
    const bool eights = r3d_widest_lanes() >= vector_lanes::lanes::avx2;
    fill_spans(dst, channel, face, 8, [&](uint32_t *row, int32_t first, int32_t last, int32_t) {
        int32_t x = first;
        if (eights && last - first >= 7)
            x = tint_eights_avx2(row, x, last, static_cast<int16_t>(kb), static_cast<int16_t>(kg),
                                 static_cast<int16_t>(kr));
        for (; x + 3 <= last; x += 4) {
            auto *at = reinterpret_cast<__m128i *>(row + x);
            const __m128i px = _mm_loadu_si128(at);
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(at, _mm_packus_epi16(scaled(_mm_unpacklo_epi8(px, zero)),
                                                  scaled(_mm_unpackhi_epi8(px, zero))));
        }
        for (; x <= last; ++x)
            pixel(row[x]);
    });
}
