// Matrices, projection, rotations and Bezier curves of the software 3D engine.
#include "r3d/geometry.h"

#include "core/log.h"
#include "gfx/picture.h"
#include "gfx/tables.h"

#include <cmath>
#include <cstring>

// The matrix builders each fill a small matrix X and hand it to premultiply, which folds it into
// the caller's matrix through matrix_multiply, so the order of the calls decides the result. A
// chain of them starts from matrix_identity. Inversion and plane transformation read such matrices
// as affine ones and ignore column 3. The point rotations work without a matrix: rotate_3d_pivot
// goes through rotate_3d to rotate_3d_by, with sines and cosines from rotation_3d_of. Normals, the
// integer ramp and the Bezier sampler stand alone.
void matrix_identity(float *m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void matrix_multiply(const float *a, const float *b, float *result)
{
    // Row i of the product is the sum of the rows of a weighted by row i of b, summed
    // in row order; the product is finished before it is stored so result may alias.
    float out[16];
    for (int i = 0; i < 4; ++i) {
        const float *w = b + 4 * i;
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = w[0] * a[j] + w[1] * a[4 + j] + w[2] * a[8 + j] + w[3] * a[12 + j];
    }
    std::memcpy(result, out, sizeof out);
}

namespace {

// M <- X*M, one full product as every building operation does.
void premultiply(float *m, const float *x)
{
    matrix_multiply(m, x, m);
}

} // namespace

// Each row of x is the image of one axis, as points are row vectors: a quarter turn takes +y to
// +z.
void matrix_rotate_x(float *m, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    const float x[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    premultiply(m, x);
}

// The minus sign sits in the first row here, so a quarter turn takes +z to +x and +x to -z.
void matrix_rotate_y(float *m, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    const float x[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    premultiply(m, x);
}

void matrix_rotate_z(float *m, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    const float x[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    premultiply(m, x);
}

// The offset passes through the matrix built so far: after a quarter turn about z, translating by
// (1, 0, 0) adds (0, 1, 0) to row 3.
void matrix_translate(float *m, float x, float y, float z)
{
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    premultiply(m, t);
}

// With s = 0.5 a translation of (4, 6, 8) becomes (2, 3, 4) and element 15 is halved, while the
// 3x3 block keeps its values.
void matrix_scale_w(float *m, float s)
{
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, s};
    premultiply(m, t);
}

int invert_matrix(const float *src, float *dst)
{
    auto m = [src](int r, int c) { return src[4 * r + c]; };
    // The result is built here and copied at the end, so a singular source leaves dst untouched.
    float d[16];
    // These are the cofactors in transposed order; the first three also give the determinant by
    // expansion along column 0.
    d[0] = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    d[1] = m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2);
    d[2] = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
    float det = m(0, 0) * d[0] + m(1, 0) * d[1] + m(2, 0) * d[2];
    if (det == 0.0f) {
        // The block cannot be inverted; the caller decides what to draw instead.
        log_printf("invert_matrix: det = 0 !");
        return 0;
    }
    d[4] = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    d[5] = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
    d[6] = m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2);
    d[8] = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    d[9] = m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1);
    d[10] = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            d[4 * r + c] /= det;
    // This needs the block already divided by det, because the new translation is the old one sent
    // through the inverse and negated. A block that doubles with translation (6, 0, 0) gives 0.5
    // and (-3, 0, 0).
    for (int j = 0; j < 3; ++j)
        d[12 + j] = -(m(3, 0) * d[j] + m(3, 1) * d[4 + j] + m(3, 2) * d[8 + j]);
    d[3] = d[7] = d[11] = 0.0f;
    d[15] = 1.0f;
    std::memcpy(dst, d, sizeof d);
    return 1;
}

// One point of the plane is moved along with the normal, and the new d is worked out from both.
// The plane (1, 0, 0, -5) holds the point x = 5; a translation by 2 in x moves it to 7, so d
// becomes -7.
void matrix_transform_plane(const float *in, float *out, const float *m)
{
    float a = in[0], b = in[1], c = in[2], d = in[3];
    float px = 0, py = 0, pz = 0;
    bool on_plane = true;
    // With d = 0 the origin lies on the plane and serves as the point.
    if (d != 0.0f) {
        if (a != 0.0f)
            px = -d / a;
        else if (b != 0.0f)
            py = -d / b;
        else if (c != 0.0f)
            pz = -d / c;
        else
            on_plane = false; // no point satisfies 0 = d: the moved point stays at the origin
    }
    float qx = 0, qy = 0, qz = 0;
    if (on_plane) {
        qx = px * m[0] + py * m[4] + pz * m[8] + m[12];
        qy = px * m[1] + py * m[5] + pz * m[9] + m[13];
        qz = px * m[2] + py * m[6] + pz * m[10] + m[14];
    }
    float nx = a * m[0] + b * m[4] + c * m[8];
    float ny = a * m[1] + b * m[5] + c * m[9];
    float nz = a * m[2] + b * m[6] + c * m[10];
    out[0] = nx;
    out[1] = ny;
    out[2] = nz;
    out[3] = -(nx * qx + ny * qy + nz * qz);
}

// A quarter turn about (0, 0) takes (1, 0) to (0, 1).
void rotate_2d(float *out_x, float *out_y, float x, float y, float cx, float cy, float angle)
{
    double dx = static_cast<double>(x) - cx;
    double dy = static_cast<double>(y) - cy;
    double c = std::cos(static_cast<double>(angle));
    double s = std::sin(static_cast<double>(angle));
    *out_x = static_cast<float>(cx + dx * c - dy * s);
    *out_y = static_cast<float>(cy + dx * s + dy * c);
}

rotation_3d rotation_3d_of(float ax, float ay, float az)
{
    return {std::cos(static_cast<double>(ax)), std::sin(static_cast<double>(ax)),
            std::cos(static_cast<double>(ay)), std::sin(static_cast<double>(ay)),
            std::cos(static_cast<double>(az)), std::sin(static_cast<double>(az))};
}

// Each turn uses the float-rounded output of the one before, so the order y, x, z is fixed. With
// only az a quarter turn, (1, 0, 0) goes to (0, -1, 0), where matrix_rotate_z gives (0, 1, 0).
void rotate_3d_by(const rotation_3d &r, float x, float y, float z, float *out_x, float *out_y, float *out_z)
{
    float x1 = static_cast<float>(x * r.cos_y - z * r.sin_y);
    float z1 = static_cast<float>(x * r.sin_y + z * r.cos_y);
    float y2 = static_cast<float>(y * r.cos_x + z1 * r.sin_x);
    float z2 = static_cast<float>(z1 * r.cos_x - y * r.sin_x);
    float x3 = static_cast<float>(x1 * r.cos_z + y2 * r.sin_z);
    float y3 = static_cast<float>(y2 * r.cos_z - x1 * r.sin_z);
    *out_x = x3;
    *out_y = y3;
    *out_z = z2;
}

void rotate_3d(float *out_x, float *out_y, float *out_z, float x, float y, float z,
               float ax, float ay, float az)
{
    rotate_3d_by(rotation_3d_of(ax, ay, az), x, y, z, out_x, out_y, out_z);
}

// Passing a negated centre turns the point about that centre, but the result stays relative to it:
// x = 7 with ox = -5 and zero angles gives 2.
void rotate_3d_pivot(float *out_x, float *out_y, float *out_z, float x, float y, float z,
                     float ox, float oy, float oz, float ax, float ay, float az)
{
    rotate_3d(out_x, out_y, out_z, x + ox, y + oy, z + oz, ax, ay, az);
}

// Swapping p1 and p2 flips the normal: (0, 0, 0), (1, 0, 0), (0, 1, 0) in that order gives (0, 0,
// 1).
void triangle_normal(float *nx, float *ny, float *nz, float x0, float y0, float z0,
                     float x1, float y1, float z1, float x2, float y2, float z2)
{
    float e1x = x1 - x0, e1y = y1 - y0, e1z = z1 - z0;
    float e2x = x2 - x0, e2y = y2 - y0, e2z = z2 - z0;
    float cx = e1y * e2z - e1z * e2y;
    float cy = e1z * e2x - e1x * e2z;
    float cz = e1x * e2y - e1y * e2x;
    float len = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (len == 0.0f) {
        *nx = *ny = *nz = 0.0f;
        return;
    }
    *nx = cx / len;
    *ny = cy / len;
    *nz = cz / len;
}

// With a = 0, b = 10, lo = 0, hi = 100, v = 5 gives 500 / 11 = 45 and v = 9 gives 81, so the last
// step to 100 is larger. Truncation leans towards lo, also when hi is below lo. The difference hi
// - lo is taken in int and must fit there.
int ramp_int_clamped(int v, int a, int b, int lo, int hi)
{
    if (v <= a)
        return lo;
    if (v >= b)
        return hi;
    // Here a < v < b, so the divisor is at least 3; 64 bits keep the product exact.
    int64_t num = static_cast<int64_t>(hi - lo) * (static_cast<int64_t>(v) - a);
    return static_cast<int>(lo + num / (static_cast<int64_t>(b) - a + 1));
}

namespace {

double factorial(int k)
{
    if (k < 0 || k > 32) {
        log_printf("under fac!");
        return 0.0;
    }
    return factorial_table[k];
}

} // namespace

void bezier_curve_eval(int n, const double *points, int m, double *out)
{
    if (m <= 0)
        return;
    double step = 1.0 / static_cast<double>(m - 1); // infinite for m = 1, never used then
    double t = 0.0;
    for (int k = 0; k < m; ++k) {
        double x = 0.0, y = 0.0;
        // Repeated addition of step may miss 1 by a rounding error; snapping makes every weight
        // but the last exactly 0, so the curve ends on its last point.
        if (1.0 - t < 0.000005)
            t = 1.0;
        for (int i = 0; i < n; ++i) {
            // This is the Bernstein weight: for n = 3 at t = 0.5 the three weights are 0.25, 0.5
            // and 0.25. At the ends pow(0, 0) counts as 1, which keeps the end point's own weight
            // at 1.
            double w = factorial(n - 1) / (factorial(i) * factorial(n - 1 - i)) *
                       std::pow(t, i) * std::pow(1.0 - t, n - 1 - i);
            x += w * points[2 * i];
            y += w * points[2 * i + 1];
        }
        out[2 * k] = x;
        out[2 * k + 1] = y;
        t += step;
    }
}

void gfx_scratch_free() {}
