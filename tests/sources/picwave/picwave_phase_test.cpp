// The scan's phases carried from pass to pass against the remainder and sine of t - o worked
// out afresh for every pass.
#include "sources/picwave/picwave_phase.h"
#include "sources/picwave/picwave_phase_cycle.h"

#include "sources/kit/kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

// The remainders read from a kept cycle, in batches of 1, 7 and 512 passes, against those
// worked out afresh: the sign turning while the first cycle is being kept and after it has been
// kept (so in a batch copied from it), exactly at a cycle's end, never (t below 0, step 0); a
// cycle longer than is kept; cycles of one and two passes (a step of 0, of half the period and
// of one and a half periods), which are kept repeated, with the sign turning after the repeats
// were made; and the cases that are worked out by division every pass, or whose remainders
// are all 0 (periods 1, 0 and -1).
TEST(PicwavePhase, CyclesGiveEveryPassItsRemainder)
{
    struct {
        int64_t t;
        int32_t period;
        int64_t step;
    } cases[] = {{1000, 30, 7},  {20000, 8000, 5}, {5000, 8000, 5}, {209, 30, 7},   {-50, 30, 7},   {0, 10000, 0},
                 {1000, 4000, 5}, {3, 7, 2},        {40, 8, 8},      {100, 10, 12},  {99999, 100000, 1},
                 {1000, 1, 5},    {1000, 0, 5},     {1000, -7, 3},   {1000, 13, -4}, {1000, 8000, 0},
                 {3001, 8000, 4000}, {150000, 8000, 12000}, {250, 8, 4}, {1000, -1, 5}};
    for (const auto &c : cases)
        for (const size_t batch : {size_t{1}, size_t{7}, size_t{512}}) {
            picwave_phase_cycle<int64_t> cycle(c.t, c.period, c.step);
            std::vector<int64_t> out(batch);
            int64_t o = 0;
            for (int64_t pass = 0; pass < 12000; pass += static_cast<int64_t>(batch)) {
                cycle.take(out.data(), batch, [](int64_t r) { return r; });
                for (size_t i = 0; i < batch; ++i, o += c.step)
                    ASSERT_EQ(out[i], c.period == 0 ? 0 : (c.t - o) % c.period)
                        << "t " << c.t << ", period " << c.period << ", step " << c.step << ", batch " << batch
                        << ", pass " << pass + static_cast<int64_t>(i);
            }
        }
}

} // namespace
