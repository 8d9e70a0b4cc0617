// stepped_sum.h: a value after many rounded additions of one increment, worked out without
// taking them one by one.
//
// While the sums stay inside one binade (between two powers of two, where the doubles lie
// one unit apart) and a unit away from its ends, every rounded addition of d adds the same
// whole number of units, the one nearest to d (unless d lies exactly halfway between two):
// there x after j additions is exactly x + j M units. Only the additions that leave such a
// stretch are taken one at a time.
#pragma once

#include <cstdint>

// x after k rounded additions of d (k >= 0), exactly as k single additions x += d leave it.
double r3d_stepped_sum(double x, double d, int64_t k);
