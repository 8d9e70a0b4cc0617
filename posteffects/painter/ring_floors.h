// ring_floors.h: the pixels of a painter ring's points, worked out for a whole angle run at
// once when the ring's pixel list is made.
//
// A ring of radius d visits the points (sine d, cosine d) of its angle run around a centre.
// Listing its pixels takes the floor of each of those values and asks whether the value lies
// within 2^-30 of a whole number without being one, or on a whole number below 0: the pixel
// of such a point depends on the centre (see the stroke painter's ring lists). These calls do
// that for every point of a run, four points at a time where the processor has AVX2 (the same
// products, floors and differences as one at a time, so the same results).
#pragma once

#include <cstddef>
#include <cstdint>

// True when v is a whole number below 0, or not whole but within 2^-30 of a whole number.
bool ring_value_unlistable(double v);

// For each point k < n: fx[k] = floor(sines[k] d), fy[k] = floor(cosines[k] d), and
// near[k] = 1 when either value is unlistable (ring_value_unlistable), else 0. Returns the
// number of points with near set. |sines[k] d| and |cosines[k] d| must be below 2^31.
size_t ring_point_floors(const double *sines, const double *cosines, size_t n, int32_t d, int32_t *fx, int32_t *fy,
                         uint8_t *near);
