// The sines of one period, remembered by remainder.
#include "sources/kit/sine_memo.h"

#include "sources/kit/kit.h"

#include <climits>
#include <cstddef>

namespace {

constexpr size_t slots = 4096;
constexpr int32_t none = INT32_MIN; // no remainder: every one is smaller than the period

} // namespace

source_sine_memo::source_sine_memo(int32_t period) : period_(period), remainders_(slots, none), sines_(slots) {}

double source_sine_memo::at(int64_t p)
{
    if (period_ == 0) // no remainder to take
        return source_sine(p, period_);
    const auto r = static_cast<int32_t>(p % period_);
    const size_t slot = static_cast<uint32_t>(r) & (slots - 1);
    if (remainders_[slot] != r) {
        remainders_[slot] = r;
        sines_[slot] = source_sine(r, period_); // the same remainder, the same sine
    }
    return sines_[slot];
}
