#include "kernels/vectorize.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

struct pool_guard {
    vectorize_pool pool;
    pool_guard(int capacity, int w, int h)
    {
        sys_srand(622);
        EXPECT_EQ(pfx_vectorize_points_init(&pool, capacity, 0, 0, w - 1, h - 1), 1);
    }
    ~pool_guard() { pfx_vectorize_points_free(&pool); }
};

struct result {
    vectorize_triangle *tris;
    int tri_count;
    vectorize_point *points;
    int point_count;
};

result run(vectorize_pool &pool, const std::vector<uint32_t> &frame, int stride, int n)
{
    result r{};
    delaunay_triangulate(&pool, frame.data(), stride, &r.tris, &r.tri_count, &r.points, &r.point_count, n);
    return r;
}

double signed_area(const result &r, const vectorize_triangle &t)
{
    const vectorize_point a = r.points[t.a], b = r.points[t.b], c = r.points[t.c];
    return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

} // namespace

TEST(Vectorize, PoolPointsAreDistinctInsideAndOftenOnBorders)
{
    pool_guard g(1000, 160, 120);
    std::set<std::pair<float, float>> seen;
    int on_left = 0;
    for (int i = 0; i < 2048; ++i) {
        const vectorize_point p = g.pool.pool_points[i];
        EXPECT_TRUE(seen.insert({p.x, p.y}).second) << i;
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 159);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 119);
        on_left += p.x == 0;
    }
    EXPECT_GT(on_left, 100);
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(g.pool.pool_points[2048 + i].x, g.pool.pool_points[i].x);
}

TEST(Vectorize, UniformFrameTilesTheRectangleWithoutSplits)
{
    const int w = 160, h = 120;
    pool_guard g(1000, w, h);
    std::vector<uint32_t> frame(w * h, 0x00336699u);
    result r = run(g.pool, frame, w, 400);
    EXPECT_EQ(r.point_count, 400);
    ASSERT_GT(r.tri_count, 0);
    double area = 0;
    for (int t = 0; t < r.tri_count; ++t) {
        EXPECT_EQ(r.tris[t].colour, 0x00336699u);
        area += std::abs(signed_area(r, r.tris[t]));
    }
    // The triangles cover the hull of the points, which reaches the clamped borders.
    EXPECT_NEAR(area, (w - 1) * (h - 1), (w - 1) * (h - 1) * 0.02);
}

TEST(Vectorize, NoPointsGiveNoTriangles)
{
    pool_guard g(1000, 64, 64);
    std::vector<uint32_t> frame(64 * 64, 0);
    result r = run(g.pool, frame, 64, 0);
    EXPECT_EQ(r.tri_count, 0);
    EXPECT_EQ(r.point_count, 0);
}

TEST(Vectorize, WindowSlidesAndWraps)
{
    pool_guard g(1000, 64, 64);
    std::vector<uint32_t> frame(64 * 64, 0);
    run(g.pool, frame, 64, 800);
    EXPECT_EQ(g.pool.window_start, 100);
    g.pool.window_start = 2040;
    result r = run(g.pool, frame, 64, 1000);
    EXPECT_EQ(g.pool.window_start, 2040 + 125);
    // The window was the last 8 pool points and copies of points 0..991: all distinct.
    std::set<std::pair<float, float>> seen;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(seen.insert({r.points[i].x, r.points[i].y}).second);
    run(g.pool, frame, 64, 8);
    EXPECT_EQ(g.pool.window_start, 2165 % 2048 + 1);
}

TEST(Vectorize, ThreeColourTriangleBecomesSix)
{
    // Three points only, on a frame whose three corner regions differ in colour.
    vectorize_pool pool;
    sys_srand(1);
    ASSERT_EQ(pfx_vectorize_points_init(&pool, 10, 0, 0, 99, 99), 1);
    pool.pool_points[0] = {10, 10};
    pool.pool_points[1] = {90, 20};
    pool.pool_points[2] = {40, 90};
    std::vector<uint32_t> frame(100 * 100, 0);
    frame[10 * 100 + 10] = 1;
    frame[20 * 100 + 90] = 2;
    frame[90 * 100 + 40] = 3;
    result r = run(pool, frame, 100, 3);
    EXPECT_EQ(r.tri_count, 6);
    EXPECT_EQ(r.point_count, 7);
    std::multiset<uint32_t> colours;
    for (int t = 0; t < r.tri_count; ++t)
        colours.insert(r.tris[t].colour);
    EXPECT_EQ(colours, (std::multiset<uint32_t>{1, 1, 2, 2, 3, 3}));
    // Two colours: the odd corner keeps a small triangle.
    frame[90 * 100 + 40] = 1;
    pool.window_start = 0;
    r = run(pool, frame, 100, 3);
    EXPECT_EQ(r.tri_count, 3);
    EXPECT_EQ(r.point_count, 5);
    pfx_vectorize_points_free(&pool);
}

TEST(Vectorize, SplitTrianglesGiveEachCornerItsOwnPart)
{
    // The triangle P (10, 10), Q (90, 20), R (40, 90). Its edge midpoints are PQ (50, 15),
    // PR (25, 50), QR (65, 55), its centroid Z (140 / 3, 40). With three colours each corner
    // keeps the quadrilateral between it, its two midpoints and Z, as two triangles in its
    // colour; with two, the odd corner keeps the triangle of it and its two midpoints and the
    // rest takes the majority colour.
    using point = std::pair<float, float>;
    const point P{10, 10}, Q{90, 20}, R{40, 90}, PQ{50, 15}, PR{25, 50}, QR{65, 55}, Z{140.0f / 3, 40};
    vectorize_pool pool;
    sys_srand(1);
    ASSERT_EQ(pfx_vectorize_points_init(&pool, 10, 0, 0, 99, 99), 1);
    pool.pool_points[0] = {P.first, P.second};
    pool.pool_points[1] = {Q.first, Q.second};
    pool.pool_points[2] = {R.first, R.second};
    std::vector<uint32_t> frame(100 * 100, 0);
    frame[10 * 100 + 10] = 1;
    frame[20 * 100 + 90] = 2;
    frame[90 * 100 + 40] = 3;

    // Each triangle as its colour and its corners in sorted order, matched to a tolerance.
    using shape = std::pair<uint32_t, std::array<point, 3>>;
    auto shapes = [](const result &r) {
        std::vector<shape> out;
        for (int t = 0; t < r.tri_count; ++t) {
            const vectorize_triangle &tri = r.tris[t];
            std::array<point, 3> c = {point{r.points[tri.a].x, r.points[tri.a].y},
                                      point{r.points[tri.b].x, r.points[tri.b].y},
                                      point{r.points[tri.c].x, r.points[tri.c].y}};
            std::sort(c.begin(), c.end());
            out.emplace_back(tri.colour, c);
        }
        return out;
    };
    auto near = [](const std::array<point, 3> &a, std::array<point, 3> b) {
        std::sort(b.begin(), b.end());
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i].first - b[i].first) > 1e-3f || std::abs(a[i].second - b[i].second) > 1e-3f)
                return false;
        return true;
    };
    auto count = [&](const std::vector<shape> &got, uint32_t colour, const std::array<point, 3> &corners) {
        return std::count_if(got.begin(), got.end(),
                             [&](const shape &s) { return s.first == colour && near(s.second, corners); });
    };

    auto three = shapes(run(pool, frame, 100, 3));
    ASSERT_EQ(three.size(), 6u);
    const std::pair<uint32_t, std::array<point, 3>> expect[] = {
        {1, {P, PQ, PR}}, {1, {Z, PQ, PR}}, {2, {Q, QR, PQ}}, {2, {Z, QR, PQ}}, {3, {R, PR, QR}}, {3, {Z, PR, QR}}};
    for (const auto &e : expect)
        EXPECT_EQ(count(three, e.first, e.second), 1) << "colour " << e.first;

    // Two colours, each corner in turn the odd one (so that every two-colour row of the
    // split is taken, whichever corner the triangulation names first).
    const struct {
        point odd, mid1, mid2, other1, other2;
        uint32_t colours[3]; // at P, Q, R
    } odd_cases[] = {
        {P, PQ, PR, Q, R, {2, 1, 1}},
        {Q, PQ, QR, P, R, {1, 2, 1}},
        {R, PR, QR, P, Q, {1, 1, 2}},
    };
    for (const auto &c : odd_cases) {
        SCOPED_TRACE(testing::Message() << "odd corner " << c.odd.first << "," << c.odd.second);
        frame[10 * 100 + 10] = c.colours[0];
        frame[20 * 100 + 90] = c.colours[1];
        frame[90 * 100 + 40] = c.colours[2];
        pool.window_start = 0;
        auto two = shapes(run(pool, frame, 100, 3));
        ASSERT_EQ(two.size(), 3u);
        EXPECT_EQ(count(two, 2, {c.odd, c.mid1, c.mid2}), 1);
        // The majority part: the other two corners and the two midpoints, in two triangles
        // covering three quarters of the whole (3050).
        auto is = [](const point &a, const point &b) {
            return std::abs(a.first - b.first) + std::abs(a.second - b.second) < 1e-3f;
        };
        double majority_area = 0;
        for (const shape &sh : two) {
            if (sh.first != 1)
                continue;
            for (const point &corner : sh.second)
                EXPECT_TRUE(is(corner, c.other1) || is(corner, c.other2) || is(corner, c.mid1) || is(corner, c.mid2))
                    << corner.first << "," << corner.second;
            const auto &[a, b, d] = sh.second;
            majority_area +=
                std::abs((b.first - a.first) * (d.second - a.second) - (d.first - a.first) * (b.second - a.second)) / 2;
        }
        EXPECT_NEAR(majority_area, 3050 * 0.75, 1e-2);
    }
    pfx_vectorize_points_free(&pool);
}

TEST(Vectorize, DegenerateInputsTerminate)
{
    // A frame with fewer places than the pool needs: the scatter still ends.
    vectorize_pool pool;
    ASSERT_EQ(pfx_vectorize_points_init(&pool, 1000, 0, 0, 3, 2), 1);
    std::vector<uint32_t> frame(4 * 3, 5);
    result r = run(pool, frame, 4, 1000);
    EXPECT_LE(r.tri_count, 18 * 1000);
    for (int t = 0; t < r.tri_count; ++t) {
        EXPECT_LT(r.tris[t].a, r.point_count);
        EXPECT_LT(r.tris[t].b, r.point_count);
        EXPECT_LT(r.tris[t].c, r.point_count);
    }
    // Collinear points only.
    for (int i = 0; i < 2048 + 1024; ++i)
        pool.pool_points[i] = {static_cast<float>(i % 4), 1.0f};
    pool.window_start = 0;
    r = run(pool, frame, 4, 4);
    EXPECT_EQ(r.tri_count, 0);
    pfx_vectorize_points_free(&pool);
}

TEST(Vectorize, ChannelsKeepSeparatePools)
{
    pool_guard a(1000, 64, 64), b(1000, 64, 64);
    std::vector<uint32_t> frame(64 * 64, 0);
    run(a.pool, frame, 64, 800);
    EXPECT_EQ(a.pool.window_start, 100);
    EXPECT_EQ(b.pool.window_start, 0);
}

TEST(Vectorize, UnbuiltPoolGivesNothing)
{
    vectorize_pool pool;
    std::vector<uint32_t> frame(16, 0);
    result r = run(pool, frame, 4, 10);
    EXPECT_EQ(r.tri_count, 0);
    EXPECT_EQ(r.point_count, 0);
}
