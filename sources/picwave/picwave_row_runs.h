// picwave_row_runs.h (internal to sources/picwave): the row set-up's runs looked for eight
// steps at a time with the AVX2 lanes (where the 8-pixel blocks are the widest).
#pragma once

#include <cstddef>
#include <cstdint>

// The first index from j on (before end) whose column differs from cols[j - 1], or end.
int64_t picwave_same_column_until_avx2(const int32_t *cols, int64_t j, int64_t end);

// The lowest and the highest of n > 0 values.
void picwave_lowest_and_highest_avx2(const int32_t *v, size_t n, int32_t &low, int32_t &high);

// Where the 8 columns from cols[0] on each lie one right of the one before (cols[-1]), the
// last segment starting at each of the 7 columns from last[0] on and the first ending after
// each of those from first[0] on, numbered from number: true when they were stored.
bool picwave_rising_eight(const int32_t *cols, int32_t number, int32_t *last, int32_t *first);
