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

// put(i, value(p_i)) for the phases p_i = start - i step of lines i = 0 .. lines - 1, where
// value(p) depends only on p % period (period > 1). Where the lines are many for the period,
// each remainder's value is worked out once; else each line's, or the last line's again for
// the same phase (the lines of a set without lag share one).
template <class Value, class Put>
void each_line(int64_t start, int64_t step, int32_t period, int32_t lines, std::vector<int32_t> &values,
               std::vector<uint8_t> &known, Value value, Put put)
{
    if (period < 2 || period > lines) {
        int64_t last_phase = 0;
        int32_t last = 0;
        for (int32_t i = 0; i < lines; ++i) {
            const int64_t p = start - int64_t{i} * step;
            if (i == 0 || p != last_phase)
                last_phase = p, last = value(p);
            put(i, last);
        }
        return;
    }
    const auto slots = static_cast<size_t>(2 * int64_t{period} - 1); // remainders -(period - 1) .. period - 1
    known.assign(slots, 0);
    values.resize(slots);
    picliner_phase_steps phases(start, step, period);
    for (int32_t i = 0; i < lines; ++i, phases.next()) {
        const auto k = static_cast<size_t>(phases.remainder + period - 1);
        if (!known[k])
            values[k] = value(phases.remainder), known[k] = 1;
        put(i, values[k]);
    }
}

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
    out.assign(static_cast<size_t>(std::max(lines, 0)), picliner_drift{});
    const frame_terms terms(st, now, pw, ph);
    picliner_drift *const drifts = out.data();
    each_line(
        now, terms.lag_step, st.v8, lines, work.offsets, work.offset_known,
        [&](int64_t p) { return terms.offset(source_sine(p, st.v8)); },
        [&](int32_t i, int32_t offset) { (terms.vertical ? drifts[i].yoff : drifts[i].xoff) = offset; });
    each_line(
        now, st.v13, st.v11, lines, work.alphas, work.alpha_known, [&](int64_t p) { return alpha_of(st, source_sine(p, st.v11)); },
        [&](int32_t i, int32_t alpha) { drifts[i].alpha = alpha; });
}
