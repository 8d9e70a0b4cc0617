// Many rounded additions at once (r3d/stepped_sum.h).
#include "r3d/stepped_sum.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// A value's walk as a line: after j more additions (j = 0 .. count) it is exactly
// (base + j units) x unit. count 0: no such line, the next addition is taken on its own.
struct value_line {
    int64_t base, units;
    double unit;
    int64_t count;
};

// 2^p for -1022 <= p <= 1023.
double power_of_two(int64_t p)
{
    return std::bit_cast<double>(static_cast<uint64_t>(p + 1023) << 52);
}

// The line of the additions of d from x, at most limit of them. With |x| = X units of its
// binade (2^52 <= X < 2^53) and d = D units, a sum whose |X + D| lies in 2^52 + 1/2 ..
// 2^53 - 1/2 is rounded to the whole number of units nearest to it: X + M, M the whole
// number nearest to D, while D is not halfway between two. So the additions stay on the line
// while |X + j M| stays within 2^52 + 1 .. 2^53 - 1.
value_line line_of(double x, double d, int64_t limit)
{
    constexpr value_line none{0, 0, 1.0, 0};
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const auto biased = static_cast<int64_t>((bits >> 52) & 0x7FF);
    // x normal with a normal unit, and the scaled values within range.
    if (limit <= 0 || biased < 53 || biased > 2046 || !std::isfinite(d))
        return none;
    const int64_t e = biased - 1023; // 2^e <= |x| < 2^(e + 1)
    const double scale = power_of_two(52 - e);
    const double units = d * scale; // exact, or far below one unit
    if (!(std::fabs(units) < 0x1p62))
        return none;
    const double whole = std::nearbyint(units);
    if (std::fabs(units - whole) == 0.5)
        return none; // halfway: the rounding would follow x's last bit
    const auto m = static_cast<int64_t>(whole);
    const auto base = static_cast<int64_t>(x * scale);
    constexpr int64_t lowest = (int64_t{1} << 52) + 1, highest = (int64_t{1} << 53) - 1;
    const int64_t size = base < 0 ? -base : base;
    if (size < lowest)
        return none;
    const int64_t growth = base < 0 ? -m : m; // change of |X| per addition
    int64_t count = limit;
    if (growth > 0)
        count = std::min(count, (highest - size) / growth);
    else if (growth < 0)
        count = std::min(count, (size - lowest) / -growth);
    return {base, m, power_of_two(e - 52), count};
}

double value_at(const value_line &l, int64_t j)
{
    return static_cast<double>(l.base + j * l.units) * l.unit;
}

} // namespace

double r3d_stepped_sum(double x, double d, int64_t k)
{
    while (k > 0) {
        const value_line l = line_of(x, d, k);
        if (l.count == 0) {
            x += d;
            --k;
        } else {
            x = value_at(l, l.count);
            k -= l.count;
        }
    }
    return x;
}

