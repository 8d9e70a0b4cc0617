// The tile grid's quick sine against libm's, and its pulse against the pulse taken with
// libm's sine, over phases as the grid makes them: small, near the sine's extremes and
// zeros, in the hundreds of billions of radians, negative, and beyond the quick sine's reach.
#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"
#include "sources/mkschm/mkschm_pulse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The pulse as the grid once took it.
int32_t libm_pulse(double a, int32_t amp)
{
    return std::max(0, source_trunc(amp + std::sin(a) * amp));
}

// A tile's phase as the grid makes it, from the clock's phase in the period.
double formula_phase(int64_t phase, int32_t period, int64_t k)
{
    return static_cast<double>(static_cast<float>(phase + k)) * 6.283185306 / period + static_cast<double>(k);
}

double tile_phase(int32_t now, int32_t period, int64_t k)
{
    return formula_phase(now % period, period, k);
}

// Phases of every size the grid gives, and some it does not.
std::vector<double> phases()
{
    const double pi = 3.141592653589793;
    std::vector<double> a = {0.0, -0.0, 1e-300, 1e-9, 0.5, pi / 4, pi / 2, pi, 3 * pi / 2, 2 * pi, 1e8,
                             -pi / 2, -7.0, 105414350.0, 0x1p30, 0x1p39, 0x1p40 - 1024, -(0x1p40 - 1)};
    // Just either side of multiples of pi / 2 up to the large ones.
    for (double n : {1.0, 2.0, 3.0, 1e3, 1e6 + 1, 12345678901.0, 4e11})
        for (double side : {-1.0, 1.0})
            a.push_back(std::nextafter(n * pi / 2, n * pi / 2 + side));
    std::mt19937_64 random(5);
    for (int e = -20; e < 40; ++e)
        for (int k = 0; k < 40; ++k)
            a.push_back(std::ldexp(std::uniform_real_distribution<double>(-2.0, 2.0)(random), e));
    return a;
}

TEST(MkschmPulse, PhasesOfARunAreTheFormulasToTheLastBit)
{
    // Runs from every start of the four lanes, steps of either sign, sums rounded to single
    // precision both ways, and runs at and past the ends of the exact conversion.
    struct {
        int64_t phase, k0, step;
        int32_t period;
    } runs[] = {
        {0, 0, 0, 1},
        {999, 0, 2000, 1000},
        {37, 1279 * int64_t{2000}, 719 * int64_t{100000}, 1300},
        {-250, 5, -3, 7},
        {12, 1279 * int64_t{2147483647}, 719 * int64_t{2147483647}, 100000},
        {1, (int64_t{1} << 49) - 300, 1, 3},   // the vector body's last k
        {1, (int64_t{1} << 49) - 100, 1, 3},   // past it: the formula itself
        {3, 0, int64_t{1} << 31, 1000},        // a step that no 32-bit multiplier holds
        {16777217, 0, 1, 1000},                // sums past 2^24 round to even
    };
    for (auto width : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2}) {
        vector_lanes::set_widest_lanes(width);
        for (const auto &r : runs)
            for (int32_t start = 0; start < 4; ++start) {
                constexpr int32_t count = 203;
                std::vector<double> a(count, -1.0);
                const int64_t k0 = r.k0 + start * r.step;
                mkscheme_tile_phases(r.phase, r.period, k0, r.step, count, a.data(), mkscheme_widest_lanes());
                for (int32_t n = 0; n < count; ++n) {
                    const double expected = formula_phase(r.phase, r.period, k0 + n * r.step);
                    ASSERT_EQ(std::bit_cast<uint64_t>(a[static_cast<size_t>(n)]), std::bit_cast<uint64_t>(expected))
                        << "run from k " << r.k0 << " step " << r.step << ", tile " << n;
                }
            }
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

TEST(MkschmPulse, QuickSineStaysWithinItsBoundOfLibm)
{
    // libm's sine is within one ulp (at most 2^-52) of the true one.
    const double bound = mkscheme_quick_sine_error + 0x1p-52;
    double worst = 0;
    for (double a : phases()) {
        double s = 2;
        ASSERT_TRUE(mkscheme_quick_sine(a, s)) << a;
        worst = std::max(worst, std::fabs(s - std::sin(a)));
        ASSERT_LE(std::fabs(s - std::sin(a)), bound) << "a = " << a;
    }
    EXPECT_GT(worst, 0.0); // the table reaches where the two differ at all
    for (double a : {0x1p40, -0x1p40, 1e300, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        double s = 2;
        EXPECT_FALSE(mkscheme_quick_sine(a, s)) << a;
    }
}

TEST(MkschmPulse, PulseIsLibmsOverPhasesTheGridMakes)
{
    std::vector<double> a = phases();
    // Beyond the quick sine's reach, the grid's largest phases (v7 set to 2^31 - 1 without
    // the state line's clamp, or below 0) and runs of one phase.
    for (double big : {0x1p40, 1e13, -3e12, 1e300})
        a.push_back(big);
    for (int32_t now : {0, 40, 250, 999, 12345, 2147483647})
        for (int32_t period : {1, 3, 4, 1000, 1300, 100000})
            for (int64_t k : {int64_t{0}, int64_t{1}, int64_t{2000}, int64_t{63} * 47 * 100000,
                              int64_t{1279} * 719 * 100000, int64_t{1279} * 719 * 2147483647, int64_t{-2000} * 5})
                a.push_back(tile_phase(now, period, k));
    a.insert(a.end(), 9, 0.0);
    a.insert(a.end(), 5, 1.5707963267948966);
    for (int32_t amp : {0, 1, 5, 128, 150, 256}) {
        std::vector<int32_t> expected(a.size());
        for (size_t n = 0; n < a.size(); ++n) {
            expected[n] = libm_pulse(a[n], amp);
            ASSERT_EQ(mkscheme_tile_pulse(a[n], amp), expected[n]) << "a = " << a[n] << ", amp " << amp;
        }
        // Taken together, with either body, from every start so that each lane sees each phase.
        for (auto width : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2}) {
            vector_lanes::set_widest_lanes(width);
            for (size_t start = 0; start < 4; ++start) {
                std::vector<int32_t> m(a.size() - start, -7);
                mkscheme_tile_pulses(a.data() + start, static_cast<int32_t>(m.size()), amp, m.data(), mkscheme_widest_lanes());
                EXPECT_TRUE(std::equal(m.begin(), m.end(), expected.begin() + static_cast<ptrdiff_t>(start)))
                    << "amp " << amp << ", start " << start;
            }
        }
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    }
}

TEST(MkschmPulse, PulsesOfManyTilesMatchLibmsAtEveryAmplitude)
{
    // Rows of tiles as the grid lays them out: the phase step v7 between tiles and the period
    // v6 over their ranges, at clock values across a long show.
    std::mt19937 random(11);
    int64_t differ_by_libm = 0;
    for (int round = 0; round < 400; ++round) {
        const int32_t amp = std::uniform_int_distribution<int32_t>(0, 256)(random);
        const int32_t period = std::uniform_int_distribution<int32_t>(1, 100000)(random);
        const int32_t v7 = std::uniform_int_distribution<int32_t>(0, 100000)(random);
        const int32_t now = std::uniform_int_distribution<int32_t>(0, 1 << 30)(random);
        const int32_t j = std::uniform_int_distribution<int32_t>(0, 719)(random);
        std::vector<double> a(1280);
        for (int32_t i = 0; i < 1280; ++i)
            a[static_cast<size_t>(i)] = tile_phase(now, period, static_cast<int64_t>(i) * j * v7);
        std::vector<int32_t> m(a.size());
        mkscheme_tile_pulses(a.data(), static_cast<int32_t>(a.size()), amp, m.data(), mkscheme_widest_lanes());
        for (size_t i = 0; i < a.size(); ++i) {
            const int32_t expected = libm_pulse(a[i], amp);
            ASSERT_EQ(m[i], expected) << "a = " << a[i] << ", amp " << amp;
            double s;
            differ_by_libm += mkscheme_quick_sine(a[i], s) && std::sin(a[i]) != s;
        }
    }
    EXPECT_GT(differ_by_libm, 0);
}

} // namespace
