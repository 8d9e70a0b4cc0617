// Bowyer-Watson triangulation over a sliding window of pooled points.
#include "kernels/vectorize.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int pool_size = 2048;
constexpr int pool_copy = 1024;
// Redraws allowed for one point before a repeated place is accepted, so that the scatter
// never loops for ever.
constexpr int max_redraws = 4096;

struct triangulation {
    vectorize_pool &pool;
    int count = 0;       // triangles in use
    int point_count = 0; // work points in use
    int max_triangles, max_points, max_edges;

    explicit triangulation(vectorize_pool &p)
        : pool(p), max_triangles(18 * p.capacity), max_points(73 * p.capacity + 3), max_edges(3 * p.capacity) {}

    vectorize_point &pt(int i) { return pool.work_points[i]; }

    bool add(int a, int b, int c, uint32_t colour = 0)
    {
        if (count >= max_triangles)
            return false;
        pool.triangles[count] = {a, b, c, 0.0f, 0.0f, -1.0f, colour};
        pool.complete[count] = 0;
        ++count;
        return true;
    }

    void remove(int t)
    {
        --count;
        pool.triangles[t] = pool.triangles[count];
        pool.complete[t] = pool.complete[count];
    }

    void circle(vectorize_triangle &t)
    {
        const vectorize_point p1 = pt(t.a), p2 = pt(t.b), p3 = pt(t.c);
        const float A = p2.x - p1.x, B = p2.y - p1.y, C = p3.x - p1.x, D = p3.y - p1.y;
        const float E = A * (p1.x + p2.x) + B * (p1.y + p2.y);
        const float F = C * (p1.x + p3.x) + D * (p1.y + p3.y);
        const float G = 2.0f * (A * (p3.y - p2.y) - B * (p3.x - p2.x));
        t.cx = (D * E - B * F) / G;
        t.cy = (A * F - C * E) / G;
        const float ex = p1.x - t.cx, ey = p1.y - t.cy;
        t.r2 = ex * ex + ey * ey;
    }

    // Inserts point p; returns false (leaving the triangulation as it was) when the cavity
    // or the new triangles would outgrow the arrays.
    bool insert(int p)
    {
        const float xp = pt(p).x, yp = pt(p).y;
        // First find the cavity without changing anything, so a refused insertion leaves
        // the triangulation whole.
        int edges = 0, inside = 0;
        for (int t = 0; t < count; ++t) {
            if (pool.complete[t])
                continue;
            vectorize_triangle &tri = pool.triangles[t];
            if (tri.r2 < 0)
                circle(tri);
            const float dy = yp - tri.cy, dx = xp - tri.cx;
            if (dx * dx + dy * dy < tri.r2)
                ++inside;
        }
        edges = 3 * inside;
        if (edges > max_edges || count - inside + edges > max_triangles)
            return false;

        int recorded = 0;
        for (int t = 0; t < count;) {
            if (pool.complete[t]) {
                ++t;
                continue;
            }
            vectorize_triangle &tri = pool.triangles[t];
            const float dy = yp - tri.cy, dx = xp - tri.cx;
            if (dy * dy > tri.r2)
                pool.complete[t] = 1;
            if (dx * dx + dy * dy < tri.r2) {
                pool.edges[recorded++] = {tri.a, tri.b};
                pool.edges[recorded++] = {tri.b, tri.c};
                pool.edges[recorded++] = {tri.c, tri.a};
                remove(t);
                continue;
            }
            ++t;
        }
        for (int e = 0; e < recorded; ++e)
            for (int f = e + 1; f < recorded; ++f) {
                vectorize_edge &ee = pool.edges[e], &ff = pool.edges[f];
                if (ee.from == ff.to && ee.to == ff.from && ee.from != -1) {
                    ee = {-1, -1};
                    ff = {-1, -1};
                }
            }
        for (int e = 0; e < recorded; ++e)
            if (pool.edges[e].from != -1 || pool.edges[e].to != -1)
                add(pool.edges[e].from, pool.edges[e].to, p);
        return true;
    }
};

uint32_t sample(const vectorize_pool &pool, const uint32_t *pixels, int stride, vectorize_point p)
{
    // Points lie in the pool's rectangle; the clamp keeps a pool built for another frame size
    // from reading outside this one's rows.
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    x = std::clamp(x, 0, pool.xmax < 0 ? 0 : pool.xmax);
    y = std::clamp(y, 0, pool.ymax < 0 ? 0 : pool.ymax);
    return pixels[x + static_cast<int64_t>(y) * stride];
}

vectorize_point midpoint(vectorize_point a, vectorize_point b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

} // namespace

void pfx_vectorize_points_free(vectorize_pool *pool)
{
    std::free(pool->work_points);
    std::free(pool->pool_points);
    std::free(pool->edges);
    std::free(pool->complete);
    std::free(pool->triangles);
    *pool = vectorize_pool{};
}

int pfx_vectorize_points_init(vectorize_pool *pool, int capacity, int xmin, int ymin, int xmax, int ymax)
{
    pfx_vectorize_points_free(pool);
    if (capacity < 1)
        return 0;
    const float xlo = static_cast<float>(xmin - 1), xhi = static_cast<float>(xmax + 1);
    const float ylo = static_cast<float>(ymin - 1), yhi = static_cast<float>(ymax + 1);
    const float xmid = (xlo + xhi) * 0.5f, ymid = (ylo + yhi) * 0.5f;
    const float d = std::max(xhi - xlo, yhi - ylo);
    pool->super_corners[0] = {xmid - 2 * d, ymid - d};
    pool->super_corners[1] = {xmid, ymid + d};
    pool->super_corners[2] = {xmid + 2 * d, ymid - d};

    const size_t cap = static_cast<size_t>(capacity);
    pool->work_points = static_cast<vectorize_point *>(std::calloc(73 * cap + 3, sizeof(vectorize_point)));
    pool->pool_points = static_cast<vectorize_point *>(std::calloc(pool_size + pool_copy, sizeof(vectorize_point)));
    pool->edges = static_cast<vectorize_edge *>(std::calloc(3 * cap, sizeof(vectorize_edge)));
    pool->complete = static_cast<uint8_t *>(std::calloc(18 * cap, 1));
    pool->triangles = static_cast<vectorize_triangle *>(std::calloc(18 * cap, sizeof(vectorize_triangle)));
    if (!pool->work_points || !pool->pool_points || !pool->edges || !pool->complete || !pool->triangles) {
        pfx_vectorize_points_free(pool);
        return 0;
    }
    pool->capacity = capacity;
    pool->xmin = xmin;
    pool->ymin = ymin;
    pool->xmax = xmax;
    pool->ymax = ymax;

    // Places a draw can land on: the rectangle, and column or row 0, where a draw left of
    // xmin or above ymin is put. A map of the places taken answers "taken?" at once, and
    // once every place is taken no redraw can help: the draw is kept as it is.
    const int map_x0 = std::min(0, xmin), map_y0 = std::min(0, ymin);
    const int map_w = std::max(1, xmax - map_x0 + 1), map_h = std::max(1, ymax - map_y0 + 1);
    const int64_t places = int64_t{std::max(1, xmax - xmin + 1 + (xmin > 0 ? 1 : 0))} *
                           std::max(1, ymax - ymin + 1 + (ymin > 0 ? 1 : 0));
    std::vector<uint8_t> taken(static_cast<size_t>(map_w) * static_cast<size_t>(map_h), 0);
    int64_t places_taken = 0;

    const int span_x = xmax - xmin + 80, span_y = ymax - ymin + 80;
    for (int i = 0; i < pool_size; ++i) {
        for (int attempt = 0;; ++attempt) {
            const int r1 = sys_rand(), r2 = sys_rand();
            int x = xmin + r1 % span_x - 40, y = ymin + r2 % span_y - 40;
            if (x < xmin)
                x = 0;
            if (x > xmax)
                x = xmax;
            if (y < ymin)
                y = 0;
            if (y > ymax)
                y = ymax;
            uint8_t &place = taken[static_cast<size_t>(std::clamp(y - map_y0, 0, map_h - 1)) * map_w +
                                   std::clamp(x - map_x0, 0, map_w - 1)];
            if (!place || places_taken >= places || attempt >= max_redraws) {
                pool->pool_points[i] = {static_cast<float>(x), static_cast<float>(y)};
                if (!place) {
                    place = 1;
                    ++places_taken;
                }
                break;
            }
        }
    }
    std::copy(pool->pool_points, pool->pool_points + pool_copy, pool->pool_points + pool_size);
    return 1;
}

void delaunay_triangulate(vectorize_pool *pool, const uint32_t *pixels, int stride,
                          vectorize_triangle **triangles, int *triangle_count,
                          vectorize_point **points, int *point_count, int n)
{
    *triangles = pool->triangles;
    *points = pool->work_points;
    *triangle_count = 0;
    *point_count = 0;
    if (pool->capacity < 1)
        return;
    n = std::clamp(n, 0, std::min(pool->capacity, pool_copy));

    const int start = pool->window_start % pool_size;
    std::copy(pool->pool_points + start, pool->pool_points + start + n, pool->work_points);
    std::stable_sort(pool->work_points, pool->work_points + n,
                     [](const vectorize_point &a, const vectorize_point &b) { return a.y < b.y; });
    pool->window_start = start + n / 8;

    triangulation tr(*pool);
    for (int k = 0; k < 3; ++k)
        pool->work_points[n + k] = pool->super_corners[k];
    tr.add(n, n + 1, n + 2);
    for (int p = 0; p < n; ++p)
        tr.insert(p);
    for (int t = 0; t < tr.count;) {
        const vectorize_triangle &tri = pool->triangles[t];
        if (tri.a >= n || tri.b >= n || tri.c >= n)
            tr.remove(t);
        else
            ++t;
    }

    // Colour pass: triangles appended here are not visited again.
    int np = n;
    const int original = tr.count;
    auto push = [&](vectorize_point p) {
        pool->work_points[np] = p;
        return np++;
    };
    for (int t = 0; t < original; ++t) {
        // Each split appends at most 5 triangles and 4 points; stop splitting when full.
        const bool room = tr.count + 5 <= tr.max_triangles && np + 4 <= tr.max_points;
        vectorize_triangle &tri = pool->triangles[t];
        const int a = tri.a, b = tri.b, c = tri.c;
        const vectorize_point P0 = pool->work_points[a], P1 = pool->work_points[b], P2 = pool->work_points[c];
        const uint32_t c0 = sample(*pool, pixels, stride, P0), c1 = sample(*pool, pixels, stride, P1),
                       c2 = sample(*pool, pixels, stride, P2);
        if ((c0 == c1 && c1 == c2) || !room) {
            tri.colour = c0;
            continue;
        }
        if (c0 == c1) {
            const int m02 = push(midpoint(P0, P2)), m12 = push(midpoint(P1, P2));
            pool->triangles[t] = {a, b, m02, 0, 0, -1.0f, c0};
            tr.add(m12, b, m02, c0);
            tr.add(m12, c, m02, c2);
        } else if (c0 == c2) {
            const int m01 = push(midpoint(P0, P1)), m12 = push(midpoint(P1, P2));
            pool->triangles[t] = {a, c, m01, 0, 0, -1.0f, c0};
            tr.add(m12, c, m01, c0);
            tr.add(m12, b, m01, c1);
        } else if (c1 == c2) {
            const int m01 = push(midpoint(P0, P1)), m02 = push(midpoint(P0, P2));
            pool->triangles[t] = {b, c, m01, 0, 0, -1.0f, c1};
            tr.add(m02, c, m01, c1);
            tr.add(m02, a, m01, c0);
        } else {
            const int m01 = push(midpoint(P0, P1)), m02 = push(midpoint(P0, P2)), m12 = push(midpoint(P1, P2));
            const int z = push({((P0.x + P1.x) + P2.x) / 3.0f, ((P0.y + P1.y) + P2.y) / 3.0f});
            pool->triangles[t] = {a, m01, m02, 0, 0, -1.0f, c0};
            tr.add(z, m01, m02, c0);
            tr.add(b, m12, m01, c1);
            tr.add(z, m12, m01, c1);
            tr.add(c, m02, m12, c2);
            tr.add(z, m02, m12, c2);
        }
    }
    *triangle_count = tr.count;
    *point_count = np;
}
