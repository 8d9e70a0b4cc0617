/*
 * Checks the 4x4 and 3x3 matrix, 3-vector and vertex normal functions against values worked out by
 * hand. Matrices are stored by columns, with the translation of a mat4 in m[12] to m[14].
 * Translations and rotations multiply on the right of what is there, so the step added last acts
 * on a point first. Several tests judge a matrix by where mat4_transform_point sends a point, so
 * an error in that function shows up in the rotation and product tests too. Exact comparisons mark
 * results that must not change by even one bit; the others allow for rounding.
 */
#include "demo/toolkit/vec_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

mat4 identity4()
{
    mat4 m;
    mat4_set_identity(&m);
    return m;
}

// Sixteen different values in steps of 0.5, so an element that lands in the wrong place is
// noticed. numbered(1.25f) runs from -1.75 to 5.75, all exact in float. The bottom row is not 0,
// 0, 0, 1.
mat4 numbered(float start)
{
    mat4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = start + static_cast<float>(i) * 0.5f - 3.0f;
    return m;
}

// A tolerance of 0 asks for equal values.
void expect_vec3_near(vec3 v, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST(Mat4, TranslateAfterIdentityAndAfterAQuarterTurn)
{
    mat4 m = identity4();
    mat4_translate(&m, 1, 2, 3);
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    EXPECT_EQ(m.m[15], 1.0f);

    // The second step moves along the turned x axis: +x now points along -y.
    mat4_rotate_z_degrees(&m, 90);
    mat4_translate(&m, 1, 0, 0);
    // Column 0 is now about (0, -1, 0), and adding it to (1, 2, 3) gives (1, 1, 3).
    EXPECT_NEAR(m.m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[13], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[14], 3.0f, 1e-6f);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Mat4, QuarterTurnUsesTheDecimalPi)
{
    mat4 m = identity4();
    mat4_rotate_x_degrees(&m, 90);
    // The sine falls short of 1 by only about 1.5e-14, far below float resolution, so it rounds to
    // exactly 1 while the cosine keeps its error.
    EXPECT_EQ(m.m[6], -1.0f);
    EXPECT_EQ(m.m[9], 1.0f);
    // 90 * 3.141593 / 180 overshoots a right angle by (3.141593 - pi)/2 = 1.7320510e-7 rad,
    // so the cosine is about -1.7320510e-7 rather than 0.
    EXPECT_NEAR(m.m[5], -1.7320510e-7f, 1e-13f);
    EXPECT_EQ(m.m[5], m.m[10]);
    // Fails if the constant is replaced by a more precise pi that brings the cosine to 0, or if
    // small values are snapped to 0.
    EXPECT_NE(m.m[5], 0.0f);
}

// One axis with its two rotation functions, which must agree. The point lies at a right angle to
// the axis, and expected leaves out the translation that the test adds.
struct turn_case {
    const char *name;
    void (*rotate_degrees)(mat4 *, int32_t);
    void (*rotate_radians)(mat4 *, float);
    vec3 point;
    vec3 expected; // the point turned by 30 degrees
};

// The turn runs opposite to glRotate: 30 degrees about z take (1, 0, 0) to (0.866, -0.5, 0), where
// glRotate would give +0.5.
TEST(Mat4, RotationsTurnClockwiseSeenFromTheAxisAndKeepTheTranslation)
{
    const float c = 0.8660254f, s = 0.5f;
    const turn_case cases[] = {
        {"x", mat4_rotate_x_degrees, mat4_rotate_x_radians, {0, 1, 0}, {0, c, -s}},
        {"y", mat4_rotate_y_degrees, mat4_rotate_y_radians, {1, 0, 0}, {c, 0, s}},
        {"z", mat4_rotate_z_degrees, mat4_rotate_z_radians, {1, 0, 0}, {c, -s, 0}},
    };
    for (const turn_case &k : cases) {
        SCOPED_TRACE(k.name);
        for (int radians = 0; radians < 2; ++radians) {
            mat4 m = identity4();
            // The rotation is multiplied in on the right, so this column must come through
            // unchanged, and a point is turned first and moved by (5, 6, 7) afterwards.
            m.m[12] = 5, m.m[13] = 6, m.m[14] = 7;
            if (radians)
                k.rotate_radians(&m, 0.52359878f);
            else
                k.rotate_degrees(&m, 30);
            EXPECT_EQ(m.m[12], 5.0f);
            EXPECT_EQ(m.m[13], 6.0f);
            EXPECT_EQ(m.m[14], 7.0f);
            vec3 moved = mat4_transform_point(m, k.point.x, k.point.y, k.point.z);
            expect_vec3_near(moved, k.expected.x + 5, k.expected.y + 6, k.expected.z + 7);
        }
    }
}

TEST(Mat4, RotationCombinesTheColumnsOfWhatIsThere)
{
    // M <- M*R: the turn acts on a point first. With M a scale by 2 along x, (0, 1, 0) turns
    // to (1, 0, 0), which the scale then doubles.
    mat4 m = identity4();
    m.m[0] = 2.0f;
    mat4_rotate_z_degrees(&m, 90);
    // In the other order the scale would leave (0, 1, 0) alone and the turn would give (1, 0, 0),
    // so x = 2 tells the two apart.
    vec3 p = mat4_transform_point(m, 0, 1, 0);
    expect_vec3_near(p, 2, 0, 0);
}

TEST(Mat4, ScaleTouchesOnlyTheDiagonal)
{
    mat4 m = identity4();
    // Off-diagonal values show that this is no matrix product: multiplying by the scale on the
    // right would make them 14 and 27. On a matrix that already holds a rotation, mat4_scale
    // therefore differs from mat4_multiply with a scale matrix.
    m.m[1] = 7.0f;
    m.m[4] = 9.0f;
    mat4_scale(&m, 2, 3, 4);
    EXPECT_EQ(m.m[0], 2.0f);
    EXPECT_EQ(m.m[5], 3.0f);
    EXPECT_EQ(m.m[10], 4.0f);
    EXPECT_EQ(m.m[1], 7.0f);
    EXPECT_EQ(m.m[4], 9.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Mat4, MultiplyIsTheColumnVectorProduct)
{
    mat4 a = numbered(1.25f), b = numbered(-2.0f);
    EXPECT_TRUE(mat4_equals(mat4_multiply(identity4(), b), b));
    EXPECT_TRUE(mat4_equals(mat4_multiply(a, identity4()), a));

    // T(1, 2, 3) * S(2): a point is scaled first, then moved.
    mat4 t = identity4();
    mat4_translate(&t, 1, 2, 3);
    mat4 s = identity4();
    mat4_scale(&s, 2, 2, 2);
    expect_vec3_near(mat4_transform_point(mat4_multiply(t, s), 1, 1, 1), 3, 4, 5);
    // Swapped, the move comes first: (1, 1, 1) goes to (2, 3, 4), which is then doubled.
    expect_vec3_near(mat4_transform_point(mat4_multiply(s, t), 1, 1, 1), 4, 6, 8);

    // A product worked by hand: a(r, k) = r + k, b(k, c) = k * c; result(1, 2) = sum over k
    // of (1 + k) * 2k = 0 + 4 + 12 + 24 = 40.
    mat4 x, y;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // x is the a of the worked sum and y its b; element (r, c) sits at 4 * c + r.
            x.m[4 * c + r] = static_cast<float>(r + c);
            y.m[4 * c + r] = static_cast<float>(r * c);
        }
    EXPECT_EQ(mat4_multiply(x, y).m[4 * 2 + 1], 40.0f);
}

TEST(Mat4, TransformPointIgnoresTheBottomRow)
{
    mat4 m = numbered(0.0f);
    vec3 before = mat4_transform_point(m, 1, 0, 0);
    // With a projective divide, (1, 0, 0) would now be divided by w = 99 + 2 = 101. The results
    // stay the same, so w plays no part.
    m.m[3] = 99, m.m[7] = -4, m.m[11] = 8, m.m[15] = 2;
    vec3 after = mat4_transform_point(m, 1, 0, 0);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    EXPECT_EQ(before.z, after.z);
    // (1, 0, 0) gives column 0 plus the translation.
    expect_vec3_near(after, m.m[0] + m.m[12], m.m[1] + m.m[13], m.m[2] + m.m[14]);
}

TEST(Mat4, ApplyBasisReplacesTheUpperBlockOnly)
{
    mat4 m = numbered(3.0f);
    mat4 b = identity4();
    b.m[12] = 50, b.m[13] = 60, b.m[14] = 70, b.m[15] = -9, b.m[3] = 4;
    mat4 kept = m;
    mat4_apply_basis(&m, b);
    // The 3x3 of b is the identity, yet m keeps its own numbers instead of taking over an identity
    // block: the basis is multiplied in, not copied. The translation and bottom row of b have no
    // effect.
    EXPECT_TRUE(mat4_equals(m, kept));

    // From a pure translation, the basis becomes b's 3x3 and the translation stays.
    mat4 t = identity4();
    mat4_translate(&t, 5, 6, 7);
    mat4 r = identity4();
    mat4_rotate_z_degrees(&r, 30);
    // A translation in the basis matrix must not leak into t, whose m[12] stays 5.
    r.m[12] = 1000;
    mat4_apply_basis(&t, r);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_EQ(t.m[i], r.m[i]) << i;
    EXPECT_EQ(t.m[12], 5.0f);
    EXPECT_EQ(t.m[13], 6.0f);
    EXPECT_EQ(t.m[14], 7.0f);
    EXPECT_EQ(t.m[15], 1.0f);
}

// The nine arguments go in column by column: 1, 2, 3 fill m[0] to m[2], and 4 goes to m[4],
// skipping the bottom-row element m[3].
TEST(Mat4, SetUpperBlockWritesThreeColumns)
{
    mat4 m = numbered(100.0f);
    mat4 before = m;
    mat4_set_upper3x3(&m, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    const int written[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(m.m[written[k]], static_cast<float>(k + 1));
    for (int i : {3, 7, 11, 12, 13, 14, 15})
        EXPECT_EQ(m.m[i], before.m[i]);
}

TEST(Mat4, ElementwiseValuesAndEquality)
{
    mat4 a = numbered(1.0f), b = numbered(-7.0f);
    mat4 sum = mat4_add(a, b), diff = mat4_sub(a, b);
    mat4 twice = mat4_mul_scalar(a, 2.0f), third = mat4_div_scalar(a, 3.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(sum.m[i], a.m[i] + b.m[i]);
        // Both matrices rise by the same steps, so each difference is 1 - (-7) = 8.
        EXPECT_EQ(diff.m[i], 8.0f);
        EXPECT_EQ(twice.m[i], 2.0f * a.m[i]);
        EXPECT_EQ(third.m[i], a.m[i] / 3.0f); // a true division, not a product with 1/3
    }
    // 0.3f / 3 and 0.3f * (1/3.0f) differ in the last bit.
    mat4 z;
    z.m[0] = 0.3f;
    EXPECT_EQ(mat4_div_scalar(z, 3.0f).m[0], 0.1f);
    EXPECT_EQ(0.1f, 0.3f / 3.0f);
    EXPECT_NE(0.3f * (1.0f / 3.0f), 0.3f / 3.0f);

    mat4 moved = mat4_add_translation(identity4(), {1, 2, 3});
    EXPECT_EQ(moved.m[12], 1.0f);
    EXPECT_EQ(moved.m[14], 3.0f);
    mat3 n;
    for (int i = 0; i < 9; ++i)
        n.m[i] = static_cast<float>(i + 1);
    // Element (r, c) moves from index 3 * c + r to 4 * c + r, so n[8] = 9 lands on m[10].
    mat4 plus = mat4_add_mat3(identity4(), n);
    EXPECT_EQ(plus.m[0], 2.0f);  // 1 + n(0, 0)
    EXPECT_EQ(plus.m[4], 4.0f);  // 0 + n(0, 1) = n[3]
    EXPECT_EQ(plus.m[10], 10.0f); // 1 + n(2, 2)
    EXPECT_EQ(plus.m[15], 1.0f);

    EXPECT_EQ(mat4_equals(a, a), 1);
    EXPECT_EQ(mat4_equals(a, b), 0);
    mat4 nan = a;
    nan.m[7] = std::numeric_limits<float>::quiet_NaN();
    // Equality compares float values, not bytes, so a matrix holding a NaN is not even equal to
    // itself.
    EXPECT_EQ(mat4_equals(nan, nan), 0);

    mat4 cleared = a;
    mat4_set_zero(&cleared);
    EXPECT_TRUE(mat4_equals(cleared, mat4{}));
    mat4 copy;
    EXPECT_TRUE(mat4_equals(mat4_copy(&copy, a), a));
    EXPECT_TRUE(mat4_equals(copy, a));
}

TEST(Mat3, InverseRotationsAndEquality)
{
    // Column-major: row 0 = (1, 2, 0), row 1 = (0, 1, 0), row 2 = (0, 0, 4).
    mat3 a;
    a.m[0] = 1, a.m[3] = 2, a.m[4] = 1, a.m[8] = 4;
    mat3 inv = mat3_inverse(a);
    mat3 expected; // row 0 = (1, -2, 0), row 1 = (0, 1, 0), row 2 = (0, 0, 0.25)
    expected.m[0] = 1, expected.m[3] = -2, expected.m[4] = 1, expected.m[8] = 0.25f;
    EXPECT_TRUE(mat3_equals(inv, expected));

    // Two rows are zero, so the determinant is 0. mat3_inverse reports nothing in that case; the
    // only sign is a result that is not finite.
    mat3 singular;
    singular.m[0] = 1, singular.m[3] = 2;
    mat3 bad = mat3_inverse(singular);
    EXPECT_FALSE(std::isfinite(bad.m[0]));

    mat3 r;
    mat3_set_identity(&r);
    mat3_rotate_z_degrees(&r, 90);
    EXPECT_EQ(r.m[1], -1.0f);
    EXPECT_EQ(r.m[3], 1.0f);
    EXPECT_EQ(r.m[8], 1.0f);
    // Starting again from the identity keeps each check to a single turn.
    mat3_set_identity(&r);
    mat3_rotate_y_degrees(&r, 90);
    EXPECT_EQ(r.m[2], 1.0f);
    EXPECT_EQ(r.m[6], -1.0f);
    mat3_set_identity(&r);
    mat3_rotate_x_degrees(&r, 90);
    EXPECT_EQ(r.m[5], -1.0f);
    EXPECT_EQ(r.m[7], 1.0f);

    mat3 sum = mat3_add(a, a), diff = mat3_sub(a, a);
    EXPECT_EQ(sum.m[3], 4.0f);
    EXPECT_TRUE(mat3_equals(diff, mat3{}));
    EXPECT_EQ(mat3_mul_scalar(a, 3.0f).m[8], 12.0f);
    EXPECT_EQ(mat3_div_scalar(a, 8.0f).m[8], 0.5f);
    mat3 copy;
    EXPECT_TRUE(mat3_equals(mat3_copy(&copy, a), a));
    mat3_set_zero(&copy);
    EXPECT_TRUE(mat3_equals(copy, mat3{}));
}

TEST(Vec3, ValuesAndInPlaceOperations)
{
    vec3 fresh;
    EXPECT_EQ(fresh.x, 0.0f);
    EXPECT_EQ(fresh.z, 0.0f);
    expect_vec3_near(vec3_add({1, 2, 3}, {4, 5, 6}), 5, 7, 9, 0);
    expect_vec3_near(vec3_sub({1, 2, 3}, {4, 5, 6}), -3, -3, -3, 0);
    expect_vec3_near(vec3_cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1, 0);
    expect_vec3_near(vec3_cross({0, 1, 0}, {1, 0, 0}), 0, 0, -1, 0);
    EXPECT_EQ(vec3_div_scalar({0.3f, 0, 0}, 3.0f).x, 0.3f / 3.0f);

    vec3 v;
    expect_vec3_near(vec3_init(&v, 3, -4, 0), 3, -4, 0, 0);
    EXPECT_EQ(vec3_length(v), 5.0f);
    EXPECT_EQ(vec3_length_squared(v), 25.0f);
    expect_vec3_near(vec3_abs(&v), 3, 4, 0, 0);
    EXPECT_EQ(v.y, 4.0f);
    // -0.0f compares equal to 0, so only the sign bit shows whether vec3_abs cleared it. A plain
    // "negate if below 0" would leave it set.
    vec3_set(&v, -0.0f, 1, 2);
    vec3_abs(&v);
    EXPECT_FALSE(std::signbit(v.x));
    vec3 w;
    expect_vec3_near(vec3_copy(&w, {7, 8, 9}), 7, 8, 9, 0);
}

TEST(VertexNormal, SumsTheFaceNormalsOfEveryCornerThatNamesTheVertex)
{
    // The second triple holds the vertex numbers that are searched, and the third is the face
    // normal. Vertex 5 appears in up and side but not in other, so the sum is (1, 0, 1), scaled to
    // unit length.
    face_record up{{-1, -1, -1}, {5, 1, 2}, {0, 0, 1}};
    face_record side{{9, 9, 9}, {3, 5, 4}, {1, 0, 0}};
    face_record other{{0, 0, 0}, {1, 2, 3}, {0, 1, 0}};
    const face_record *faces[] = {&up, &side, &other};
    expect_vec3_near(vertex_normal_from_faces(5, 3, faces), 0.70710678f, 0, 0.70710678f);

    // A face that names the vertex in two corners adds its normal twice: (2, 1, 0)/sqrt(5).
    face_record twice{{0, 0, 0}, {7, 7, 1}, {1, 0, 0}};
    face_record once{{0, 0, 0}, {7, 2, 3}, {0, 1, 0}};
    const face_record *more[] = {&twice, &once};
    expect_vec3_near(vertex_normal_from_faces(7, 2, more), 0.89442719f, 0.44721360f, 0);

    // With no faces the sum is zero, and dividing it by its own length gives 0/0. Callers get NaN
    // rather than a zero or default normal for a vertex that no face uses.
    vec3 none = vertex_normal_from_faces(5, 0, faces);
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));
}
