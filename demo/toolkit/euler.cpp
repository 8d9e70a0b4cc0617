/*
 * Implements small vector and rotation-matrix arithmetic on records owned by the caller. The
 * vector operations look at the operands' flags first and fall back to a zero vector, while the
 * matrix operations work on the plain floats. Rotating a vector builds a matrix from three angles
 * and then applies its upper-left 3x3. Results are computed from copies or temporaries where an
 * output may share storage with an input.
 */
#include "demo/toolkit/euler.h"

#include <cmath>
#include <utility>

namespace {

// Row-major access: row 2, column 1 is element 9. OpenGL reads its matrices column by column, so
// one of these needs transposing before it is handed over.
float &at(euler_matrix *m, int r, int c)
{
    return m->m[4 * r + c];
}

float at(const euler_matrix *m, int r, int c)
{
    return m->m[4 * r + c];
}

// The coordinates arrive by value, so they are fully computed before out is written; this is what
// lets out be one of the operands.
void set_valid(vec4f *out, float x, float y, float z)
{
    *out = {vec4f_valid, x, y, z};
}

} // namespace

vec4f *vec4f_normalize(vec4f *v)
{
    // A vector already marked as unit length also returns here, so a second call costs nothing and
    // changes nothing.
    if (v->flag != vec4f_valid)
        return v;
    float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // Guards the division below. The zero vector still gets the unit flag, so that flag alone does
    // not prove a length of 1.
    if (static_cast<double>(length) < 1e-8) {
        v->x = v->y = v->z = 0.0f;
    } else {
        float inverse = 1.0f / length;
        v->x *= inverse;
        v->y *= inverse;
        v->z *= inverse;
    }
    v->flag = vec4f_unit;
    return v;
}

void vec4f_add(const vec4f *a, const vec4f *b, vec4f *out)
{
    // Any non-zero flag counts as a value, so unit vectors are accepted too; the result is marked
    // valid only, since a sum of unit vectors is rarely of unit length.
    if (a->flag && b->flag)
        set_valid(out, a->x + b->x, a->y + b->y, a->z + b->z);
    else
        set_valid(out, 0.0f, 0.0f, 0.0f);
}

void vec4f_sub(const vec4f *a, const vec4f *b, vec4f *out)
{
    if (a->flag && b->flag)
        set_valid(out, a->x - b->x, a->y - b->y, a->z - b->z);
    else
        set_valid(out, 0.0f, 0.0f, 0.0f);
}

void vec4f_cross(const vec4f *a, const vec4f *b, vec4f *out)
{
    // The order of the operands sets the sign: x cross y gives +z, y cross x gives -z.
    if (a->flag && b->flag)
        set_valid(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                  a->x * b->y - a->y * b->x);
    else
        set_valid(out, 0.0f, 0.0f, 0.0f);
}

void vec4f_scale(const vec4f *a, const float *s, vec4f *out)
{
    if (a->flag)
        *out = {a->flag, a->x * *s, a->y * *s, a->z * *s};
    else
        set_valid(out, 0.0f, 0.0f, 0.0f);
}

void vec4f_rotate_euler(vec4f *p, const double *ax, const double *ay, const double *az)
{
    euler_matrix m{};
    euler_matrix_from_angles(&m, static_cast<float>(*ax), static_cast<float>(*ay),
                             static_cast<float>(*az));
    euler_matrix_apply(&m, p, p);
}

// With az a quarter turn and the other angles zero, the first two rows become (0, -1, 0) and (1,
// 0, 0), so the x axis turns onto +y.
euler_matrix *euler_matrix_from_angles(euler_matrix *m, float ax, float ay, float az)
{
    float cx = std::cos(ax), sx = std::sin(ax);
    float cy = std::cos(ay), sy = std::sin(ay);
    float cz = std::cos(az), sz = std::sin(az);
    at(m, 0, 0) = cy * cz;
    at(m, 0, 1) = -cy * sz;
    at(m, 0, 2) = sy;
    at(m, 1, 0) = cx * sz + sx * sy * cz;
    at(m, 1, 1) = cx * cz - sx * sy * sz;
    at(m, 1, 2) = -sx * cy;
    at(m, 2, 0) = sx * sz - cx * sy * cz;
    at(m, 2, 1) = sx * cz + cx * sy * sz;
    at(m, 2, 2) = cx * cy;
    return m;
}

void euler_matrix_apply(const euler_matrix *m, vec4f *out, const vec4f *p)
{
    // Copied first because out may be p.
    float x = p->x, y = p->y, z = p->z;
    set_valid(out, at(m, 0, 0) * x + at(m, 0, 1) * y + at(m, 0, 2) * z,
              at(m, 1, 0) * x + at(m, 1, 1) * y + at(m, 1, 2) * z,
              at(m, 2, 0) * x + at(m, 2, 1) * y + at(m, 2, 2) * z);
}

euler_matrix *euler_matrix_identity(euler_matrix *m)
{
    *m = {};
    // The diagonal in row-major order: 4 * r + r for r = 0 to 3.
    m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1.0f;
    return m;
}

void euler_matrix_add(const euler_matrix *a, const euler_matrix *b, euler_matrix *out)
{
    for (int i = 0; i < 16; ++i)
        out->m[i] = a->m[i] + b->m[i];
}

void euler_matrix_multiply(const euler_matrix *a, const euler_matrix *b, euler_matrix *out)
{
    // Collected in a local matrix because every element needs a whole row of a and column of b,
    // which writing straight into a shared out would destroy.
    euler_matrix product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += at(a, r, k) * at(b, k, c);
            at(&product, r, c) = sum;
        }
    *out = product;
}

void euler_matrix_scale(const euler_matrix *a, const float *s, euler_matrix *out)
{
    for (int i = 0; i < 16; ++i)
        out->m[i] = a->m[i] * *s;
}

euler_matrix *euler_matrix_transpose(euler_matrix *m)
{
    // Starting c at r + 1 swaps each pair once; visiting both halves would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(at(m, r, c), at(m, c, r));
    return m;
}

euler_matrix *euler_matrix_inverse3(const euler_matrix *src, euler_matrix *dst)
{
    auto a = [&](int r, int c) { return at(src, r, c); };
    float d = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
              a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
              a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    // The limit is absolute, not relative to the size of the elements: a uniform scale of 0.002
    // has a determinant of 8e-9 and so already yields the identity.
    if (std::fabs(static_cast<double>(d)) < 1e-8)
        return euler_matrix_identity(dst);

    // Held apart from dst so that src is still intact while the cofactors are read, even when both
    // are the same matrix.
    float adjugate[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cofactor of (c, r): the signed minor left when row c and column r are struck.
            int r0 = c == 0 ? 1 : 0, r1 = c == 2 ? 1 : 2;
            int c0 = r == 0 ? 1 : 0, c1 = r == 2 ? 1 : 2;
            // For r = 0, c = 1 this takes rows 0 and 2 and columns 1 and 2, giving a01 * a22 - a02
            // * a21, which is then negated because r + c is odd.
            float minor = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
            adjugate[r][c] = (r + c) % 2 == 0 ? minor : -minor;
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            at(dst, r, c) = adjugate[r][c];
    float inverse = 1.0f / d;
    // Runs over the elements outside the 3x3 as well, so dst must hold initialised values on
    // entry: a corner element of 1 ends as 1/det.
    for (float &e : dst->m)
        e *= inverse;
    return dst;
}
