// picwave_phase_cycle.h (internal to sources/picwave): a phase's values pass after pass, read
// from one cycle of its remainders.
//
// While t - o keeps its sign, its remainder by the period runs down by the same amount (the
// step's remainder) every pass, so the remainders, and whatever depends on them alone, repeat
// every period / gcd(period, that amount) passes. The first cycle's values are worked out one by
// one as the scan meets them and kept; after that a batch of passes is a copy. The sign of
// t - o changes once at most (the step is not negative where the remainders are walked), and
// the cycle is taken anew from there.
#pragma once

#include "sources/picwave/picwave_phase.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

template <typename Value>
class picwave_phase_cycle {
public:
    picwave_phase_cycle(int64_t t, int32_t period, int64_t step) : walk_(t, period, step)
    {
        if (walk_.walk) {
            const int64_t length = period / std::gcd(int64_t{period}, walk_.drop);
            length_ = length <= longest ? static_cast<size_t>(length) : 0;
        } else if (period >= -1 && period <= 1) {
            length_ = 1; // every remainder is 0, whatever the sign of t - o
        }
        // Passes until t - o falls below 0 (p goes down by step, which is above 0 here), where
        // the remainders are walked.
        if (length_ > 0 && walk_.walk && walk_.p >= 0 && step > 0)
            same_sign_ = walk_.p / step + 1;
    }

    // The values of the next count passes into out; value(remainder) works one out.
    template <typename Make>
    void take(Value *out, size_t count, Make &&value)
    {
        size_t i = 0;
        while (i < count) {
            if (length_ == 0) { // no cycle kept: every pass worked out
                out[i++] = value(walk_.r);
                walk_.next();
                continue;
            }
            if (values_.size() < length_) { // the first cycle, as it is met
                const Value v = value(walk_.r);
                values_.push_back(v);
                out[i++] = v;
                walk_.next();
                if (--same_sign_ == 0)
                    restart();
                else if (values_.size() == length_)
                    repeat_short_cycle();
                continue;
            }
            const size_t chunk = static_cast<size_t>(
                std::min<int64_t>({static_cast<int64_t>(count - i), static_cast<int64_t>(length_ - at_), same_sign_}));
            std::copy_n(values_.data() + at_, chunk, out + i);
            i += chunk;
            at_ = at_ + chunk == length_ ? 0 : at_ + chunk;
            same_sign_ -= static_cast<int64_t>(chunk);
            if (same_sign_ == 0) {
                // The walk stood still while the cycle was copied: on to the remainder of the
                // first pass below 0, where the new cycle starts.
                walk_.p -= walk_.step * (walk_.p / walk_.step + 1);
                walk_.r = walk_.p % walk_.period;
                restart();
            }
        }
    }

private:
    // Longer cycles are not kept (each pass then worked out).
    static constexpr int64_t longest = int64_t{1} << 16;
    // Shorter cycles are kept repeated to at least this many passes.
    static constexpr size_t shortest_copy = 256;

    // A cycle of a few passes (a step of 0, or of half the period) kept as often over as makes
    // it some hundred passes long: the copies then take whole batches rather than a pass or two
    // each. The values repeat every length_ passes, so they do every multiple of it too.
    void repeat_short_cycle()
    {
        if (length_ >= shortest_copy)
            return;
        const size_t times = (shortest_copy + length_ - 1) / length_;
        values_.resize(times * length_);
        for (size_t k = length_; k < values_.size(); ++k)
            values_[k] = values_[k - length_];
        length_ = values_.size();
    }

    void restart()
    {
        values_.clear();
        at_ = 0;
        same_sign_ = std::numeric_limits<int64_t>::max();
    }

    picwave_remainders walk_;
    size_t length_ = 0, at_ = 0;
    int64_t same_sign_ = std::numeric_limits<int64_t>::max();
    std::vector<Value> values_;
};
