// geometry.h: the software 3D engine's matrices, projection, point rotations and curves.
//
// r3d_matrix is 16 floats stored row by row (element [r][c] at 4*r + c). Points are row
// vectors multiplied from the left, so the translation sits in row 3 (indices 12..14) and
// a product A*B moves a point by A first and then by B. The building operations
// (rotations, translate, scale_w) pre-multiply: M <- X*M, so the step added last acts
// first on a point. Angles are radians.
//
// Nothing here keeps state; every routine may run on several threads at once.
// project_point reads render_size and bezier_curve_eval reads factorial_table.
#pragma once

#include "core/frames.h" // render_size

#include <cstdint>

using r3d_matrix = float[16];

// M = identity.
void matrix_identity(float *m);

// result = b*a (not a*b): moving a point by the result moves it by b, then by a.
// result may be the same array as a or b.
void matrix_multiply(const float *a, const float *b, float *result);

// M <- R*M with R a rotation about x, y or z by angle. rotate_x maps (x, y, z) to
// (x, y*c - z*s, y*s + z*c); rotate_y to (x*c + z*s, y, z*c - x*s); rotate_z to
// (x*c - y*s, x*s + y*c, z), with c and s the single-precision cosine and sine.
void matrix_rotate_x(float *m, float angle);
void matrix_rotate_y(float *m, float angle);
void matrix_rotate_z(float *m, float angle);

// M <- T*M with T the translation by (x, y, z).
void matrix_translate(float *m, float x, float y, float z);

// Row 3 of M (the translation built so far and element [3][3]) times s.
void matrix_scale_w(float *m, float s);

// dst = the affine inverse of src: the upper 3x3 block and the translation row are
// inverted, column 3 of src is not read, and dst gets column 3 = (0, 0, 0, 1). dst must
// not be src. Returns 1; a singular block (determinant exactly 0) logs
// "invert_matrix: det = 0 !", leaves dst unchanged and returns 0.
int invert_matrix(const float *src, float *dst);

// out = the plane in (a, b, c, d: a*x + b*y + c*z + d = 0) moved by M. The normal is
// transformed by the upper 3x3 block without renormalising, which is exact for rotations
// and translations.
void matrix_transform_plane(const float *in, float *out, const float *m);

// Perspective projection in place: z at or below 0.0001 becomes 0.00001 (also written
// back), then x = W + x*focal/z and y = H - y*focal/z, W and H half the render size.
// Defined here so that the curve samplers, which project every sample, inline it.
inline void project_point(float *x, float *y, float *z, float focal)
{
    if (static_cast<double>(*z) <= 0.0001)
        *z = 0.00001f;
    const float w = static_cast<float>(render_size.width >> 1);
    const float h = static_cast<float>(render_size.height >> 1);
    *x = w + *x * focal / *z;
    *y = h - *y * focal / *z;
}

// (x, y) rotated by angle about (cx, cy), in double precision.
void rotate_2d(float *out_x, float *out_y, float x, float y, float cx, float cy, float angle);

// (x, y, z) rotated about y by ay, then about x by ax, then about z by az. A positive
// angle turns the opposite way to the matrix rotation by the same angle.
void rotate_3d(float *out_x, float *out_y, float *out_z, float x, float y, float z,
               float ax, float ay, float az);

// The sines and cosines of rotate_3d's three angles, for turning many points by one set.
struct rotation_3d {
    double cos_x, sin_x, cos_y, sin_y, cos_z, sin_z;
};
rotation_3d rotation_3d_of(float ax, float ay, float az);

// rotate_3d by angles taken once with rotation_3d_of; the same results.
void rotate_3d_by(const rotation_3d &r, float x, float y, float z, float *out_x, float *out_y, float *out_z);

// rotate_3d of (x + ox, y + oy, z + oz); the offset is not taken back afterwards.
void rotate_3d_pivot(float *out_x, float *out_y, float *out_z, float x, float y, float z,
                     float ox, float oy, float oz, float ax, float ay, float az);

// Unit normal (p1 - p0) x (p2 - p0). A triangle of zero area gets (0, 0, 0).
void triangle_normal(float *nx, float *ny, float *nz, float x0, float y0, float z0,
                     float x1, float y1, float z1, float x2, float y2, float z2);

// lo for v <= a, hi for v >= b, else lo + (hi - lo)*(v - a)/(b - a + 1) truncated.
int ramp_int_clamped(int v, int a, int b, int lo, int hi);

// One coordinate of the quadratic Bezier curve (a, b, c) at t (not clamped), in double
// precision. Defined here so that the curve samplers inline it.
inline float bezier_quad(float a, float b, float c, float t)
{
    const double s = 1.0 - static_cast<double>(t);
    const double u = t;
    return static_cast<float>(s * s * a + 2.0 * s * u * b + u * u * c);
}

// Samples the Bezier curve of n control points (x, y interleaved) at m evenly spaced
// parameters from 0 to 1 into out (m points, x, y interleaved). The first sample is
// exactly the first point and the last exactly the last. More than 33 control points
// leave the factorial table: each such lookup logs "under fac!" and counts as 0.
void bezier_curve_eval(int n, const double *points, int m, double *out);

// Shutdown hook of the engine's shared graphics scratch buffer. Nothing allocates that
// buffer, so it does nothing.
void gfx_scratch_free();
