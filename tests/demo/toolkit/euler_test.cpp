/*
 * Checks vector and matrix functions on small inputs whose results can be worked out by hand. A
 * vector carries a flag beside its components: 0 for no value, 1 for a value, 2 for one marked as
 * unit length, so the flag is checked along with the numbers. A matrix is sixteen floats row by
 * row, with (row, column) at index 4 * row + column. Functions that write through an output
 * pointer are also run with the output being an operand.
 */
#include "demo/toolkit/euler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// With the default tolerance of 0 the components must match exactly; callers pass one only where
// rounding enters.
void expect_vec(const vec4f &v, int32_t flag, float x, float y, float z, float tolerance = 0.0f)
{
    EXPECT_EQ(v.flag, flag);
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Element i holds i + 1, so every element differs and a stray write or a swapped index shows up in
// the value.
euler_matrix numbered()
{
    euler_matrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(i + 1);
    return m;
}

} // namespace

TEST(Vec4f, NormalizeOnlyAValidVector)
{
    struct {
        vec4f in;
        vec4f out;
    } cases[] = {
        {{1, 0, 0, 0}, {2, 0, 0, 0}},       // too short: zero, but marked unit
        {{1, 3, 0, 4}, {2, 0.6f, 0, 0.8f}}, // 3-4-5
        {{2, 3, 0, 4}, {2, 3, 0, 4}},       // already unit-marked: untouched
        {{0, 3, 0, 4}, {0, 3, 0, 4}},       // no value: untouched
        {{1, 5e-9f, 0, 0}, {2, 0, 0, 0}},   // below 1e-8
    };
    for (auto &c : cases) {
        // Normalizing works in place, so the table entry is copied first.
        vec4f v = c.in;
        EXPECT_EQ(vec4f_normalize(&v), &v);
        expect_vec(v, c.out.flag, c.out.x, c.out.y, c.out.z, 1e-7f);
    }
}

TEST(Vec4f, AnOperandWithoutValueGivesTheZeroVector)
{
    // The components of none are non-zero, so a function that ignored its flag would not give
    // zeros.
    vec4f a{1, 1, 2, 3}, none{0, 5, 5, 5}, b{2, 4, -1, 0.5f}, out{};
    vec4f_add(&a, &none, &out);
    expect_vec(out, 1, 0, 0, 0);
    vec4f_sub(&none, &a, &out);
    expect_vec(out, 1, 0, 0, 0);
    vec4f_cross(&a, &none, &out);
    expect_vec(out, 1, 0, 0, 0);

    vec4f_add(&a, &b, &out); // any non-zero flag holds a value; the result is flag 1
    expect_vec(out, 1, 5, 1, 3.5f);
    vec4f_sub(&a, &b, &out);
    expect_vec(out, 1, -3, 3, 2.5f);
    vec4f_add(&a, &b, &a); // the output may be an operand
    expect_vec(a, 1, 5, 1, 3.5f);

    vec4f x{1, 1, 0, 0}, y{1, 0, 1, 0};
    vec4f_cross(&x, &y, &out);
    expect_vec(out, 1, 0, 0, 1);
    // Here x is input and output. The z result is x.x * y.y - x.y * y.x = 1, which would become 0
    // if the new x.x were stored before z is computed.
    vec4f_cross(&x, &y, &x);
    expect_vec(x, 1, 0, 0, 1);
}

TEST(Vec4f, ScaleCopiesTheFlag)
{
    float three = 3.0f;
    vec4f unit{2, 0, 1, 0}, none{0, 1, 1, 1}, out{};
    vec4f_scale(&unit, &three, &out);
    expect_vec(out, 2, 0, 3, 0);
    // Flag 0 is the exception to the copying: the result is the zero vector with flag 1.
    vec4f_scale(&none, &three, &out);
    expect_vec(out, 1, 0, 0, 0);
}

TEST(EulerMatrix, AnglesTurnRightHandedZFirst)
{
    const float half_pi = 1.57079633f;
    struct {
        float ax, ay, az;
        vec4f p;
        float x, y, z;
    } cases[] = {
        {0, 0, half_pi, {1, 1, 0, 0}, 0, 1, 0},       // about z: x to y
        {half_pi, 0, 0, {1, 0, 1, 0}, 0, 0, 1},       // about x: y to z
        {0, half_pi, 0, {1, 0, 0, 1}, 1, 0, 0},       // about y: z to x
        {half_pi, half_pi, 0, {1, 1, 0, 0}, 0, 1, 0}, // y first (x to -z), then x (-z to y)
        {half_pi, half_pi, 0, {1, 0, 0, 1}, 1, 0, 0},
    };
    for (auto &c : cases) {
        euler_matrix m = numbered();
        EXPECT_EQ(euler_matrix_from_angles(&m, c.ax, c.ay, c.az), &m);
        for (int i : {3, 7, 11, 12, 13, 14, 15})
            EXPECT_EQ(m.m[i], static_cast<float>(i + 1)) << "only the 3x3 is written";
        vec4f out{};
        euler_matrix_apply(&m, &out, &c.p);
        expect_vec(out, 1, c.x, c.y, c.z, 1e-6f);
    }
}

TEST(EulerMatrix, ApplyReadsOnlyTheUpperBlock)
{
    euler_matrix a = numbered(), b = numbered();
    // Changes only the fourth row and column, so equal results show that these are not read.
    b.m[3] = -50, b.m[7] = 9, b.m[11] = 1e6f, b.m[12] = 3, b.m[15] = 0;
    // The point's flag is 0, yet its components are used and the result gets flag 1.
    vec4f p{0, 1.5f, -2, 0.25f}, pa{}, pb{};
    euler_matrix_apply(&a, &pa, &p);
    euler_matrix_apply(&b, &pb, &p);
    expect_vec(pa, 1, pb.x, pb.y, pb.z);
    // Row 0 of a is (1, 2, 3): 1.5 - 4 + 0.75.
    EXPECT_EQ(pa.x, -1.75f);
}

TEST(EulerMatrix, RotateEulerGivesAValuedPoint)
{
    vec4f p{0, 1, 0, 0};
    double ax = 0, ay = 0, az = 1.5707963267948966;
    vec4f_rotate_euler(&p, &ax, &ay, &az);
    expect_vec(p, 1, 0, 1, 0, 1e-6f);
}

TEST(EulerMatrix, InverseOfTheUpperBlock)
{
    // Upper 3x3 rows (2, 0, 0), (0, 4, 0), (1, 0, 1): det 8, inverse rows
    // (0.5, 0, 0), (0, 0.25, 0), (-0.5, 0, 1).
    euler_matrix src{};
    src.m[0] = 2, src.m[5] = 4, src.m[8] = 1, src.m[10] = 1;
    euler_matrix dst = numbered();
    EXPECT_EQ(euler_matrix_inverse3(&src, &dst), &dst);
    const float expected3[9] = {0.5f, 0, 0, 0, 0.25f, 0, -0.5f, 0, 1};
    const int upper[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ(dst.m[upper[k]], expected3[k]);
    // The seven other elements keep their earlier values, divided by the determinant.
    for (int i : {3, 7, 11, 12, 13, 14, 15})
        EXPECT_FLOAT_EQ(dst.m[i], static_cast<float>(i + 1) / 8.0f);

    euler_matrix tiny{};
    // The determinant is 5e-9 * 1 * 1. So small a value gives the whole identity, fourth row and
    // column included, instead of a division.
    tiny.m[0] = 5e-9f, tiny.m[5] = 1, tiny.m[10] = 1;
    euler_matrix id = numbered();
    euler_matrix_inverse3(&tiny, &id);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(id.m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(EulerMatrix, WholeMatrixOperations)
{
    euler_matrix a = numbered(), id{}, out{};
    euler_matrix_identity(&id);
    euler_matrix_multiply(&a, &id, &out);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out.m[i], a.m[i]);
    // (a*a)(0, 1) = row 0 (1, 2, 3, 4) . column 1 (2, 6, 10, 14) = 2 + 12 + 30 + 56.
    euler_matrix_multiply(&a, &a, &out);
    EXPECT_EQ(out.m[1], 100.0f);
    // The product overwrites its operands, and a is still needed below. Storing element 0 (1 + 10
    // + 27 + 52 = 90) too early would turn element 1 into 180 + 12 + 30 + 56 = 278.
    euler_matrix copy = a;
    euler_matrix_multiply(&copy, &copy, &copy);
    EXPECT_EQ(copy.m[1], 100.0f);

    euler_matrix_add(&a, &a, &out);
    EXPECT_EQ(out.m[15], 32.0f);
    float half = 0.5f;
    euler_matrix_scale(&a, &half, &out);
    EXPECT_EQ(out.m[3], 2.0f);

    euler_matrix t = numbered();
    EXPECT_EQ(euler_matrix_transpose(&t), &t);
    EXPECT_EQ(t.m[1], 5.0f); // (0, 1) <- (1, 0)
    EXPECT_EQ(t.m[4], 2.0f);
    EXPECT_EQ(t.m[12], 4.0f);
    EXPECT_EQ(t.m[5], 6.0f);
}
