// picwave_phase.h (internal to sources/picwave): the scan's phases, one pass after another.
//
// The scan asks for source_sine(t - o, period) with o running on by a fixed step every pass,
// some million times a frame at small steps. The remainder of t - o by the period is carried
// from pass to pass (a subtraction and a correction instead of a 64-bit division), and what
// depends on the phase alone is kept per remainder in the slot its low bits name (as
// source_sine_memo keeps its sines): source_sine gives the same sine for the remainder as for
// t - o itself.
#pragma once

#include "sources/kit/kit.h"

#include <array>
#include <cstdint>

// The remainders (t - o) rem period for o = 0, step, 2 step, ... (0 for a period of 0). Small
// and held by value, so that the scan keeps it in registers.
struct picwave_remainders {
    picwave_remainders(int64_t t, int32_t period, int64_t step)
        : p(t), r(period != 0 ? t % period : 0), period(period), step(step), walk(period > 1 && step >= 0),
          drop(walk ? step % period : 0)
    {
    }

    // On to the next o. The remainder takes the sign of the dividend: 0 .. period - 1 while
    // t - o is 0 or more, -(period - 1) .. 0 below it.
    void next()
    {
        const int64_t before = p;
        p -= step;
        if (!walk || (before >= 0 && p < 0)) {
            r = period != 0 ? p % period : 0;
            return;
        }
        r -= drop;
        if (p >= 0 ? r < 0 : r <= -period)
            r += period;
    }

    int64_t p, r;
    int32_t period;
    int64_t step;
    bool walk;
    int64_t drop;
};

// A value of each remainder, worked out by make(remainder) the first time it is met in its
// slot.
template <typename Value>
class picwave_remainder_memo {
public:
    picwave_remainder_memo() { tags_.fill(INT64_MIN); }

    template <typename Make>
    Value at(int64_t remainder, Make &&make)
    {
        const size_t slot = static_cast<uint64_t>(remainder) & (slots - 1);
        if (tags_[slot] != remainder) {
            tags_[slot] = remainder;
            values_[slot] = make(remainder);
        }
        return values_[slot];
    }

private:
    static constexpr size_t slots = 4096;
    std::array<int64_t, slots> tags_;
    std::array<Value, slots> values_;
};
