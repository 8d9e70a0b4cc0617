/*
 * Does vector and matrix arithmetic on small value types, with each matrix stored column by column
 * and a 4x4 matrix holding its translation in entries 12 to 14. The element-wise operations of
 * both matrix sizes share a few templates, and the rotations share one builder and one product
 * that take the size as an argument. The first group of public functions returns new values and
 * leaves its arguments alone, while the second mostly works through a pointer to the value it
 * changes. Rotations and mat4_translate multiply on the right, so the one applied last acts first
 * on a point.
 */
#include "demo/toolkit/vec_math.h"

#include <cmath>
#include <cstring>

namespace {

// Whole degrees to radians the way the scenes' rotations expect: the decimal 3.141593 in
// double precision.
double degrees_to_radians(int32_t degrees)
{
    // The constant is slightly more than pi, so 180 degrees gives a sine of about -3.5e-7 instead
    // of zero. Replacing it with a more exact one would change the low digits of the results.
    return static_cast<double>(static_cast<float>(degrees)) * 3.141593 / 180.0;
}

struct sine_cosine {
    float s;
    float c;
};

// Sine and cosine are taken in double precision and rounded once at the end, unlike of_radians,
// which works in float throughout. The same angle given both ways can therefore differ in the last
// digits.
sine_cosine of_degrees(int32_t degrees)
{
    double a = degrees_to_radians(degrees);
    return {static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
}

sine_cosine of_radians(float a)
{
    return {std::sin(a), std::cos(a)};
}

enum axis { axis_x, axis_y, axis_z };

// Index of row r, column c in an n x n column-major matrix.
constexpr int at(int n, int r, int c)
{
    // In a 4x4 matrix, row 1 of column 3 is entry 13, the y of the translation.
    return c * n + r;
}

// The rotation R about an axis in an n x n identity (n = 3 or 4).
void rotation(float *r, int n, axis which, sine_cosine sc)
{
    std::memset(r, 0, sizeof(float) * n * n);
    for (int i = 0; i < n; ++i)
        r[at(n, i, i)] = 1.0f;
    int a = which == axis_x ? 1 : 0; // the two rows/columns that turn
    int b = which == axis_z ? 1 : 2;
    r[at(n, a, a)] = sc.c;
    r[at(n, b, b)] = sc.c;
    // The y axis needs the signs the other way round, because its pair of rows, 0 and 2, runs
    // against the cyclic order x, y, z. All three axes then turn in the same sense: 90 degrees
    // about z takes the x axis to about -y, and about y takes it to about +z.
    if (which == axis_y) {
        r[at(n, 2, 0)] = sc.s;
        r[at(n, 0, 2)] = -sc.s;
    } else {
        r[at(n, b, a)] = -sc.s;
        r[at(n, a, b)] = sc.s;
    }
}

// out = a*b for n x n column-major matrices; out may not be a or b.
void multiply(float *out, const float *a, const float *b, int n)
{
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            // Row r of a times column c of b. Inputs are read again for later entries, which is
            // why out must be separate storage.
            float sum = 0.0f;
            for (int k = 0; k < n; ++k)
                sum += a[at(n, r, k)] * b[at(n, k, c)];
            out[at(n, r, c)] = sum;
        }
}

void mat4_rotate(mat4 *m, axis which, sine_cosine sc)
{
    float r[16];
    rotation(r, 4, which, sc);
    // The translation is taken out for the product and put back unchanged afterwards. It would
    // meet only zeros of R in the first three columns, but an infinite or NaN value times zero
    // would still spoil them.
    float saved[3] = {m->m[12], m->m[13], m->m[14]};
    m->m[12] = m->m[13] = m->m[14] = 0.0f;
    float product[16];
    multiply(product, m->m, r, 4);
    std::memcpy(m->m, product, sizeof product);
    m->m[12] = saved[0];
    m->m[13] = saved[1];
    m->m[14] = saved[2];
}

void mat3_rotate(mat3 *m, axis which, sine_cosine sc)
{
    float r[9];
    rotation(r, 3, which, sc);
    // The product needs a buffer of its own, since multiply still reads m while it writes.
    float product[9];
    multiply(product, m->m, r, 3);
    std::memcpy(m->m, product, sizeof product);
}

// Element-wise operations on mat4 and mat3 alike.
template <typename M, typename F>
M elementwise(const M &a, F f)
{
    M out;
    // The bound comes from the array itself, 16 entries or 9, and f also gets the index so that a
    // caller can reach the matching entry of a second matrix.
    for (size_t i = 0; i < sizeof out.m / sizeof out.m[0]; ++i)
        out.m[i] = f(a.m[i], i);
    return out;
}

template <typename M>
M sum(const M &a, const M &b)
{
    return elementwise(a, [&](float x, size_t i) { return x + b.m[i]; });
}

template <typename M>
M difference(const M &a, const M &b)
{
    return elementwise(a, [&](float x, size_t i) { return x - b.m[i]; });
}

template <typename M>
M times(const M &a, float s)
{
    return elementwise(a, [&](float x, size_t) { return x * s; });
}

template <typename M>
M divided(const M &a, float s)
{
    return elementwise(a, [&](float x, size_t) { return x / s; });
}

template <typename M>
int all_equal(const M &a, const M &b)
{
    // Exact comparison without a tolerance: 0 equals -0, while a NaN entry makes a matrix unequal
    // even to itself.
    for (size_t i = 0; i < sizeof a.m / sizeof a.m[0]; ++i)
        if (!(a.m[i] == b.m[i]))
            return 0;
    return 1;
}

} // namespace

// ---- New values --------------------------------------------------------------------------

vec3 vec3_add(vec3 a, vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

vec3 vec3_sub(vec3 a, vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

vec3 vec3_cross(vec3 a, vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

vec3 vec3_div_scalar(vec3 a, float s)
{
    // The divisor is not tested; under IEEE arithmetic an s of 0 gives infinities or NaN.
    return {a.x / s, a.y / s, a.z / s};
}

mat4 mat4_add(const mat4 &a, const mat4 &b)
{
    return sum(a, b);
}

mat4 mat4_sub(const mat4 &a, const mat4 &b)
{
    return difference(a, b);
}

mat4 mat4_mul_scalar(const mat4 &a, float s)
{
    return times(a, s);
}

mat4 mat4_div_scalar(const mat4 &a, float s)
{
    return divided(a, s);
}

mat4 mat4_add_translation(const mat4 &m, vec3 t)
{
    mat4 out = m;
    // Moves along the outer axes, whatever rotation m holds, whereas mat4_translate moves along
    // the matrix's own axes.
    out.m[12] += t.x;
    out.m[13] += t.y;
    out.m[14] += t.z;
    return out;
}

mat4 mat4_add_mat3(const mat4 &m, const mat3 &n)
{
    mat4 out = m;
    // The index has to be worked out for each size: row 0 of column 1 is entry 3 in the 3x3 but
    // entry 4 in the 4x4. The fourth row and column stay as in m.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.m[at(4, r, c)] += n.m[at(3, r, c)];
    return out;
}

int mat4_equals(const mat4 &a, const mat4 &b)
{
    return all_equal(a, b);
}

mat4 mat4_multiply(const mat4 &a, const mat4 &b)
{
    // Because the product goes into a fresh matrix, a and b may be the same object, and the caller
    // may assign the result to either.
    mat4 out;
    multiply(out.m, a.m, b.m, 4);
    return out;
}

mat3 mat3_add(const mat3 &a, const mat3 &b)
{
    return sum(a, b);
}

mat3 mat3_sub(const mat3 &a, const mat3 &b)
{
    return difference(a, b);
}

mat3 mat3_mul_scalar(const mat3 &a, float s)
{
    return times(a, s);
}

mat3 mat3_div_scalar(const mat3 &a, float s)
{
    return divided(a, s);
}

int mat3_equals(const mat3 &a, const mat3 &b)
{
    return all_equal(a, b);
}

mat3 mat3_inverse(const mat3 &m)
{
    const float *a = m.m;
    // The determinant, expanded along row 0, whose entries sit at 0, 3 and 6 in column order. It
    // is not tested: a d of 0 gives infinite or NaN entries.
    float d = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[3] * (a[1] * a[8] - a[2] * a[7]) +
              a[6] * (a[1] * a[5] - a[2] * a[4]);
    auto e = [&](int r, int c) { return a[at(3, r, c)]; };
    // Cofactor of row r, column c: the signed 2x2 minor left when both are struck out.
    auto cofactor = [&](int r, int c) {
        // Picks the two rows other than r in rising order, so r = 1 gives 0 and 2; the next line
        // does the same for columns.
        int r0 = r == 0 ? 1 : 0, r1 = r == 2 ? 1 : 2;
        int c0 = c == 0 ? 1 : 0, c1 = c == 2 ? 1 : 2;
        float minor = e(r0, c0) * e(r1, c1) - e(r0, c1) * e(r1, c0);
        // Signs alternate like a chessboard, positive where r + c is even.
        return (r + c) % 2 == 0 ? minor : -minor;
    };
    mat3 out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.m[at(3, r, c)] = cofactor(c, r) / d; // adjugate: the transposed cofactors
    return out;
}

vec3 vertex_normal_from_faces(int32_t v, int32_t count, const face_record *const *faces)
{
    vec3 sum;
    // Each corner equal to v adds its face's normal, so a face naming v twice counts twice. Longer
    // face normals weigh more: (0, 0, 1) and (0, 1, 0) average to about (0, 0.707, 0.707), but
    // doubling one tilts the result towards it.
    for (int32_t i = 0; i < count; ++i) {
        const face_record &f = *faces[i];
        for (int32_t corner : f.corner)
            if (corner == v) {
                sum.x += f.normal[0];
                sum.y += f.normal[1];
                sum.z += f.normal[2];
            }
    }
    float length = vec3_length(sum);
    return vec3_div_scalar(sum, length);
}

// ---- Changing a value in place -----------------------------------------------------------

vec3 vec3_init(vec3 *v, float x, float y, float z)
{
    vec3_set(v, x, y, z);
    return *v;
}

void vec3_set(vec3 *v, float x, float y, float z)
{
    v->x = x;
    v->y = y;
    v->z = z;
}

vec3 vec3_copy(vec3 *v, vec3 other)
{
    *v = other;
    return *v;
}

float vec3_length(const vec3 &v)
{
    return std::sqrt(vec3_length_squared(v));
}

// Leaves out the square root, which is enough for comparing lengths with each other.
float vec3_length_squared(const vec3 &v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

vec3 vec3_abs(vec3 *v)
{
    // Changes v itself; the returned value is a copy of the result.
    v->x = std::fabs(v->x);
    v->y = std::fabs(v->y);
    v->z = std::fabs(v->z);
    return *v;
}

void mat4_set_zero(mat4 *m)
{
    *m = mat4{};
}

void mat4_set_identity(mat4 *m)
{
    *m = mat4{};
    m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1.0f;
}

mat4 mat4_copy(mat4 *m, const mat4 &other)
{
    *m = other;
    return *m;
}

void mat4_translate(mat4 *m, float x, float y, float z)
{
    // The offset is carried through the first three columns, so it is measured along the matrix's
    // own scaled and turned axes: with a first column of (2, 0, 0), x = 3 moves entry 12 by 6.
    // Only entries 12 to 14 are written and none of them is read for another, so no copy is
    // needed.
    for (int i = 0; i < 3; ++i)
        m->m[12 + i] += m->m[i] * x + m->m[4 + i] * y + m->m[8 + i] * z;
}

void mat4_scale(mat4 *m, float x, float y, float z)
{
    m->m[0] *= x;
    m->m[5] *= y;
    m->m[10] *= z;
}

void mat4_rotate_x_degrees(mat4 *m, int32_t degrees)
{
    mat4_rotate(m, axis_x, of_degrees(degrees));
}

void mat4_rotate_y_degrees(mat4 *m, int32_t degrees)
{
    mat4_rotate(m, axis_y, of_degrees(degrees));
}

void mat4_rotate_z_degrees(mat4 *m, int32_t degrees)
{
    mat4_rotate(m, axis_z, of_degrees(degrees));
}

void mat4_rotate_x_radians(mat4 *m, float radians)
{
    mat4_rotate(m, axis_x, of_radians(radians));
}

void mat4_rotate_y_radians(mat4 *m, float radians)
{
    mat4_rotate(m, axis_y, of_radians(radians));
}

void mat4_rotate_z_radians(mat4 *m, float radians)
{
    mat4_rotate(m, axis_z, of_radians(radians));
}

void mat4_apply_basis(mat4 *m, mat4 b)
{
    // Holds the first three columns, all four rows deep, so the translation column of m survives
    // the copy back. b arrives by value, so passing *m as b works too.
    float out[12];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            // Stops at 3, so the bottom row of b plays no part.
            for (int k = 0; k < 3; ++k)
                sum += m->m[at(4, r, k)] * b.m[at(4, k, c)];
            out[at(4, r, c)] = sum;
        }
    std::memcpy(m->m, out, sizeof out);
}

void mat4_set_upper3x3(mat4 *m, float a0, float a1, float a2, float a3, float a4, float a5,
                       float a6, float a7, float a8)
{
    float *e = m->m;
    // Arguments come column by column. Entries 3, 7 and 11, the bottom row, are stepped over, so
    // a3 lands in entry 4.
    e[0] = a0, e[1] = a1, e[2] = a2;
    e[4] = a3, e[5] = a4, e[6] = a5;
    e[8] = a6, e[9] = a7, e[10] = a8;
}

vec3 mat4_transform_point(const mat4 &m, float x, float y, float z)
{
    const float *e = m.m;
    // The point counts as having a fourth coordinate of 1, which brings in the translation; the
    // bottom row is ignored and nothing is divided by it. An identity with translation (5, 0, 0)
    // takes (1, 2, 3) to (6, 2, 3).
    return {e[0] * x + e[4] * y + e[8] * z + e[12], e[1] * x + e[5] * y + e[9] * z + e[13],
            e[2] * x + e[6] * y + e[10] * z + e[14]};
}

void mat3_set_zero(mat3 *m)
{
    *m = mat3{};
}

void mat3_set_identity(mat3 *m)
{
    *m = mat3{};
    m->m[0] = m->m[4] = m->m[8] = 1.0f;
}

mat3 mat3_copy(mat3 *m, const mat3 &other)
{
    *m = other;
    return *m;
}

void mat3_rotate_x_degrees(mat3 *m, int32_t degrees)
{
    // Uses the same rotation builder as the 4x4 form, so equal angles turn both sizes the same
    // way.
    mat3_rotate(m, axis_x, of_degrees(degrees));
}

void mat3_rotate_y_degrees(mat3 *m, int32_t degrees)
{
    mat3_rotate(m, axis_y, of_degrees(degrees));
}

void mat3_rotate_z_degrees(mat3 *m, int32_t degrees)
{
    mat3_rotate(m, axis_z, of_degrees(degrees));
}
