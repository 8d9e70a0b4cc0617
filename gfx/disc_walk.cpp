// Where the midpoint walk stands at a given visit, worked out without walking to it.
#include "gfx/disc_walk.h"

#include <cmath>

namespace {

using wide = __int128;

// floor(sqrt(v)) for v >= 0.
int64_t floor_sqrt(wide v)
{
    if (v <= 0)
        return 0;
    auto s = static_cast<int64_t>(std::sqrt(static_cast<long double>(v)));
    while (wide{s} * s > v)
        --s;
    while (wide{s + 1} * (s + 1) <= v)
        ++s;
    return s;
}

// The smallest x >= 0 with x^2 >= v.
int64_t ceil_sqrt(wide v)
{
    const int64_t s = floor_sqrt(v);
    return wide{s} * s == v || v <= 0 ? s : s + 1;
}

} // namespace

int64_t midpoint_y(int64_t r, int64_t x)
{
    if (x == 0)
        return r;
    // The largest y with y^2 - y < a: with s = floor(sqrt(a)), y is s, or s + 1 where
    // s^2 + s < a still holds.
    const wide a = wide{r} * r - wide{x} * x;
    if (a <= 0)
        return -1;
    const int64_t s = floor_sqrt(a);
    return wide{s} * s + s < a ? s + 1 : s;
}

int64_t midpoint_last_x(int64_t r)
{
    if (r <= 0)
        return 0;
    // Visit x >= 1 happens while x <= y, that is while 2 x^2 - x < r^2.
    const wide r2 = wide{r} * r;
    auto visited = [&](int64_t x) { return x == 0 || 2 * wide{x} * x - x < r2; };
    auto x = static_cast<int64_t>(static_cast<long double>(r) / std::sqrt(2.0L));
    while (x > 0 && !visited(x))
        --x;
    while (visited(x + 1))
        ++x;
    return x;
}

int64_t midpoint_first_x_below(int64_t r, int64_t y_max)
{
    if (y_max >= r)
        return 0;
    return ceil_sqrt(wide{r} * r - wide{y_max} * y_max - y_max);
}

int64_t midpoint_last_x_above(int64_t r, int64_t y_min)
{
    const wide t = wide{r} * r - wide{y_min} * y_min + y_min;
    if (t <= 0)
        return -1;
    return ceil_sqrt(t) - 1;
}
