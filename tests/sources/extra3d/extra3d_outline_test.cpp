// The rounded outline's points: the AVX2 body gives the baseline body's points exactly, and
// both give what bezier_quad and project_point give one point at a time.
#include "gfx/vector_lanes.h"
#include "r3d/geometry.h"
#include "sources/extra3d/extra3d.h"
#include "sources/kit/kit.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<line_point> captured;

void capture_strip(uint32_t *, std::span<const line_point> points, const uint8_t *, uint8_t)
{
    captured.assign(points.begin(), points.end());
}

// The outline's points with the bodies up to most.
std::vector<line_point> outline_points(const extra3d_point corners[3], vector_lanes::lanes most)
{
    vector_lanes::set_widest_lanes(most);
    captured.clear();
    extra3d_ring_outline(nullptr, corners, 255, extra3d_widest_lanes());
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    return captured;
}

// The outline's points one at a time: u from 1 by 0.1 (summed in double, held in float)
// below 4, on segment trunc(u) at t = u - floor(u), projected with focal 4096.
std::vector<line_point> scalar_points(const extra3d_point c[3])
{
    auto mid = [](const extra3d_point &a, const extra3d_point &b) {
        return extra3d_point{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    };
    const extra3d_point mbc = mid(c[1], c[2]), mca = mid(c[2], c[0]), mab = mid(c[0], c[1]);
    const extra3d_point seg[3][3] = {{mbc, c[2], mca}, {mca, c[0], mab}, {mab, c[1], mbc}};
    std::vector<line_point> out;
    for (float u = 1.0f; u < 4.0f; u = static_cast<float>(static_cast<double>(u) + 0.1)) {
        const extra3d_point *s = seg[static_cast<int>(u) - 1];
        const float t = u - std::floor(u);
        float x = bezier_quad(s[0].x, s[1].x, s[2].x, t), y = bezier_quad(s[0].y, s[1].y, s[2].y, t),
              z = bezier_quad(s[0].z, s[1].z, s[2].z, t);
        project_point(&x, &y, &z, 4096.0f);
        out.push_back({source_trunc(x), source_trunc(y)});
    }
    return out;
}

bool same(const std::vector<line_point> &a, const std::vector<line_point> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const line_point &p, const line_point &q) { return p.x == q.x && p.y == q.y; });
}

TEST(Extra3dOutline, EveryBodyGivesThePointsOfTheOutlineDrawnPointByPoint)
{
    if (!vector_lanes::avx2_lanes())
        GTEST_SKIP() << "no AVX2 on this processor";
    source_env env{1280, 720};
    const auto saved = source_draw.line_aa_strip;
    source_draw.line_aa_strip = capture_strip;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> xy(-400.0f, 400.0f), depth(-20.0f, 300.0f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::array<extra3d_point, 3>> rings = {
        {{{-10, -10, 100}, {10, -10, 100}, {0, 10, 100}}},
        {{{-10, -10, 0}, {10, -10, 0.00005f}, {0, 10, 0.0001f}}}, // depths replaced near 0
        {{{-10, -10, 0.0001f}, {10, -10, 0.0001f}, {0, 10, 0.0001f}}}, // the largest replaced
        {{{3e9f, -10, 1}, {-3e9f, 5, 1}, {0, 10, 0.001f}}},       // beyond the 32-bit range
        {{{nan, 0, 10}, {0, inf, 10}, {0, 10, -inf}}},            // not numbers, infinities
    };
    for (int i = 0; i < 3000; ++i) {
        std::array<extra3d_point, 3> r;
        for (extra3d_point &p : r)
            p = {xy(rng), xy(rng), depth(rng)};
        rings.push_back(r);
    }
    for (size_t i = 0; i < rings.size(); ++i) {
        const std::vector<line_point> wide = outline_points(rings[i].data(), vector_lanes::lanes::avx2);
        ASSERT_EQ(wide.size(), 31u);
        EXPECT_TRUE(same(wide, outline_points(rings[i].data(), vector_lanes::lanes::sse2))) << i;
        EXPECT_TRUE(same(wide, scalar_points(rings[i].data()))) << i;
    }
    source_draw.line_aa_strip = saved;
}

} // namespace
