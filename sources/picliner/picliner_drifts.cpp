// Every picliner line's drift and alpha, worked out once for each remainder of their phases.
#include "sources/picliner/picliner_drifts.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

#include <algorithm>

namespace {

int64_t half(int64_t a) { return a / 2; }

// What the drift and alpha of every line of a frame share.
struct frame_terms {
    int64_t lag_step; // the drift phase's lag from one line to the next
    int64_t c;        // the drift's half range
    bool vertical;    // a photo as wide as the frame drifts down, any other across

    frame_terms(const picliner_state &st, int32_t now, int32_t pw, int32_t ph)
    {
        const int32_t fw = render_size.width, fh = render_size.height;
        lag_step = int64_t{st.v9_m} + source_trunc(static_cast<double>(half(st.v9_a)) * (1.0 + source_sine(now, st.v9_s)));
        vertical = fw == pw;
        c = vertical ? half(int64_t{st.v9} * (ph - fh) / 512) : half(int64_t{st.v9} * (pw - fw) / 512);
    }
    // The drift for the drift sine t.
    int32_t offset(double t) const { return source_trunc(static_cast<double>(c) + static_cast<double>(c) * t); }
};

int32_t alpha_of(const picliner_state &st, double sine)
{
    const double swing = static_cast<double>(half(st.v12)) * (1.0 + sine);
    return std::clamp(source_trunc(st.v10 + swing), 0, 255);
}

// value(p_i) for the phases p_i = start - i step of lines i = 0, 1, ... in turn, where value(p)
// depends only on p % period. Where the lines are many for the period (period > 1), each
// remainder's value is worked out once a frame; else each line's, or the last line's again
// for the same phase (the lines of a set without lag share one).
template <class Value>
struct line_values {
    picliner_phase_steps phases;
    bool by_remainder;
    int32_t *values = nullptr; // by remainder + period - 1
    uint8_t *known = nullptr;
    Value value;
    int64_t last_phase = 0;
    int32_t last = 0;
    bool any = false;

    line_values(int64_t start, int64_t step, int32_t period, int32_t lines, std::vector<int32_t> &memo,
                std::vector<uint8_t> &memo_known, Value value_)
        : phases(start, step, period >= 2 ? period : 1), by_remainder(period >= 2 && period <= lines), value(value_)
    {
        if (!by_remainder)
            return;
        const auto slots = static_cast<size_t>(2 * int64_t{period} - 1); // remainders -(period - 1) .. period - 1
        memo_known.assign(slots, 0);
        memo.resize(slots);
        values = memo.data(), known = memo_known.data();
    }

    int32_t next()
    {
        int32_t v;
        if (by_remainder) {
            const auto k = static_cast<size_t>(phases.remainder + phases.period - 1);
            if (!known[k])
                values[k] = value(phases.remainder), known[k] = 1;
            v = values[k];
        } else {
            if (!any || phases.phase != last_phase)
                last_phase = phases.phase, last = value(phases.phase), any = true;
            v = last;
        }
        phases.next();
        return v;
    }
};

} // namespace

picliner_drift picliner_drift_of(const picliner_state &st, int32_t i, int32_t now, int32_t pw, int32_t ph)
{
    const frame_terms terms(st, now, pw, ph);
    const int32_t offset = terms.offset(source_sine(now - int64_t{i} * terms.lag_step, st.v8));
    const int32_t alpha = alpha_of(st, source_sine(now - int64_t{i} * st.v13, st.v11));
    return terms.vertical ? picliner_drift{0, offset, alpha} : picliner_drift{offset, 0, alpha};
}

void picliner_line_drifts(const picliner_state &st, int32_t now, int32_t pw, int32_t ph, int32_t lines,
                          picliner_drift_work &work, std::vector<picliner_drift> &out)
{
    lines = std::max(lines, 0);
    out.resize(static_cast<size_t>(lines));
    const frame_terms terms(st, now, pw, ph);
    line_values offsets(now, terms.lag_step, st.v8, lines, work.offsets, work.offset_known,
                        [&](int64_t p) { return terms.offset(source_sine(p, st.v8)); });
    line_values alphas(now, st.v13, st.v11, lines, work.alphas, work.alpha_known,
                       [&](int64_t p) { return alpha_of(st, source_sine(p, st.v11)); });
    picliner_drift *const drifts = out.data();
    for (int32_t i = 0; i < lines; ++i) {
        const int32_t offset = offsets.next(), alpha = alphas.next();
        drifts[i] = terms.vertical ? picliner_drift{0, offset, alpha} : picliner_drift{offset, 0, alpha};
    }
}
