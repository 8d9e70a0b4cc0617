// Perspective-correct textured triangles and the shrunken face copy.
#include "r3d/triangle.h"

#include "gfx/picture.h"
#include "r3d/settled_pixels.h"
#include "r3d/span_columns.h"
#include "r3d/stepped_sum.h"

#include <algorithm>
#include <bit>
#include <emmintrin.h>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

const uint32_t *r3d_texture_rows[r3d_channel_count][r3d_texture_table_rows];
namespace {

// A face copy with its own three corner records; one per thread, so that decks drawing
// on different threads do not overwrite each other's copy.
struct shrink_record {
    obj3d_face face;
    obj3d_vertex corners[3];
};
thread_local shrink_record r3d_shrink_face;

// The texture each channel's row table was last built for; the table is rebuilt only
// when the face brings another one (same addresses either way).
struct built_texture {
    const uint8_t *pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
built_texture texture_built[r3d_channel_count];

void build_rows(int channel, const picture *tex)
{
    built_texture &b = texture_built[channel];
    if (b.pixels == tex->pixels && b.width == tex->width && b.height == tex->height)
        return;
    const uint32_t *pixels = reinterpret_cast<const uint32_t *>(tex->pixels);
    const uint32_t **rows = r3d_texture_rows[channel];
    for (int y = 0; y < r3d_texture_table_rows; ++y)
        rows[y] = pixels + static_cast<int64_t>(std::min(y, tex->height - 1)) * tex->width;
    b = {tex->pixels, tex->width, tex->height};
}

// Values interpolated along an edge and a row: screen x, u*(w-1)/z, v*(h-1)/z and 1/z.
struct edge_state {
    double x, u, v, z;
};

edge_state operator+(const edge_state &a, const edge_state &b)
{
    return {a.x + b.x, a.u + b.u, a.v + b.v, a.z + b.z};
}

edge_state operator*(const edge_state &a, double s)
{
    return {a.x * s, a.u * s, a.v * s, a.z * s};
}

struct corner_state {
    int64_t y;
    edge_state e;
};

// Change of the values per row from p down to q; none when they share a row.
edge_state row_gradient(const corner_state &p, const corner_state &q)
{
    if (q.y == p.y)
        return {0, 0, 0, 0};
    const double dy = static_cast<double>(q.y - p.y);
    return {(q.e.x - p.e.x) / dy, (q.e.u - p.e.u) / dy, (q.e.v - p.e.v) / dy, (q.e.z - p.e.z) / dy};
}

// Steps an edge state over rows that are not drawn, one row at a time as the drawn rows
// are; a run longer than any frame is taken in one step.
void step_rows(edge_state &s, const edge_state &g, int64_t count)
{
    constexpr int64_t longest_run = 1 << 16;
    if (count > longest_run) {
        s = s + g * static_cast<double>(count);
        return;
    }
    for (int64_t i = 0; i < count; ++i)
        s = s + g;
}

// One row's span ready to draw: its row of the frame, the pixels left (x .. stop - 1) and the
// texture walk's values at pixel x.
struct span_walk {
    uint32_t *out;
    int32_t x, stop;
    __m128d uv, duv;
    double z, dz;
    bool flat; // z stays exactly 1 along the row, so the division by it is left out
};

// Ends w at its last open pixel; false when it has none. This is settled_last_open with its
// first step, the span's last word, taken here: the same word under the same mask, so the
// same answer. Most spans of thin faces lie within one or two words, and a covered row is
// then done without the call; only a span reaching back past a settled last word goes on
// to settled_last_open.
bool open_to(const uint64_t *row, span_walk &w)
{
    if (w.stop <= w.x)
        return false;
    const int32_t word = (w.stop - 1) / 64, base = word * 64;
    const int32_t from = std::max(w.x - base, 0), to = w.stop - base;
    const uint64_t upto = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    const uint64_t open = ~row[word] & upto & (~uint64_t{0} << from);
    if (open) {
        w.stop = base + 64 - std::countl_zero(open);
        return true;
    }
    if (from > 0)
        return false;
    w.stop = settled_last_open(row, w.x, base) + 1;
    return w.stop > w.x;
}

// One row between two edge states: its left and right edge, the pixel count its texture walk
// divides by, and its columns.
struct row_span {
    const edge_state *l, *r;
    double n;
    r3d_span_columns columns;
};

// Draws one row of the triangle between two edge states.
struct span_drawer {
    uint32_t *dst;
    int32_t width;
    const uint32_t *const *rows;
    int32_t last_column;
    r3d_settled_pixels *settled; // null: every pixel of a span is drawn

    // The row between a and b; false when it has no pixel in the frame.
    bool span_of(const edge_state &a, const edge_state &b, row_span &s) const
    {
        s.l = a.x <= b.x ? &a : &b;
        s.r = a.x <= b.x ? &b : &a;
        const double lx = s.l->x, rx = s.r->x;
        if (rx - lx <= 0 || rx <= 0 || lx >= width)
            return false;
        s.n = (1.0 - lx) + rx;
        s.columns = r3d_columns_of(lx, s.n, width);
        return true;
    }

    // The row's first pixels, as far as the settled pixels leave them: false when it has no
    // open pixel. Only these few steps are taken for a row that is wholly covered.
    bool reach(int64_t y, const edge_state &a, const edge_state &b, row_span &s, span_walk &w) const
    {
        if (!span_of(a, b, s))
            return false;
        w.x = s.columns.x;
        w.stop = s.columns.stop;
        return !settled || open_to(settled->row(static_cast<int32_t>(y)), w);
    }

    // Sets up the texture walk of row y's span s from its first column (w.x) on.
    void start_walk(int64_t y, const row_span &s, span_walk &w) const
    {
        const edge_state &l = *s.l, &r = *s.r;
        const double n = s.n;
        const double du = (r.u - l.u) / n, dv = (r.v - l.v) / n, dz = (r.z - l.z) / n;
        double u = l.u, v = l.v, z = l.z;
        if (s.columns.starts_left) {
            u = u - du * l.x;
            v = v - dv * l.x;
            z = z - dz * l.x;
        }
        w.out = dst ? dst + y * width : nullptr; // none when only covering
        // u and v travel together in one SSE2 register: one division instruction gives
        // both quotients, each correctly rounded as two scalar divisions would be.
        w.uv = _mm_set_pd(v, u);
        w.duv = _mm_set_pd(dv, du);
        w.z = z;
        w.dz = dz;
        // A flat face (every corner at depth 1, as a rotozoomed picture) keeps z at exactly 1
        // along the row: the quotients are u and v themselves. The settled walk always
        // divides (the same quotients).
        w.flat = !settled && z == 1.0 && dz == 0.0;
    }

    // The span of row y between a and b; false when it has no pixel in the frame. With
    // settled pixels the row ends at its last open pixel.
    bool begin(int64_t y, const edge_state &a, const edge_state &b, span_walk &w) const
    {
        row_span s;
        if (!reach(y, a, b, s, w))
            return false;
        start_walk(y, s, w);
        return true;
    }

    // Draws w's pixels up to column to (at most its stop) and moves w on to there.
    void put(span_walk &w, int32_t to) const
    {
        const __m128d limit = _mm_set_pd(r3d_texture_table_rows - 1, last_column);
        const __m128d zero = _mm_setzero_pd();
        int32_t x = w.x;
        __m128d uv = w.uv;
        const __m128d duv = w.duv;
        if (w.flat) {
            for (; x < to; ++x) {
                const __m128d q = _mm_min_pd(_mm_max_pd(uv, zero), limit);
                const __m128i t = _mm_cvttpd_epi32(q);
                const int32_t tu = _mm_cvtsi128_si32(t);
                const int32_t tv = _mm_cvtsi128_si32(_mm_shuffle_epi32(t, 1));
                w.out[x] = rows[tv][tu];
                uv = _mm_add_pd(uv, duv);
            }
        } else {
            double z = w.z;
            for (; x < to; ++x) {
                __m128d q = _mm_div_pd(uv, _mm_set1_pd(z));
                // Held to 0..limit; NaN and negative quotients give 0 (max/min pick the
                // second operand when one is NaN).
                q = _mm_min_pd(_mm_max_pd(q, zero), limit);
                const __m128i t = _mm_cvttpd_epi32(q);
                const int32_t tu = _mm_cvtsi128_si32(t);
                const int32_t tv = _mm_cvtsi128_si32(_mm_shuffle_epi32(t, 1));
                w.out[x] = rows[tv][tu];
                uv = _mm_add_pd(uv, duv);
                z += w.dz;
            }
            w.z = z;
        }
        w.x = x;
        w.uv = uv;
    }

    // Settled stretches at least this long are passed over through r3d_stepped_sum; shorter
    // ones step by step, which costs less than finding the sums' stretches.
    static constexpr int32_t long_skip = 48;

    // Row y with settled pixels: they keep their value. The walk still takes their steps one
    // by one, so that every open pixel gets the values it gets when the whole span is drawn.
    // s and w as reach left them for a row with an open pixel.
    void draw_unsettled(int64_t y, const row_span &s, span_walk &w) const
    {
        start_walk(y, s, w);
        uint64_t *bits = settled->row(static_cast<int32_t>(y));
        while (w.x < w.stop) {
            const int32_t open = settled_find(bits, w.x, w.stop, false);
            if (open - w.x >= long_skip) {
                // A long settled stretch: its additions worked out at once, exactly.
                alignas(16) double uv[2], duv[2];
                _mm_store_pd(uv, w.uv);
                _mm_store_pd(duv, w.duv);
                const int64_t k = open - w.x;
                w.uv = _mm_set_pd(r3d_stepped_sum(uv[1], duv[1], k), r3d_stepped_sum(uv[0], duv[0], k));
                w.z = r3d_stepped_sum(w.z, w.dz, k);
                w.x = open;
            }
            for (; w.x < open; ++w.x) {
                w.uv = _mm_add_pd(w.uv, w.duv);
                w.z += w.dz;
            }
            const int32_t closed = settled_find(bits, open, w.stop, true);
            put(w, closed);
            settled_mark(bits, open, closed);
        }
    }
};

// Columns drawn of every span before the next columns are begun. A turned picture walks
// its texture across many rows along one frame row, every pixel on another cache line and
// often another page; the next frame row reads about the same lines again. Drawn in blocks
// this wide, the lines and pages of one block stay at hand from row to row. A triangle writes
// each pixel once, so the order leaves the picture as it is.
constexpr int32_t span_block_columns = 64;

void draw_spans(const span_drawer &drawer, std::vector<span_walk> &spans)
{
    int32_t left = INT32_MAX, right = 0;
    for (const span_walk &w : spans) {
        left = std::min(left, w.x);
        right = std::max(right, w.stop);
    }
    for (int32_t block = left; block < right; block += span_block_columns) {
        const int32_t to = block + span_block_columns;
        for (span_walk &w : spans)
            drawer.put(w, std::min(to, w.stop));
    }
}

// Walks the rows of the triangle with corners c (sorted by y) that lie in the frame's h rows,
// top to bottom: each row first steps both edges, then row(y, shorter edge, longer edge)
// takes it, so row y shows the edges of row y + 1.
template <typename Row>
void walk_rows(const corner_state (&c)[3], int32_t h, Row &&row)
{
    const corner_state &a = c[0], &b = c[1], &cc = c[2];
    const edge_state g_ab = row_gradient(a, b), g_bc = row_gradient(b, cc), g_ac = row_gradient(a, cc);
    edge_state longer = a.e, shorter = a.e;
    if (a.y < b.y) {
        if (b.y < 0) {
            step_rows(shorter, g_ab, b.y - a.y);
            step_rows(longer, g_ac, b.y - a.y);
        } else {
            int64_t y = a.y;
            if (y < 0) {
                shorter = a.e + g_ab * static_cast<double>(-a.y);
                longer = a.e + g_ac * static_cast<double>(-a.y);
                y = 0;
            }
            for (; y < b.y; ++y) {
                if (y >= h)
                    return;
                shorter = shorter + g_ab;
                longer = longer + g_ac;
                row(y, shorter, longer);
            }
        }
    } else {
        shorter = b.e;
    }

    int64_t y = b.y;
    if (y < 0) {
        shorter = shorter + g_bc * static_cast<double>(-b.y);
        longer = longer + g_ac * static_cast<double>(-b.y);
        y = 0;
    }
    for (; y < cc.y && y < h; ++y) {
        shorter = shorter + g_bc;
        longer = longer + g_ac;
        row(y, shorter, longer);
    }
}

// The spans of the triangle being drawn, kept from triangle to triangle (one list a thread).
thread_local std::vector<span_walk> r3d_spans;

// Draws the face (settled: only its open pixels, which then settle), or with cover set only
// settles in cover the pixels the face draws, leaving dst as it is.
void draw_textured(uint32_t *dst, int32_t channel, const obj3d_face *face, r3d_settled_pixels *settled,
                   r3d_settled_pixels *cover = nullptr)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (!r3d_channel_valid(channel) || !face || w <= 0 || h <= 0)
        return;
    const picture *tex = face->texture;
    if (!tri_texture_drawable(tex))
        return;
    if (settled && (settled->width() != w || settled->height() != h))
        return;
    if (cover && (cover->width() != w || cover->height() != h))
        return;
    build_rows(channel, tex);

    const float tw = static_cast<float>(tex->width - 1), th = static_cast<float>(tex->height - 1);
    corner_state c[3];
    for (int i = 0; i < 3; ++i) {
        const obj3d_vertex *p = face->corner[i];
        const double z = 1.0 / static_cast<double>(p->cam_z);
        c[i] = {p->screen_y, {static_cast<double>(p->screen_x), static_cast<double>(p->u * tw) * z,
                              static_cast<double>(p->v * th) * z, z}};
    }
    if (c[0].y > c[1].y)
        std::swap(c[0], c[1]);
    if (c[1].y > c[2].y)
        std::swap(c[1], c[2]);
    if (c[0].y > c[1].y)
        std::swap(c[0], c[1]);

    const span_drawer drawer{dst, w, r3d_texture_rows[channel], tex->width - 1, settled};
    if (cover) {
        // Only the columns: no texture walk is set up.
        walk_rows(c, h, [&](int64_t y, const edge_state &p, const edge_state &q) {
            row_span s;
            if (drawer.span_of(p, q, s))
                settled_mark(cover->row(static_cast<int32_t>(y)), s.columns.x, s.columns.stop);
        });
        return;
    }
    if (settled) {
        // Most rows of faces drawn near to far are covered already: reach finds that in the
        // loop, and only a row with an open pixel goes on to draw_unsettled.
        walk_rows(c, h, [&](int64_t y, const edge_state &p, const edge_state &q) {
            row_span s;
            span_walk walk;
            if (drawer.reach(y, p, q, s, walk))
                drawer.draw_unsettled(y, s, walk);
        });
        return;
    }
    std::vector<span_walk> &spans = r3d_spans;
    spans.clear();
    // A texture that shares memory with the frame (a frame drawn into itself) reads what
    // earlier rows wrote: its rows keep their order.
    const auto tex_first = reinterpret_cast<uintptr_t>(tex->pixels);
    const uintptr_t tex_end = tex_first + static_cast<uintptr_t>(tex->width) * static_cast<uintptr_t>(tex->height) * 4;
    const auto frame_first = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t frame_end = frame_first + static_cast<uintptr_t>(w) * static_cast<uintptr_t>(h + 1) * 4;
    const bool apart = tex_end <= frame_first || frame_end <= tex_first;
    walk_rows(c, h, [&](int64_t y, const edge_state &p, const edge_state &q) {
        span_walk walk;
        if (!drawer.begin(y, p, q, walk))
            return;
        // A walk that moves along the texture's rows at least twice as fast as across them
        // reads the lines in order, which the processor streams ahead of the drawing: drawn
        // at once. Steeper walks are drawn in blocks of columns (draw_spans).
        alignas(16) double step[2];
        _mm_store_pd(step, walk.duv);
        if (apart && 2 * std::fabs(step[1]) > std::fabs(step[0]))
            spans.push_back(walk);
        else
            drawer.put(walk, walk.stop);
    });
    draw_spans(drawer, spans);
}

} // namespace

void tri_textured(uint32_t *dst, int32_t channel, const obj3d_face *face)
{
    draw_textured(dst, channel, face, nullptr);
}

void tri_textured_unsettled(uint32_t *dst, int32_t channel, const obj3d_face *face, r3d_settled_pixels &settled)
{
    draw_textured(dst, channel, face, &settled);
}

void tri_textured_cover(int32_t channel, const obj3d_face *face, r3d_settled_pixels &cover)
{
    draw_textured(nullptr, channel, face, nullptr, &cover);
}

bool tri_texture_drawable(const picture *tex)
{
    return tex && tex->type == 2 && tex->pixels && tex->width > 0 && tex->height > 0;
}

obj3d_face *tri_face_shrink(const obj3d_face *face, float factor)
{
    shrink_record &s = r3d_shrink_face;
    s.face = *face;
    for (int i = 0; i < 3; ++i) {
        s.corners[i] = *face->corner[i];
        s.face.corner[i] = &s.corners[i];
    }
    const float cx = static_cast<float>(int64_t{s.corners[0].screen_x} + s.corners[1].screen_x + s.corners[2].screen_x) / 3.0f;
    const float cy = static_cast<float>(int64_t{s.corners[0].screen_y} + s.corners[1].screen_y + s.corners[2].screen_y) / 3.0f;
    auto moved = [factor](int32_t p, float centre) {
        double v = std::trunc((static_cast<double>(p) - centre) * factor + centre);
        return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    for (obj3d_vertex &v : s.corners) {
        v.screen_x = moved(v.screen_x, cx);
        v.screen_y = moved(v.screen_y, cy);
    }
    return &s.face;
}
