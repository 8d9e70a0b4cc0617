// mkschm_pulse.h: the tile grid's pulse, m = max(0, trunc(amp + sin(a) x amp)), taken with a
// quick sine of a known error and, only where that error could change m, libm's sin.
//
// The grid's phases reach hundreds of billions of radians, where libm's sin reduces its
// argument the slow, exact way; m only needs the sine to about nine digits.
#pragma once

#include "gfx/vector_lanes.h"

#include <cstdint>

// Arguments up to this size (in magnitude) take the quick sine.
inline constexpr double mkscheme_quick_sine_limit = 0x1p40;

// The quick sine's error bound, in absolute terms, for |a| below the limit (see the .cpp).
inline constexpr double mkscheme_quick_sine_error = 0x1p-44;

// sin(a) within mkscheme_quick_sine_error, into s; false (s unset) when |a| is not below
// mkscheme_quick_sine_limit or a is not a number.
bool mkscheme_quick_sine(double a, double &s);

// The pulse of a tile of phase a for amp = half the pulse, 0..256: exactly
// max(0, trunc(amp + std::sin(a) * amp)), the truncation toward zero.
int32_t mkscheme_tile_pulse(double a, int32_t amp);

// The same for count tiles of phases a[0] .. a[count - 1], into m[0] .. m[count - 1]; the
// quick sines of a run are independent of each other, so the processor overlaps them. lanes:
// the widest vector bodies allowed (mkscheme_widest_lanes, read once a grid).
void mkscheme_tile_pulses(const double *a, int32_t count, int32_t amp, int32_t *m, vector_lanes::lanes lanes);

// The phases of a run of count tiles, into a: tile n's is
// float(phase + k) x 6.283185306 / period + k with k = k0 + n step (the sum rounded to
// single precision, the rest in double), to the last bit as that formula gives it.
void mkscheme_tile_phases(int64_t phase, int32_t period, int64_t k0, int64_t step, int32_t count, double *a,
                          vector_lanes::lanes lanes);

// The widest vector bodies the processor and vector_lanes allow: the module's one reading of
// the vector width (mkschm_grid.cpp), handed to the two above.
vector_lanes::lanes mkscheme_widest_lanes();
