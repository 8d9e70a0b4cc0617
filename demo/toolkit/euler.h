// euler.h: flagged vectors and Euler rotation matrices, the math of paths and meshes.
//
// A separate family from vec_math.h, never mixed with it: vec4f carries a flag word saying
// whether it holds a value, and euler_matrix is 16 floats read row by row (row r, column c
// at index 4*r + c). Operands go by address and results are written through an output
// address. An operand without a value (flag 0) makes add, subtract, cross and scale give the
// zero vector (flag 1) instead of an error. Rotations here are right-handed (counter-clockwise
// seen from the positive axis): the opposite sense to vec_math.h. Angles are radians, sines
// and cosines single precision.
//
// Nothing here keeps state; any thread may use its own records.
#pragma once

#include <cstddef>
#include <cstdint>

// Values of vec4f::flag.
enum : int32_t {
    vec4f_empty = 0, // holds no value
    vec4f_valid = 1, // a point or vector
    vec4f_unit = 2,  // made unit length (or zero) by vec4f_normalize
};

struct vec4f {
    int32_t flag;
    float x;
    float y;
    float z;
};
static_assert(sizeof(vec4f) == 16);
static_assert(offsetof(vec4f, x) == 4);

struct euler_matrix {
    float m[16];
};

// When the flag is 1: scales the vector to unit length (the zero vector when its length is
// below 1e-8) and sets the flag to 2. Any other flag leaves it untouched. Returns v.
vec4f *vec4f_normalize(vec4f *v);

// Both flags non-zero: out = (1, a + b); otherwise out = (1, 0, 0, 0). out may be a or b.
void vec4f_add(const vec4f *a, const vec4f *b, vec4f *out);
// Both flags non-zero: out = (1, a - b); otherwise (1, 0, 0, 0).
void vec4f_sub(const vec4f *a, const vec4f *b, vec4f *out);
// Both flags non-zero: out = (1, a x b); otherwise (1, 0, 0, 0).
void vec4f_cross(const vec4f *a, const vec4f *b, vec4f *out);
// a's flag non-zero: out = (a's flag, a*s), so a unit vector keeps flag 2; otherwise
// (1, 0, 0, 0).
void vec4f_scale(const vec4f *a, const float *s, vec4f *out);
// Turns p by the Euler angles (each rounded to float) with euler_matrix_from_angles and
// euler_matrix_apply; p's flag becomes 1.
void vec4f_rotate_euler(vec4f *p, const double *ax, const double *ay, const double *az);

// Writes R = Rx(ax)*Ry(ay)*Rz(az) into the upper-left 3x3; the other seven elements keep
// what they held. Applied to a column vector it turns about z by az first, then about y,
// then about x. Returns m.
euler_matrix *euler_matrix_from_angles(euler_matrix *m, float ax, float ay, float az);
// out = (1, the upper-left 3x3 of m times p's x, y, z). p's flag is not read; there is no
// translation. out may be p.
void euler_matrix_apply(const euler_matrix *m, vec4f *out, const vec4f *p);
// All sixteen elements of the identity. Returns m.
euler_matrix *euler_matrix_identity(euler_matrix *m);
// out = a + b over all sixteen elements.
void euler_matrix_add(const euler_matrix *a, const euler_matrix *b, euler_matrix *out);
// out = a*b, the row-major product over all sixteen elements. out may be a or b.
void euler_matrix_multiply(const euler_matrix *a, const euler_matrix *b, euler_matrix *out);
// out = every element of a times s.
void euler_matrix_scale(const euler_matrix *a, const float *s, euler_matrix *out);
// Exchanges element (r, c) and (c, r) for all r, c. Returns m.
euler_matrix *euler_matrix_transpose(euler_matrix *m);
// Inverts src's upper-left 3x3 into dst: when |det| < 1e-8, dst becomes the 4x4 identity;
// otherwise dst's 3x3 becomes the adjugate and then all sixteen elements of dst are multiplied
// by 1/det (the seven outside the 3x3 keep their earlier values times 1/det). Returns dst.
euler_matrix *euler_matrix_inverse3(const euler_matrix *src, euler_matrix *dst);
