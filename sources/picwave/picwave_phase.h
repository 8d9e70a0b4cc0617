// picwave_phase.h (internal to sources/picwave): the sines of the scan's phases, one pass after
// another.
//
// The scan asks for source_sine(t - o, period) with o running on by a fixed step every pass,
// some million times a frame at small steps. The remainder of t - o by the period is carried
// from pass to pass (a subtraction and a correction instead of a 64-bit division), and the
// sine of each remainder is kept in the slot its low bits name (as source_sine_memo keeps
// them): the same remainder, the same sine as source_sine gives.
#pragma once

#include "sources/kit/kit.h"

#include <array>
#include <cstdint>

class picwave_phase {
public:
    // The phase t - o for o = 0, step, 2 step, ...
    picwave_phase(int64_t t, int32_t period, int64_t step)
        : p_(t), period_(period), step_(step), walk_(period > 1 && step >= 0)
    {
        drop_ = walk_ ? step % period : 0;
        r_ = period_ != 0 ? p_ % period_ : 0;
        tags_.fill(none);
    }

    // (t - o) rem period for the current o (0 for a period of 0), whose sine is the phase's.
    int64_t remainder() const { return r_; }

    // source_sine(t - o, period) for the current o.
    double sine()
    {
        const size_t slot = static_cast<uint32_t>(r_) & (slots - 1);
        if (tags_[slot] != r_) {
            tags_[slot] = r_;
            sines_[slot] = source_sine(r_, period_);
        }
        return sines_[slot];
    }

    // On to the next o. The remainder takes the sign of the dividend: in 0 .. period - 1 while
    // t - o is 0 or more, in -(period - 1) .. 0 below.
    void next()
    {
        const int64_t before = p_;
        p_ -= step_;
        if (!walk_ || (before >= 0 && p_ < 0)) {
            r_ = period_ != 0 ? p_ % period_ : 0;
            return;
        }
        r_ -= drop_;
        if (p_ >= 0 ? r_ < 0 : r_ <= -period_)
            r_ += period_;
    }

private:
    static constexpr size_t slots = 4096;
    static constexpr int64_t none = INT64_MIN;
    int64_t p_, r_ = 0;
    int32_t period_;
    int64_t step_, drop_ = 0;
    bool walk_;
    std::array<int64_t, slots> tags_;
    std::array<double, slots> sines_;
};
