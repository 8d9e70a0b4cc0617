// The tube along a spline path: the strips it walks (recorded), and its drawing on a real
// OpenGL context (Mesa's software driver in CI).
#include "demo/toolkit/spline_tube.h"
#include "platform/gl.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct tube_vertex {
    vec4f normal, position;
};
using strip = std::vector<tube_vertex>;

// The strips a walk hands over.
struct recorder {
    std::vector<strip> strips;

    static void begin(void *self) { static_cast<recorder *>(self)->strips.emplace_back(); }
    static void vertex(void *self, const vec4f &n, const vec4f &p)
    {
        static_cast<recorder *>(self)->strips.back().push_back({n, p});
    }
    static void end(void *) {}
};

std::vector<strip> walk(spline_path &path, vec4f up, double begin, double end, int32_t steps,
                        int32_t segments)
{
    recorder r;
    spline_tube_walk(&path, &up, begin, end, steps, segments, {recorder::begin, recorder::vertex, recorder::end, &r});
    return r.strips;
}

// Ten points along the x axis, x = 0 .. 9, each with radius 0.5 but point 3 with 0.
spline_path straight_path()
{
    spline_path p;
    spline_path_construct(&p);
    for (int i = 0; i < 10; ++i) {
        p.points.push_back({vec4f_valid, static_cast<float>(i), 0.0f, 0.0f});
        p.radii.push_back({vec4f_valid, i == 3 ? 0.0f : 0.5f, 0.5f, 0.0f});
        ++p.point_count;
    }
    return p;
}

constexpr vec4f up_y{vec4f_valid, 0.0f, 1.0f, 0.0f};

void expect_xyz(const vec4f &v, float x, float y, float z, const char *what)
{
    EXPECT_NEAR(v.x, x, 1e-6f) << what;
    EXPECT_NEAR(v.y, y, 1e-6f) << what;
    EXPECT_NEAR(v.z, z, 1e-6f) << what;
}

} // namespace

// Step size from the whole-number parts; step count trunc(steps + frac(end) * steps / end).
TEST(SplineTube, StepsOverTheSpan)
{
    spline_path path = straight_path();
    struct {
        double begin, end;
        int32_t steps;
        size_t strips;
    } cases[] = {
        {0, 10, 20, 20},   // dt 0.5
        {0, 2.9, 10, 13},  // dt 0.2, 10 + 0.9 * 10 / 2.9 = 13.1
        {2, 5, 3, 3},      // dt 1
        {1.5, 4, 5, 5},    // dt (4 - 1) / 5 from the whole parts
        {0, 10, 0, 0},     // no steps
        {0, 0, 10, 0},     // an end of 0: no number of steps at all
        {0, -2, 4, 4},     // backwards
        {0, 0.5, 4, 8},    // 4 + 0.5 * 4 / 0.5
    };
    for (auto &c : cases) {
        auto strips = walk(path, up_y, c.begin, c.end, c.steps, 6);
        EXPECT_EQ(strips.size(), c.strips) << c.begin << ".." << c.end << " in " << c.steps;
        for (const strip &s : strips)
            EXPECT_EQ(s.size(), 14u);
    }
}

TEST(SplineTube, RingsAtControlPointsLieAcrossTheCurve)
{
    spline_path path = straight_path();
    auto strips = walk(path, up_y, 2, 5, 3, 4);
    ASSERT_EQ(strips.size(), 3u);
    const strip &s = strips[0];
    ASSERT_EQ(s.size(), 10u);
    // T = (1, 0, 0), N = (0, 0, 1), B = T x N = (0, -1, 0); ring k at the angle -k pi / 2, from
    // N towards -B: vertex A + r (sin B + cos N).
    const float ring_a[5][3] = {{2, 0, 0.5f}, {2, 0.5f, 0}, {2, 0, -0.5f}, {2, -0.5f, 0}, {2, 0, 0.5f}};
    const float normals[5][3] = {{0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 1}};
    for (int k = 0; k < 5; ++k) {
        expect_xyz(s[2 * k].position, ring_a[k][0], ring_a[k][1], ring_a[k][2], "ring a");
        expect_xyz(s[2 * k].normal, normals[k][0], normals[k][1], normals[k][2], "ring a normal");
        // Ring b at x = 3, where the radius is 0: pinched to the centre, normals still unit.
        expect_xyz(s[2 * k + 1].position, 3, 0, 0, "ring b");
        expect_xyz(s[2 * k + 1].normal, normals[k][0], normals[k][1], normals[k][2], "ring b normal");
    }
    // The next strip starts on the ring where this one ended.
    expect_xyz(strips[1][0].position, 3, 0, 0, "next ring a");
    expect_xyz(strips[1][1].position, 4, 0, 0.5f, "next ring b");
    EXPECT_EQ(path.track_count, 2);
}

TEST(SplineTube, TakesControlPointsOnlyJustAboveWholeNumbers)
{
    spline_path path = straight_path();
    // 3.00005 uses point 3 and its radius 0; 2.99995 lies on the curve.
    auto above = walk(path, up_y, 3.00005, 4, 1, 4);
    auto below = walk(path, up_y, 2.99995, 4, 1, 4);
    ASSERT_EQ(above.size(), 1u);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(above[0][0].position.x, 3.0f);
    EXPECT_EQ(above[0][0].position.z, 0.0f);
    EXPECT_NE(below[0][0].position.x, 3.0f);
    EXPECT_NEAR(below[0][0].position.x, 2.99995f, 1e-4f);
}

TEST(SplineTube, ADirectionAlongUpCollapsesTheRing)
{
    spline_path path = straight_path();
    for (vec4f up : {vec4f{vec4f_valid, 1, 0, 0}, vec4f{vec4f_empty, 0, 1, 0}}) {
        auto strips = walk(path, up, 5, 6, 1, 3);
        ASSERT_EQ(strips.size(), 1u);
        for (const tube_vertex &v : strips[0]) {
            EXPECT_EQ(v.position.y, 0.0f);
            EXPECT_EQ(v.position.z, 0.0f);
            expect_xyz(v.normal, 0, 0, 0, "zero normal");
        }
    }
}

TEST(SplineTube, SegmentsBeyondTheAngleTableAreCappedAndNoneGiveEmptyStrips)
{
    spline_path path = straight_path();
    struct {
        int32_t segments;
        size_t vertices;
    } cases[] = {{1, 4}, {999, 2000}, {1000, 2000}, {5000, 2000}, {0, 0}, {-3, 0}};
    for (auto &c : cases) {
        auto strips = walk(path, up_y, 4, 6, 2, c.segments);
        ASSERT_EQ(strips.size(), 2u) << c.segments;
        EXPECT_EQ(strips[0].size(), c.vertices) << c.segments;
    }
}

TEST(SplineTube, APathWithoutPointsOrRadiiDrawsNothing)
{
    spline_path empty;
    spline_path_construct(&empty);
    EXPECT_TRUE(walk(empty, up_y, 0, 4, 4, 6).empty());
    spline_path no_radii = straight_path();
    no_radii.radii.clear();
    EXPECT_TRUE(walk(no_radii, up_y, 0, 4, 4, 6).empty());
    EXPECT_EQ(no_radii.track_count, 3);
}

using SplineTubeDraw = gl_test;

TEST_F(SplineTubeDraw, DrawsTheTubeWithOpenGl)
{
    gl_test_target target(64, 64);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(1, 9, -4, 4, -4, 4); // points 1..9 across, the tube (radius 0.5) across the middle
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    spline_path path = straight_path();
    spline_tube_draw(&path, &up_y, 4, 8, 8, 12);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // x = 6 (pixel 40), on the axis and just outside the radius.
    EXPECT_EQ(target.pixel(40, 32), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel(40, 32 + 8), 0u);
    EXPECT_EQ(target.pixel(12, 32), 0u); // x = 2.5: before the span
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
}
