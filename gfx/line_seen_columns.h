// line_seen_columns.h: which of a band's columns with a seen pixel a walk along x touches there,
// four columns at a time, for the widened batch of lines (gfx/line.cpp); internal to gfx/.
#pragma once

#include "gfx/line_dispatch.h"

#include <cstdint>

// A walk along x (position p at column major0 + p, its pair on rows y and y + 1 with
// y = (m0 + p x step) >> 16, m0 + p x step >= 0 over the columns asked) and the band's columns
// with a seen pixel: columns[k] and rows_shifted[k], whose bit y - lo + 1 is set when the
// column's pixel on row y of the band starting at row lo is seen. Writes to hits, in order, each
// k of from..to - 1 whose pair touches a seen pixel (bit y - lo + 1 or y - lo + 2 set) and
// returns their number. |step| <= 65536 and every column lies on the walk. Four columns at a
// time with AVX2, one by one otherwise.
int32_t line_seen_columns_hit(const int32_t *columns, const uint64_t *rows_shifted, int32_t from, int32_t to,
                              int32_t major0, int64_t m0, int64_t step, int32_t lo, int32_t *hits, line_lanes lanes);
