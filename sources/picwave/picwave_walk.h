// picwave_walk.h (internal to sources/picwave): the scan's steps with moving source rows,
// sixteen at a time with the AVX-512 lanes, eight at a time with the AVX2 lanes.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the walk is: the column x, the row's wave entry, the prev of the next step, and how
// many steps the row has gathered.
struct picwave_walk_at {
    int64_t x;
    int32_t wave, prev;
    size_t n;
};

// From step i of the batch on, sixteen steps at a time while none of them reaches w1 (wraps
// to the next row) and sixteen are left: each step adds ahead[k] to x, takes x as its column
// (cols[n]) and trunc(base + swings[k]) as its source row (rows[n]; none without rows and
// swings, for source rows that do not move), and moves the wave entry
// to (prev + wave + a9) >> 1 before its prev becomes max(0, x - 20). Returns the step after
// the last one taken. Only with the AVX-512 lanes, where x + 16 steps stays below 2^31.
size_t picwave_walk_avx512(picwave_walk_at &at, const int32_t *ahead, const double *swings, size_t i, size_t batch,
                      int32_t w1, int32_t a9, double base, int32_t *cols, int32_t *rows);

// The same eight steps at a time, with the AVX2 lanes (x + 8 steps below 2^31).
size_t picwave_walk_avx2(picwave_walk_at &at, const int32_t *ahead, const double *swings, size_t i, size_t batch,
                     int32_t w1, int32_t a9, double base, int32_t *cols, int32_t *rows);
