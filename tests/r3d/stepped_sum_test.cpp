#include "r3d/stepped_sum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

double one_by_one(double x, double d, int64_t k)
{
    for (int64_t i = 0; i < k; ++i)
        x += d;
    return x;
}

// The sums against the additions taken one at a time, bit for bit: starts on and near
// binade edges (where the additions leave a stretch), increments exactly halfway between two
// units of the start (rounded to even, which the stretches must not take), increments far
// below a unit, of either sign, crossing zero, and from zero and subnormal starts.
TEST(SteppedSum, EqualsTheAdditionsOneByOne)
{
    struct fixed_case {
        double x, d;
        int64_t k;
    };
    const double unit_of_one = 0x1p-52; // the unit of the binade 1 .. 2
    const fixed_case fixed[] = {
        {1.0, unit_of_one * 0.5, 40},         // halfway: ties to even at every step
        {1.0, unit_of_one * 1.5, 40},         // halfway above one unit
        {1.0 + unit_of_one, unit_of_one * 0.5, 40},
        {1.0, -unit_of_one * 0.3, 40},        // below 1 the units are halved
        {2.0 - unit_of_one, unit_of_one * 0.7, 40},
        {1.0, unit_of_one * 0.25, 1000},      // far below a unit: x stays
        {0.0, 0.1, 300},
        {-3.0, 0.013, 600},                   // through zero
        {0x1p-1070, 0x1p-1074, 50},           // subnormal
        {1e300, 1e299, 30},                   // up to infinity
        {5.5, 0.0, 100},
        {7.0, -0.0, 100},
    };
    for (const fixed_case &c : fixed)
        EXPECT_EQ(std::bit_cast<uint64_t>(r3d_stepped_sum(c.x, c.d, c.k)),
                  std::bit_cast<uint64_t>(one_by_one(c.x, c.d, c.k)))
            << c.x << " + " << c.d << " x " << c.k;

    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30), k_of(0, 3000);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::ldexp(mantissa(rng), exponent(rng));
        const double d = std::ldexp(mantissa(rng), exponent(rng) - 12);
        const int64_t k = k_of(rng);
        ASSERT_EQ(std::bit_cast<uint64_t>(r3d_stepped_sum(x, d, k)), std::bit_cast<uint64_t>(one_by_one(x, d, k)))
            << x << " + " << d << " x " << k;
    }
}

} // namespace
