// The periodic sine that the sources drive from the engine clock.
#include "sources/kit/kit.h"

#include <cmath>

double source_sine(int64_t p, int32_t period)
{
    // Periods 1 and -1 leave no remainder; 0 would divide by nothing.
    if (period == 0 || period == 1 || period == -1)
        return 0.0;
    const auto r = static_cast<float>(p % period);
    return std::sin(6.283185306 * r / period);
}
