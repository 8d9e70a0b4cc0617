// picliner's drifts of a frame: the phases' remainders stepped line by line, and every line's
// drift and alpha as worked out for that line alone.
#include "sources/picliner/picliner_drifts.h"

#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Results carried from line to line are checked against the plain formula. The first test walks
// picliner_phase_steps through 4000 lines and compares its phase and remainder with a fresh
// multiplication and division at each one. The second has picliner_line_drifts fill a whole set of
// lines, then compares each entry with picliner_drift_of, which is given the same state and that
// line's number alone.
TEST(PiclinerDrifts, PhaseStepsGiveEachPhasesRemainder)
{
    struct {
        const char *what;
        int64_t start, step;
        int32_t period;
    } cases[] = {
        {"falling through 0 into negative phases", 250, 2, 2000},
        {"a step longer than the period", 5000, 2999, 1000},
        {"a step of whole periods", 777, 3000, 1000},
        {"rising through 0 (a negative step)", -4321, -7, 1000},
        {"a negative step longer than the period", -9000, -1234, 1000},
        {"no step", -5, 0, 3},
        {"the shortest period", 3, 1, 2},
    };
    for (const auto &c : cases) {
        picliner_phase_steps steps(c.start, c.step, c.period);
        for (int64_t i = 0; i < 4000; ++i, steps.next()) {
            const int64_t phase = c.start - i * c.step;
            ASSERT_EQ(steps.phase, phase) << c.what << ", line " << i;
            ASSERT_EQ(steps.remainder, phase % c.period) << c.what << ", line " << i;
        }
    }
}

// Each setting twice, at two times, through one work: remainders met in one frame are not
// taken as known in the next.
TEST(PiclinerDrifts, EveryLineAsWorkedOutAlone)
{
    source_env env(640, 480);
    struct {
        const char *what;
        int32_t lines, pw, ph, v8, v9, v9_m, v9_a, v9_s, v10, v11, v12, v13;
    } cases[] = {
        {"drift and alpha lagging into negative phases", 3000, 700, 480, 2000, 512, 2, 0, 1, 100, 1000, 100, 3},
        {"a swinging lag, a frame-wide photo drifting down", 2500, 640, 560, 600, 512, 1, 40, 700, 50, 900, 255, 7},
        {"a narrower photo, lags longer than the periods", 2000, 500, 480, 300, 512, 451, 0, 1, 0, 250, 200, 1003},
        {"no lag at all", 500, 900, 480, 1000, 512, 0, 0, 1, 255, 1000, 128, 0},
        {"periods longer than the set, and of 0 and 1", 100, 900, 480, 0, 512, 3, 0, 1, 20, 1, 300, 5},
        {"long periods", 300, 900, 480, 20000, 512, 7, 0, 1, 20, 5000, 300, 11},
    };
    // Both outlive every case while the line count falls from 3000 to 100 and rises to 300, so
    // entries left from a longer set would show.
    picliner_drift_work work;
    std::vector<picliner_drift> drifts;
    for (const auto &c : cases)
        for (const int32_t now : {250, 1731}) {
            picliner_state st{};
            st.v8 = c.v8, st.v9 = c.v9, st.v9_m = c.v9_m, st.v9_a = c.v9_a, st.v9_s = c.v9_s, st.v10 = c.v10,
            st.v11 = c.v11, st.v12 = c.v12, st.v13 = c.v13;
            picliner_line_drifts(st, now, c.pw, c.ph, c.lines, work, drifts);
            // A wrong size must stop the test here, before the loop indexes drifts by line.
            ASSERT_EQ(drifts.size(), static_cast<size_t>(c.lines)) << c.what;
            for (int32_t i = 0; i < c.lines; ++i) {
                const picliner_drift want = picliner_drift_of(st, i, now, c.pw, c.ph);
                const picliner_drift &got = drifts[static_cast<size_t>(i)];
                ASSERT_EQ(got.xoff, want.xoff) << c.what << " at " << now << ", line " << i;
                ASSERT_EQ(got.yoff, want.yoff) << c.what << " at " << now << ", line " << i;
                ASSERT_EQ(got.alpha, want.alpha) << c.what << " at " << now << ", line " << i;
            }
        }
}

} // namespace
