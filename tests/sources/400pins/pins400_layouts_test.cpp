// The 400pins layouts (built once for the whole program, see shared_layouts.h),
// checked against the layouts' rules and, for the first pins, against the seeded generator
// worked through here on its own; then the picture layout alone over pictures it cannot use.
#include "gfx/picture.h"
#include "sources/400pins/pins400.h"
#include "sources/module_procs.h"
#include "tests/sources/400pins/shared_layouts.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

const pins400_layouts &T = pins400_tables;

// The runtime's generator, worked here apart from the platform's.
struct lcg {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

float distance(const pins400_layouts &t, int L, int a, int b)
{
    const float dx = t.pins[a].x[L] - t.pins[b].x[L], dy = t.pins[a].y[L] - t.pins[b].y[L],
                dz = t.pins[a].z[L] - t.pins[b].z[L];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(Pins400Layouts, FirstPinsFollowTheSeededGenerator)
{
    // Disc: seed 3735928559; with no earlier pin the first candidate is taken.
    lcg g{3735928559u};
    const int r1 = g.next(), r2 = g.next(), r3 = g.next();
    const float theta = static_cast<float>(static_cast<double>(static_cast<float>(r1)) * (6.283185306 / 32768));
    const float rho = static_cast<float>(((r2 % 256) + (r3 % 256)) * ((r2 % 256) + (r3 % 256)));
    EXPECT_FLOAT_EQ(T.pins[0].x[0], rho * std::sin(theta));
    EXPECT_FLOAT_EQ(T.pins[0].y[0], rho * std::cos(theta));
    EXPECT_EQ(T.pins[0].z[0], 0.0f);

    // Screen: pin 0 is the corner without a draw; pin 1 is the first of 33 candidates that
    // lies farthest from it.
    EXPECT_EQ(T.pins[0].x[2], -960.0f);
    EXPECT_EQ(T.pins[0].y[2], -540.0f);
    lcg s{957900356u};
    int best = -1;
    float bx = 0, by = 0;
    for (int c = 0; c < 33; ++c) {
        const float x = static_cast<float>(s.next() % 1920 - 960), y = static_cast<float>(s.next() % 1080 - 540);
        const int score = static_cast<int>(std::sqrt((x + 960) * (x + 960) + (y + 540) * (y + 540)));
        if (score > best) {
            best = score;
            bx = x;
            by = y;
        }
    }
    EXPECT_EQ(T.pins[1].x[2], bx);
    EXPECT_EQ(T.pins[1].y[2], by);
}

TEST(Pins400Layouts, PinsLieWhereTheirLayoutsPutThem)
{
    for (int i = 0; i < pins400_pin_count; ++i) {
        const pins400_pin &p = T.pins[i];
        // Disc: within 260100 of the centre, flat.
        ASSERT_LE(std::hypot(p.x[0], p.y[0]), 260100.0f * 1.00001f) << i;
        ASSERT_EQ(p.z[0], 0.0f);
        // Spheres: shells of radius 10240 .. 10359.
        for (int L : {1, 4}) {
            const double r = std::sqrt(double{p.x[L]} * p.x[L] + double{p.y[L]} * p.y[L] + double{p.z[L]} * p.z[L]);
            ASSERT_GE(r, 10239.9) << i << " " << L;
            ASSERT_LE(r, 10359.1) << i << " " << L;
        }
        // Screen: whole numbers in the 1920 x 1080 rectangle.
        ASSERT_GE(p.x[2], -960.0f);
        ASSERT_LE(p.x[2], 959.0f);
        ASSERT_GE(p.y[2], -540.0f);
        ASSERT_LE(p.y[2], 539.0f);
        ASSERT_EQ(p.x[2], std::floor(p.x[2]));
        ASSERT_EQ(p.z[2], 0.0f);
        // Picture: only on black pixels, its top row at y = 540 and left column at x = -960.
        const int px = static_cast<int>(p.x[3]) + 960, py = 540 - static_cast<int>(p.y[3]);
        ASSERT_TRUE(px >= 0 && px < 1920 && py >= 0 && py < 1080) << i;
        ASSERT_TRUE(checker_black(px, py)) << i << ": " << px << "," << py;
        ASSERT_EQ(p.z[3], 0.0f);
    }
    // The best candidate spreads the pins: no two disc pins share a position.
    int same = 0;
    for (int i = 1; i < pins400_pin_count; ++i)
        same += T.pins[i].near_dist[0][0] == 0.0f;
    EXPECT_EQ(same, 0);
}

TEST(Pins400Layouts, NeighboursAreTheSixNearestOtherPins)
{
    for (int L = 0; L < pins400_layout_count; ++L)
        for (int i = 0; i < pins400_pin_count; i += 89) {
            std::vector<float> d;
            for (int j = 0; j < pins400_pin_count; ++j)
                if (j != i)
                    d.push_back(distance(T, L, i, j));
            std::sort(d.begin(), d.end());
            for (int k = 0; k < 6; ++k) {
                const int n = T.pins[i].near_index[k][L];
                // A pin lists itself only where another pin shares its position.
                ASSERT_TRUE(n != i || d[k] == 0.0f) << L << " " << i;
                ASSERT_NEAR(T.pins[i].near_dist[k][L], d[k], 1e-3f) << L << " " << i << " " << k;
                ASSERT_NEAR(distance(T, L, i, n), d[k], 1e-3f) << L << " " << i << " " << k;
            }
        }
}

TEST(Pins400Layouts, TrianglesAreWoundOneWayAndSized)
{
    for (int t = 0; t < pins400_triangle_count; ++t) {
        const pins400_triangle &tri = T.triangles[t];
        ASSERT_GE(tri.size, 1000.0f);
        ASSERT_LE(tri.size, 1249.0234375f);
        ASSERT_EQ(tri.size_rest, 2500.0f - tri.size);
        for (int L = 0; L < pins400_layout_count; ++L) {
            const int *v = tri.vertex[L];
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(v[c] >= 0 && v[c] < pins400_pin_count);
            const pins400_pin &a = T.pins[v[0]], &b = T.pins[v[1]], &c = T.pins[v[2]];
            const double ux = b.x[L] - a.x[L], uy = b.y[L] - a.y[L], uz = b.z[L] - a.z[L];
            const double wx = c.x[L] - a.x[L], wy = c.y[L] - a.y[L], wz = c.z[L] - a.z[L];
            const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            if (L == 1 || L == 4) {
                // The normal points away from the centre.
                ASSERT_GE(a.x[L] * nx + a.y[L] * ny + a.z[L] * nz, -1e-6 * std::fabs(a.x[L] * nx)) << t;
            } else {
                ASSERT_LE(nz, 0.0) << L << " " << t;
            }
            // The nearest-three layouts take three different pins.
            if (L != 0) {
                ASSERT_TRUE(v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) << L << " " << t;
            }
        }
    }
}

TEST(Pins400Layouts, ParticlesAndAngles)
{
    for (int i = 0; i < pins400_particle_count; ++i) {
        const pins400_particle &p = T.particles[i];
        EXPECT_EQ(p.a_x[1], p.a_x[4]);
        EXPECT_EQ(p.a_z[1], p.a_z[4]);
        EXPECT_EQ(p.b_y[1], p.b_y[4]);
        for (int L : {2, 3})
            ASSERT_TRUE(p.a_x[L] == 0 && p.a_y[L] == 0 && p.a_z[L] == 0 && p.b_x[L] == 0 && p.b_z[L] == 0);
        for (int L : {0, 1, 4}) {
            for (float d : {p.b_x[L] - p.a_x[L], p.b_y[L] - p.a_y[L], p.b_z[L] - p.a_z[L]}) {
                ASSERT_GE(d, -2560.0f);
                ASSERT_LE(d, 2559.0f);
            }
        }
        ASSERT_TRUE(p.a_x[0] >= -75000 && p.a_x[0] <= 224995 && p.a_y[0] >= 6000 && p.a_y[0] <= 47918);
        ASSERT_TRUE(p.a_z[0] <= -5000 && p.a_z[0] >= -10998);
        ASSERT_TRUE(p.a_z[1] >= 0 && p.a_z[1] <= 41918 && std::fabs(p.a_x[1]) <= 18600);
    }
    // Angles of (x, y) and (y, z) in 512 steps a turn on the spheres, 0 elsewhere.
    const auto steps = [](double u, double v) {
        double a = std::atan2(v, u) / 6.283185307179586 * 512;
        return a < 0 ? a + 512 : a;
    };
    const auto near = [](double a, double b) { return std::fabs(std::remainder(a - b, 512.0)) <= 2.0; };
    for (int i = 0; i < pins400_pin_count; ++i) {
        const pins400_pin &p = T.pins[i];
        for (int L : {1, 4}) {
            ASSERT_TRUE(near(p.angle_xy[L], steps(p.x[L], p.y[L]))) << i << " " << p.angle_xy[L];
            ASSERT_TRUE(near(p.angle_yz[L], steps(p.y[L], p.z[L]))) << i << " " << p.angle_yz[L];
        }
        ASSERT_TRUE(p.angle_xy[0] == 0 && p.angle_xy[2] == 0 && p.angle_yz[3] == 0);
    }
}

// The picture layout alone, into a table of its own, over pictures it cannot use as the
// layout expects: each gives pins inside the 1920 x 1080 rectangle and ends.
class Pins400Picture : public ::testing::Test {
protected:
    std::unique_ptr<pins400_layouts> t = std::make_unique<pins400_layouts>();
    picture pic{};
    std::vector<uint8_t> pixels;

    void grey(int w, int h, uint8_t level)
    {
        pixels.assign(static_cast<size_t>(w) * h, level);
        pic = {1, w, h, pixels.data(), nullptr, nullptr, 0};
    }
    void expect_inside()
    {
        for (int i = 0; i < pins400_pin_count; ++i) {
            const float x = t->pins[i].x[3], y = t->pins[i].y[3];
            ASSERT_TRUE(x >= -960 && x <= 959 && y >= -539 && y <= 540) << i << ": " << x << "," << y;
        }
    }
};

TEST_F(Pins400Picture, BlackBlockTakesEveryPin)
{
    // Black only in the top-left 200 x 100 pixels of a full-size picture.
    grey(1920, 1080, 7);
    for (int py = 0; py < 100; ++py)
        std::fill_n(&pixels[static_cast<size_t>(py) * 1920], 200, uint8_t{0});
    pins400_layout_picture(*t, 3, &pic);
    for (int i = 0; i < pins400_pin_count; ++i) {
        const float x = t->pins[i].x[3], y = t->pins[i].y[3];
        ASSERT_TRUE(x >= -960 && x <= -761 && y >= 441 && y <= 540) << i << ": " << x << "," << y;
    }
}

TEST_F(Pins400Picture, UnusablePicturesGiveBoundedLayouts)
{
    const struct {
        const char *what;
        int w, h;
        uint8_t level, type;
        bool logs;
    } cases[] = {
        {"missing", 0, 0, 0, 0, true},
        {"no black pixel", 1920, 1080, 255, 1, true},
        {"32-bit", 1920, 1080, 0, 2, true},
        {"small and black", 64, 48, 0, 1, false},
        {"narrow rows", 1000, 1200, 0, 1, false},
    };
    for (const auto &c : cases) {
        log_capture log;
        if (c.type == 0) {
            pic = {};
        } else {
            grey(c.w, c.h, c.level);
            if (c.type == 2) {
                pixels.resize(pixels.size() * 4);
                pic.pixels = pixels.data();
                pic.type = 2;
            }
        }
        pins400_layout_picture(*t, 3, c.type == 0 ? nullptr : &pic);
        expect_inside();
        EXPECT_EQ(log.has("400pins: test picture has no black pixel, pins placed anywhere"), c.logs) << c.what;
        if (std::string(c.what) == "small and black") {
            // Most pins fall on the little picture's black window; a candidate that finds none
            // in 4096 draws takes its last.
            int inside = 0;
            for (int i = 0; i < pins400_pin_count; ++i)
                inside += t->pins[i].x[3] < -960 + 64 && t->pins[i].y[3] > 540 - 48;
            EXPECT_GT(inside, pins400_pin_count * 9 / 10);
        }
    }
}

} // namespace
