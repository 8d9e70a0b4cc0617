// line_seen_rows.h: the rows of a band of rows that hold a pixel the widened batch of lines
// (gfx/line.cpp) must draw, taken from its list of the band's columns with such a pixel, so
// that a walk looks only at its positions on those rows; internal to gfx/.
#pragma once

#include <cstdint>

// Bit r set: the band's row r holds a seen pixel in one of the columns left..right. The band's
// columns with a seen pixel are listed from left to right, seen_before[x] of them left of
// column x, and rows_shifted holds each one's rows shifted up by one.
inline uint32_t seen_rows_in_columns(const int32_t *seen_before, const uint64_t *rows_shifted, int32_t left,
                                     int32_t right)
{
    uint64_t rows = 0;
    for (int32_t k = seen_before[left]; k < seen_before[right + 1]; ++k)
        rows |= rows_shifted[k];
    return static_cast<uint32_t>(rows >> 1);
}

// The bits first..last of a 32-bit mask, 0 <= first <= last <= 31.
inline uint32_t row_bits(int32_t first, int32_t last)
{
    const uint32_t up_to_last = last == 31 ? ~0u : (2u << last) - 1;
    return up_to_last & ~((1u << first) - 1);
}
