// walk_path_avx.h: the AVX2 and AVX-512 bodies of the walk curves' fan-out, projection and run
// joining, each named for its width (internal to r3d/walk_path.cpp). Each gives the bits that the narrower bodies give: the same operations
// in the same order, lane by lane.
#pragma once

#include "gfx/line.h"

#include <cstddef>
#include <cstdint>

namespace walk_path_avx {

// project_point with focal 4096 of samples 0..count - 1 (and up to seven more), eight at a
// time: a depth at or below near becomes 0.00001, the screen position centre + x * 4096 /
// depth (y downwards) as a pixel coordinate, truncated and held within +-2^30 (not a number at
// -2^30); z takes the depth. Needs AVX2.
void project_samples_avx2(int32_t count, float near, float half_width, float half_height, const float *x,
                     const float *y, float *z, int32_t *sx, int32_t *sy);

// Joins samples 0.. of sx, sy (depths z) to the run eight at a time while all eight lie deeper
// than 40 and the run holds room - 8 or fewer: a sample on the pixel of the one before it (at,
// the run's last, for the first) is left out. Writes up to eight entries past the run's new
// length n. Returns how many samples it took (a multiple of eight, at most count). Needs
// AVX-512 F.
int32_t join_deep_samples_avx512(const int32_t *sx, const int32_t *sy, const float *z, int32_t count, line_point *run,
                          size_t room, size_t &n, line_point &at);

// The points 0..count - 1 of a path (x, y and z of each one after another) fanned out about
// point 0 by the factors f, o + (p - o) * f in single precision lane by lane as walk_path.cpp's
// fan_out_widened_avx2 forms them, and widened into out, three doubles a point, sixteen points at a
// time. Returns bit 2j for each segment j whose three fanned points 2j, 2j + 1 and 2j + 2 are
// among points 0..31 and all lie beyond one side of the frame: -x > left z, x > right z, y >
// top z or -y > bottom z, with slopes {left, right, top, bottom}, at a depth z from 41 to 2^100.
// Needs AVX-512 F.
uint32_t fan_out_widened_avx512(const float *points, int32_t count, const float *f, const float *slopes, double *out);

} // namespace walk_path_avx
