// vec_math.h: the demo scenes' vector and matrix values (vec3, mat4, mat3).
//
// mat4 is 16 floats in OpenGL's column-major order: row r, column c at index 4*c + r, the
// translation in elements 12, 13, 14. It goes to OpenGL's matrix calls as it is. A product
// a*b meant for column vectors applies b first, then a. mat3 is the same in 3x3 (index 3*c + r).
// New values (a default-constructed vec3, mat4 or mat3) are all zero, not identity.
//
// Rotations: c = cos a, s = sin a fill these elements of an identity (mat3 indices in brackets):
//   about x: 5 [4] = c, 6 [5] = -s, 9 [7] = s, 10 [8] = c
//   about y: 0 [0] = c, 2 [2] = s,  8 [6] = -s, 10 [8] = c
//   about z: 0 [0] = c, 1 [1] = -s, 4 [3] = s,  5 [4] = c
// These turn a column vector clockwise as seen from the positive axis: about z, (1, 0, 0) goes
// to (cos a, -sin a, 0). The *_degrees forms take whole degrees and convert them with the
// decimal 3.141593 in double precision (so 90 degrees gives a cosine near -1.7e-7, not 0);
// the *_radians forms use single-precision sine and cosine.
//
// Nothing here allocates or keeps state; any thread may use its own values. Division by zero
// gives IEEE infinities or NaNs and is not reported.
#pragma once

#include <cstddef>
#include <cstdint>

struct vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct mat4 {
    float m[16] = {};
};

struct mat3 {
    float m[9] = {};
};

static_assert(sizeof(vec3) == 12);
static_assert(sizeof(mat4) == 64);
static_assert(sizeof(mat3) == 36);

// ---- New values --------------------------------------------------------------------------

vec3 vec3_add(vec3 a, vec3 b);
vec3 vec3_sub(vec3 a, vec3 b);
vec3 vec3_cross(vec3 a, vec3 b);
// Each component divided by s (a true division).
vec3 vec3_div_scalar(vec3 a, float s);

mat4 mat4_add(const mat4 &a, const mat4 &b);
mat4 mat4_sub(const mat4 &a, const mat4 &b);
mat4 mat4_mul_scalar(const mat4 &a, float s);
mat4 mat4_div_scalar(const mat4 &a, float s);
// Copy of m with t added to elements 12, 13, 14.
mat4 mat4_add_translation(const mat4 &m, vec3 t);
// Copy of m with n(r, c) added to m(r, c) for r, c in 0..2.
mat4 mat4_add_mat3(const mat4 &m, const mat3 &n);
// 1 when all sixteen elements compare equal as floats (a NaN never does), else 0.
int mat4_equals(const mat4 &a, const mat4 &b);
// a*b: result(r, c) = sum over k of a(r, k)*b(k, c).
mat4 mat4_multiply(const mat4 &a, const mat4 &b);

mat3 mat3_add(const mat3 &a, const mat3 &b);
mat3 mat3_sub(const mat3 &a, const mat3 &b);
mat3 mat3_mul_scalar(const mat3 &a, float s);
mat3 mat3_div_scalar(const mat3 &a, float s);
int mat3_equals(const mat3 &a, const mat3 &b);
// The adjugate divided by the determinant; a singular matrix gives infinities or NaNs.
mat3 mat3_inverse(const mat3 &m);

// A face record as vertex_normal_from_faces reads it: three words it skips, the three corner
// vertex indices, then the face normal.
struct face_record {
    int32_t unused[3];
    int32_t corner[3];
    float normal[3];
};
static_assert(sizeof(face_record) == 36);
static_assert(offsetof(face_record, corner) == 12);
static_assert(offsetof(face_record, normal) == 24);

// Unit normal of vertex v: the sum of the normals of the faces (among the first count) that use
// v, once per corner that names it, divided by its length. A vertex that no face uses gives NaNs.
vec3 vertex_normal_from_faces(int32_t v, int32_t count, const face_record *const *faces);

// ---- Changing a value in place -----------------------------------------------------------

// Sets the components and returns the vector.
vec3 vec3_init(vec3 *v, float x, float y, float z);
void vec3_set(vec3 *v, float x, float y, float z);
vec3 vec3_copy(vec3 *v, vec3 other);
float vec3_length(const vec3 &v);
float vec3_length_squared(const vec3 &v);
// Each component made non-negative (sign bit cleared); returns a copy of the result.
vec3 vec3_abs(vec3 *v);

void mat4_set_zero(mat4 *m);
void mat4_set_identity(mat4 *m);
mat4 mat4_copy(mat4 *m, const mat4 &other);
// M <- M*T(x, y, z): element 12+i += element i*x + element 4+i*y + element 8+i*z for
// i = 0, 1, 2; nothing else changes (element 15 included).
void mat4_translate(mat4 *m, float x, float y, float z);
// Elements 0, 5, 10 times x, y, z; nothing else changes (not a product with a scale matrix).
void mat4_scale(mat4 *m, float x, float y, float z);
// M <- M*R with R the rotation about the axis; elements 12, 13, 14 stay as they were.
void mat4_rotate_x_degrees(mat4 *m, int32_t degrees);
void mat4_rotate_y_degrees(mat4 *m, int32_t degrees);
void mat4_rotate_z_degrees(mat4 *m, int32_t degrees);
void mat4_rotate_x_radians(mat4 *m, float radians);
void mat4_rotate_y_radians(mat4 *m, float radians);
void mat4_rotate_z_radians(mat4 *m, float radians);
// M <- M*B3 with B3 the upper-left 3x3 of b completed by the identity: columns 0..2 of M
// become M's first three columns combined by b's 3x3; column 3 of M stays, and b's fourth
// row and column are not read.
void mat4_apply_basis(mat4 *m, mat4 b);
// Elements 0-2 = a0-a2, 4-6 = a3-a5, 8-10 = a6-a8; the others keep their values.
void mat4_set_upper3x3(mat4 *m, float a0, float a1, float a2, float a3, float a4, float a5,
                       float a6, float a7, float a8);
// (m0*x + m4*y + m8*z + m12, m1*x + m5*y + m9*z + m13, m2*x + m6*y + m10*z + m14): the fourth
// row is not used and nothing is divided by w.
vec3 mat4_transform_point(const mat4 &m, float x, float y, float z);

void mat3_set_zero(mat3 *m);
void mat3_set_identity(mat3 *m);
mat3 mat3_copy(mat3 *m, const mat3 &other);
void mat3_rotate_x_degrees(mat3 *m, int32_t degrees);
void mat3_rotate_y_degrees(mat3 *m, int32_t degrees);
void mat3_rotate_z_degrees(mat3 *m, int32_t degrees);
