// The memo of one period's sines gives what source_sine gives, also where remainders share a
// slot or change sign.
#include "sources/kit/kit.h"
#include "sources/kit/sine_memo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SineMemo, GivesSourceSineForEveryRemainderAskedAgain)
{
    // Phases that run down by a step from a start, past 0 into negative remainders, as a scan
    // asks for them; periods below and above the 4096 slots, where remainders 4096 apart (and
    // a negative one and a positive one) share a slot, and periods without a remainder.
    const int32_t periods[] = {0, 1, 2, 3, 1000, 4096, 10000, 12289, 100000};
    const int32_t steps[] = {1, 5, 4096, 7919};
    for (int32_t period : periods)
        for (int32_t step : steps) {
            source_sine_memo memo(period);
            for (int round = 0; round < 2; ++round) // the second round asks for them all again
                for (int64_t p = 30000; p > -30000; p -= step)
                    ASSERT_EQ(memo.at(p), source_sine(p, period)) << "period " << period << " step " << step << " at " << p;
        }
}

} // namespace
