// The scan's phases carried from pass to pass against the remainder and sine of t - o worked
// out afresh for every pass.
#include "sources/picwave/picwave_phase.h"

#include "sources/kit/kit.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Phases that cross 0 (the remainder's sign turns, also in a step longer than the period),
// start below it, stand still (step 0), and
// the periods and steps that are worked out by division every pass (periods 0, 1 and below 0,
// steps below 0); over enough passes for the remainders to come round several times.
TEST(PicwavePhase, RemaindersAndSinesAsWorkedOutAfresh)
{
    struct {
        int64_t t;
        int32_t period;
        int64_t step;
    } cases[] = {{1000, 4000, 5}, {3, 7, 2},   {40, 8, 8},   {100, 10, 12},  {0, 10000, 0},     {-50, 30, 7},
                 {1000, 1, 5},    {1000, 0, 5}, {1000, -7, 3}, {1000, 13, -4}, {99999, 100000, 1}};
    for (const auto &c : cases) {
        picwave_remainders phase(c.t, c.period, c.step);
        picwave_remainder_memo<double> sines;
        for (int64_t pass = 0, o = 0; pass < 600; ++pass, o += c.step, phase.next()) {
            const int64_t p = c.t - o;
            ASSERT_EQ(phase.r, c.period == 0 ? 0 : p % c.period)
                << "t " << c.t << ", period " << c.period << ", step " << c.step << ", pass " << pass;
            ASSERT_EQ(sines.at(phase.r, [&](int64_t r) { return source_sine(r, c.period); }),
                      source_sine(p, c.period))
                << "t " << c.t << ", period " << c.period << ", step " << c.step << ", pass " << pass;
        }
    }
}

} // namespace
