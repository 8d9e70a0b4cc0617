// picliner_drifts.h: every line's drift and alpha for one frame.
//
// A line's drift is a fixed function of the remainder of its drift phase (now less its lag) by
// the drift period, and its alpha one of the remainder of its alpha phase by the alpha period
// (the sines take that remainder first). From line to line both phases fall by the same step,
// so their remainders come round every period / gcd(period, step) lines: 100000 lines lagging
// 2 ms a line over a 2000 ms period meet each remainder some hundred times. So each line's
// remainders are stepped on from the last line's, without a division, and the drift and alpha
// are worked out once a frame for each remainder met: two table reads a line where there were
// two double sines.
#pragma once

#include "sources/picliner/picliner.h"

#include <cstdint>
#include <vector>

// The remainders p % period (the sign of p's, as C++ gives it) of the phases p = start,
// start - step, start - 2 step, ..., one after another. period > 0.
struct picliner_phase_steps {
    int64_t phase, step, step_remainder, remainder;
    int32_t period;

    picliner_phase_steps(int64_t start, int64_t step_, int32_t period_)
        : phase(start), step(step_), step_remainder(step_ % period_), remainder(start % period_), period(period_)
    {
    }
    // On to the next phase. The remainder stays congruent to the phase; it is brought back
    // into 0 .. period - 1 for a phase of 0 or more, -(period - 1) .. 0 for a negative one.
    void next()
    {
        phase -= step;
        remainder -= step_remainder;
        if (phase >= 0) {
            while (remainder < 0)
                remainder += period;
            while (remainder >= period)
                remainder -= period;
        } else {
            while (remainder > 0)
                remainder -= period;
            while (remainder <= -period)
                remainder += period;
        }
    }
};

// What the drifts of a frame keep between renders, so that nothing is allocated once grown.
struct picliner_drift_work {
    std::vector<int32_t> offsets, alphas;  // by remainder + period - 1
    std::vector<uint8_t> offset_known, alpha_known;
};

// picliner_drift_of(st, i, now, pw, ph) for i = 0 .. lines - 1, into out.
void picliner_line_drifts(const picliner_state &st, int32_t now, int32_t pw, int32_t ph, int32_t lines,
                          picliner_drift_work &work, std::vector<picliner_drift> &out);
