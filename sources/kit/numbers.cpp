// The sources' waves and their conversion to whole numbers.
#include "sources/kit/kit.h"

#include <cmath>
#include <cstdint>

double source_sine(int64_t p, int32_t period)
{
    // Periods 1 and -1 leave no remainder; 0 would divide by nothing.
    if (period == 0 || period == 1 || period == -1)
        return 0.0;
    const auto r = static_cast<float>(p % period);
    return std::sin(6.283185306 * r / period);
}

int32_t source_div(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<int64_t>(a) / (b == 0 ? 1 : b));
}

int32_t source_rem(int32_t a, int32_t b)
{
    return b == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(a) % b);
}
