// span_columns.h: the columns of one row of a textured triangle, found with integers.
//
// A row runs from its left edge at lx to its right edge at rx, n = (1 - lx) + rx pixels of
// texture walk. It starts at column trunc(lx) and takes trunc(n) columns, held to the frame.
// Worked out in doubles that takes two rounds through the integers and back (trunc) and a
// sign fix; every row a settled pass walks pays for it, covered or not.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// The columns of a row within a frame width columns wide: x .. stop - 1, and whether the row
// begins left of the frame (trunc(lx) < 0), where the texture walk starts further along.
struct r3d_span_columns {
    int32_t x, stop;
    bool starts_left;
};

// For lx < width, as the doubles give them: start = trunc(lx), x = max(start, 0), stop =
// min(start + trunc(n), width), starts_left = start < 0.
//
// Why the integers give the same columns: for |v| < 2^52 the conversion to int64_t cuts v
// toward zero, the integer that trunc(v) returns, and every integer below 2^53 in size is a
// double, so trunc(lx) + trunc(n) (each below 2^52) is added exactly in doubles too: the
// double sum, its minimum with width and the casts to int32_t are the integer ones. A start
// of trunc(lx) = -0.0 (lx in -1 .. 0) is 0 in integers and not below 0 in doubles either.
// A sum below the int32_t range (a row whose right edge lies left of its left one; no row of
// a triangle) stops at INT32_MIN, an empty row. Larger, infinite or NaN values take the
// doubles as they are.
inline r3d_span_columns r3d_columns_of(double lx, double n, int32_t width)
{
    constexpr double exact_below = 0x1p52;
    if (lx > -exact_below && lx < exact_below && n > -exact_below && n < exact_below) {
        const auto start = static_cast<int64_t>(lx);
        const int64_t end = std::clamp(start + static_cast<int64_t>(n), int64_t{INT32_MIN}, int64_t{width});
        return {static_cast<int32_t>(std::max(start, int64_t{0})), static_cast<int32_t>(end), start < 0};
    }
    const double start = std::trunc(lx);
    const double end = std::min(start + std::trunc(n), static_cast<double>(width));
    return {static_cast<int32_t>(std::max(start, 0.0)), static_cast<int32_t>(end), start < 0};
}
