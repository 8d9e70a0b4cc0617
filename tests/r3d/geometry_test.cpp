/*
 * Checks matrix, plane, projection, rotation, normal and Bezier routines against results worked
 * out by hand. Matrices are 16 floats stored row by row and points are row vectors, so a
 * translation sits in elements 12 to 14; a small reference transform here moves points
 * independently of the engine. Two globals matter: the projection test changes the render size and
 * puts it back, and the curve tests fill the factorial table before they sample.
 */
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "r3d/geometry.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Writes 0! to 32! as a running product. 32! is about 2.6e35, far beyond a 64-bit integer, hence
// the double.
void fill_factorials()
{
    double f = 1.0;
    for (int n = 0; n <= 32; ++n) {
        // Skipping n = 0 keeps 0! at 1; multiplying by 0 would turn the whole table to zeros.
        if (n > 0)
            f *= n;
        factorial_table[n] = f;
    }
}

// Moves the point p by M as the engine does (row vector, translation in row 3).
void apply(const float *m, const float p[3], float out[3])
{
    // Elements 3, 7, 11 and 15 are not used and there is no division by w, so this suits affine
    // matrices only.
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

void expect_point(const float *m, const float p[3], float x, float y, float z, const char *what)
{
    float q[3];
    apply(m, p, q);
    // The tolerance is needed because a float pi / 2 is not exact: its cosine is around -4e-8, not
    // 0.
    EXPECT_NEAR(q[0], x, 1e-5) << what;
    EXPECT_NEAR(q[1], y, 1e-5) << what;
    EXPECT_NEAR(q[2], z, 1e-5) << what;
}

// Neither matrix is symmetric, so swapped operands show: element 0 of the product b * a is 0.5 + 0
// + 9 + 26 = 35.5, while a * b would give 8.5.
const float some_matrix[16] = {1, 2, 3, 4, -5, 6, 7, 8, 9, -10, 11, 12, 13, 14, -15, 16};
const float other_matrix[16] = {0.5f, 0, 1, 2, 3, -1, 0.25f, 0, 2, 2, 2, 2, -1, 7, 3, 1};

TEST(Matrix, ProductIsBTimesAAndMayOverwriteEitherInput)
{
    float separate[16];
    matrix_multiply(some_matrix, other_matrix, separate);
    // result[i][j] = sum over k of b[i][k] * a[k][j]
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += other_matrix[4 * i + k] * some_matrix[4 * k + j];
            EXPECT_FLOAT_EQ(separate[4 * i + j], s);
        }

    float a[16], b[16];
    std::memcpy(a, some_matrix, sizeof a);
    // With the output on top of an input, storing 35.5 in a[0] too early would spoil later sums
    // that still need the old 1. Both inputs are tried, as one is read by columns and the other by
    // rows.
    matrix_multiply(a, other_matrix, a);
    EXPECT_EQ(std::memcmp(a, separate, sizeof a), 0);
    std::memcpy(b, other_matrix, sizeof b);
    matrix_multiply(some_matrix, b, b);
    EXPECT_EQ(std::memcmp(b, separate, sizeof b), 0);
}

TEST(Matrix, BuildingStepsActOnPointsInReverseOrder)
{
    const float unit_x[3] = {1, 0, 0};
    float m[16];
    matrix_identity(m);
    matrix_translate(m, 1, 2, 3);
    // The last step added acts first: (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 3, 3). In
    // the other order it would move to (2, 2, 3) and turn to (-2, 2, 3).
    matrix_rotate_z(m, std::numbers::pi_v<float> / 2);
    expect_point(m, unit_x, 1, 3, 3, "rotated to (0, 1, 0), then moved");

    const float unit_y[3] = {0, 1, 0};
    matrix_identity(m);
    matrix_translate(m, 0, 0, 100);
    matrix_rotate_x(m, std::numbers::pi_v<float> / 2);
    expect_point(m, unit_y, 0, 0, 101, "about x then along z");

    const float unit_z[3] = {0, 0, 1};
    matrix_identity(m);
    matrix_rotate_y(m, std::numbers::pi_v<float> / 2);
    expect_point(m, unit_z, 1, 0, 0, "y rotation maps z to x");
}

TEST(Matrix, ScaleWScalesRowThreeOnly)
{
    float m[16];
    std::memcpy(m, some_matrix, sizeof m);
    matrix_scale_w(m, 1);
    EXPECT_EQ(std::memcmp(m, some_matrix, sizeof m), 0);

    float id[16], expect[16];
    matrix_identity(id);
    matrix_identity(expect);
    matrix_scale_w(id, 2);
    // Row three of the identity is (0, 0, 0, 1), so doubling it changes element 15 alone.
    expect[15] = 2;
    EXPECT_EQ(std::memcmp(id, expect, sizeof id), 0);

    std::memcpy(m, some_matrix, sizeof m);
    matrix_scale_w(m, 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], i >= 12 ? 3 * some_matrix[i] : some_matrix[i]) << i;
}

TEST(Matrix, InverseOfAffineMatrices)
{
    float id[16], inv[16];
    matrix_identity(id);
    ASSERT_EQ(invert_matrix(id, inv), 1);
    // Compared by value because -0 equals 0; memcmp would reject the differing sign bit.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inv[i], id[i]) << i; // the translation comes out as -0

    float t[16], expect[16];
    matrix_identity(t);
    matrix_translate(t, 4, -5, 6);
    t[3] = 9; // column 3 is not read
    ASSERT_EQ(invert_matrix(t, inv), 1);
    matrix_identity(expect);
    expect[12] = -4;
    expect[13] = 5;
    expect[14] = -6;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(inv[i], expect[i]) << i;

    // A placed object: the inverse takes its points back.
    float m[16];
    matrix_identity(m);
    matrix_translate(m, 10, 20, 30);
    matrix_rotate_x(m, 0.7f);
    matrix_rotate_y(m, -1.3f);
    // The inverse must undo both rotations and the move together, which the pure translation above
    // cannot show.
    ASSERT_EQ(invert_matrix(m, inv), 1);
    EXPECT_EQ(inv[15], 1.0f);
    const float p[3] = {3, -2, 8};
    float q[3], back[3];
    apply(m, p, q);
    apply(inv, q, back);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back[c], p[c], 1e-4);
}

TEST(Matrix, SingularInverseFailsAndKeepsTheDestination)
{
    log_capture cap;
    float flat[16];
    matrix_identity(flat);
    flat[10] = 0; // squashes z
    float dst[16];
    // Filled with known values beforehand, so that even a partial write by the failing call is
    // noticed.
    std::memcpy(dst, other_matrix, sizeof dst);
    EXPECT_EQ(invert_matrix(flat, dst), 0);
    EXPECT_EQ(std::memcmp(dst, other_matrix, sizeof dst), 0);
    EXPECT_TRUE(cap.has("invert_matrix: det = 0 !"));
}

TEST(Matrix, PlaneTransform)
{
    float id[16], out[4];
    matrix_identity(id);
    // The normal (1, 2, -2) has length 3, so getting the plane back unchanged also shows that it
    // is not normalised.
    const float plane[4] = {1, 2, -2, 6};
    matrix_transform_plane(plane, out, id);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out[i], plane[i]);

    const float degenerate[4] = {0, 0, 0, 5};
    // With no normal there is no plane to move, and the lone 5 must come out as 0 too.
    matrix_transform_plane(degenerate, out, id);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;

    // The plane z = 0 moved by 5 along z becomes z - 5 = 0; through the origin too.
    float t[16];
    matrix_identity(t);
    matrix_translate(t, 0, 0, 5);
    const float floor_plane[4] = {0, 0, 1, 0};
    matrix_transform_plane(floor_plane, out, t);
    EXPECT_FLOAT_EQ(out[2], 1);
    EXPECT_FLOAT_EQ(out[3], -5);
    const float raised[4] = {0, 0, 2, -4}; // z = 2, point chosen on the z axis
    // 2z - 4 = 0 is the plane z = 2; moved by 5 it is z = 7, or 2z - 14 = 0 with the normal's
    // length kept.
    matrix_transform_plane(raised, out, t);
    EXPECT_FLOAT_EQ(out[2], 2);
    EXPECT_FLOAT_EQ(out[3], -14);
}

TEST(Geometry, ProjectPointClampsTheDepth)
{
    // Later tests see the same global. The checks below are EXPECT, which do not leave the
    // function, so a failed one still reaches the restore at the end.
    frame_size saved = render_size;
    render_size = {640, 480};
    // The limit and the replacement differ: 0.0001 already becomes 0.00001, while 0.0002 passes
    // unchanged.
    struct {
        float z, z_after;
    } cases[] = {{0.0f, 0.00001f}, {0.0001f, 0.00001f}, {-3.0f, 0.00001f}, {0.0002f, 0.0002f}, {50.0f, 50.0f}};
    for (auto c : cases) {
        float x = 0, y = 0, z = c.z;
        project_point(&x, &y, &z, 4096);
        EXPECT_EQ(z, c.z_after) << c.z;
        EXPECT_EQ(x, 320.0f);
        EXPECT_EQ(y, 240.0f);
    }
    // Depth equals the scale 4096, so the offsets keep their size: 320 + 10 and 240 - 10.
    float x = 10, y = 10, z = 4096;
    project_point(&x, &y, &z, 4096);
    EXPECT_EQ(x, 330.0f);
    EXPECT_EQ(y, 230.0f); // screen y grows downwards
    // Odd sizes are halved as integers: 641 gives 320, not 320.5.
    render_size = {641, 481};
    x = y = 0;
    z = 1;
    project_point(&x, &y, &z, 4096);
    EXPECT_EQ(x, 320.0f);
    EXPECT_EQ(y, 240.0f);
    render_size = saved;
}

TEST(Geometry, RampIsClampedAndDividesByTheWidthPlusOne)
{
    // Inside the range the result is lo + (v - a) * (hi - lo) / (b - a + 1), truncated towards
    // zero: 5 * 100 / 11 = 45, and with the ends swapped 100 - 45 = 55. At v = 10 the formula
    // would give 90, so the 100 comes from the clamp. In the last case both the product and the
    // width 2^31 overflow 32 bits.
    struct {
        int v, a, b, lo, hi, expect;
    } cases[] = {
        {5, 0, 10, 0, 100, 45}, {0, 0, 10, 0, 100, 0},   {10, 0, 10, 0, 100, 100},
        {-3, 0, 10, 0, 100, 0}, {5, 0, 10, 100, 0, 55},  {2, 0, 10, -10, 10, -7},
        {1 << 30, 0, INT32_MAX, 0, INT32_MAX, (1 << 30) - 1},
    };
    for (auto c : cases)
        EXPECT_EQ(ramp_int_clamped(c.v, c.a, c.b, c.lo, c.hi), c.expect) << c.v << " " << c.lo << ".." << c.hi;
}

TEST(Geometry, Rotations)
{
    float x, y, z;
    rotate_3d(&x, &y, &z, 1.5f, -2, 7, 0, 0, 0);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(z, 7.0f);
    // The point is an offset from the pivot, which is added to it: 1 + 10 = 11.
    rotate_3d_pivot(&x, &y, &z, 1, 2, 3, 10, 20, 30, 0, 0, 0);
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 22.0f);
    EXPECT_EQ(z, 33.0f);

    // Point rotations turn the opposite way to the matrix rotations.
    const float quarter = std::numbers::pi_v<float> / 2;
    rotate_3d(&x, &y, &z, 1, 0, 0, 0, 0, quarter);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    float m[16];
    matrix_identity(m);
    matrix_rotate_z(m, quarter);
    const float unit_x[3] = {1, 0, 0};
    expect_point(m, unit_x, 0, 1, 0, "matrix rotation about z");

    rotate_3d(&x, &y, &z, 1, 0, 0, 0, quarter, 0);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(z, 1, 1e-6);
    rotate_3d(&x, &y, &z, 0, 1, 0, quarter, 0, 0);
    EXPECT_NEAR(y, 0, 1e-6);
    EXPECT_NEAR(z, -1, 1e-6);

    // The offset from the centre (10, 5) is (2, 0); a quarter turn makes it (0, 2), giving (10,
    // 7). This is the opposite sense to rotate_3d about z.
    rotate_2d(&x, &y, 12, 5, 10, 5, quarter);
    EXPECT_NEAR(x, 10, 1e-5);
    EXPECT_NEAR(y, 7, 1e-5);
}

TEST(Geometry, TriangleNormal)
{
    float nx, ny, nz;
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which is scaled to
    // length 1.
    triangle_normal(&nx, &ny, &nz, 0, 0, 0, 2, 0, 0, 0, 3, 0);
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);
    EXPECT_EQ(nz, 1.0f);
    // Here the cross product has length 0; dividing by it would give NaN, which fails these
    // comparisons.
    triangle_normal(&nx, &ny, &nz, 0, 0, 0, 1, 1, 1, 2, 2, 2); // collinear
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);
    EXPECT_EQ(nz, 0.0f);
}

TEST(Bezier, QuadraticAtHalf)
{
    EXPECT_FLOAT_EQ(bezier_quad(4, 8, 20, 0.5f), 0.25f * 4 + 0.5f * 8 + 0.25f * 20);
    EXPECT_EQ(bezier_quad(4, 8, 20, 0), 4.0f);
    EXPECT_EQ(bezier_quad(4, 8, 20, 1), 20.0f);
}

TEST(Bezier, SamplesStartAndEndExactlyOnTheEndPoints)
{
    fill_factorials();
    const double p[12] = {1.5, -2, 10, 40, 33, 7, -8, 19, 60, 61, 123.25, -77.5};
    double out[2 * 1025];

    // Marks the second sample's place. One sample leaves no interval to divide the curve into, and
    // the start point is expected.
    out[2] = out[3] = 999;
    bezier_curve_eval(6, p, 1, out);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], -2.0);
    EXPECT_EQ(out[2], 999.0); // only one sample written

    bezier_curve_eval(6, p, 2, out);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[2], 123.25);
    EXPECT_EQ(out[3], -77.5);

    bezier_curve_eval(6, p, 1025, out);
    EXPECT_EQ(out[0], 1.5);
    // Sample k occupies out[2k] and out[2k + 1], so the last of 1025 starts at index 2048. It must
    // equal the end point exactly, without rounding error.
    EXPECT_EQ(out[2 * 1024], 123.25);
    EXPECT_EQ(out[2 * 1024 + 1], -77.5);

    // A straight two-point curve is sampled evenly.
    const double line[4] = {0, 0, 10, 20};
    double five[10];
    bezier_curve_eval(2, line, 5, five);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(five[2 * k], 2.5 * k, 1e-12);
        EXPECT_NEAR(five[2 * k + 1], 5.0 * k, 1e-12);
    }

    out[0] = 42;
    bezier_curve_eval(6, p, 0, out);
    EXPECT_EQ(out[0], 42.0);
}

TEST(Bezier, TooManyControlPointsLeaveTheFactorialTable)
{
    // n control points need factorials up to n - 1. With 33 points that is 32!, the last entry
    // filled here, while 40 points need 39! and must be reported.
    fill_factorials();
    log_capture cap;
    double p[2 * 40] = {};
    double out[2 * 3];
    bezier_curve_eval(40, p, 3, out);
    EXPECT_TRUE(cap.has("under fac!"));
    // Without this the message from the 40-point call would still be found below.
    cap.clear();
    bezier_curve_eval(33, p, 3, out);
    EXPECT_FALSE(cap.has("under fac!"));
}

} // namespace
