// The pairs of a walk along x at a band's columns with a seen pixel. Nearly all of them miss,
// so the test runs four columns at a time in 64-bit lanes: a lane shifted right by the row's
// bit index loses every bit when the row lies outside the band (the index is then 34 or more,
// or wraps to a huge value), so no range test is needed.
#include "gfx/line_seen_columns.h"

#include <immintrin.h>

namespace {

inline bool touches(uint64_t rows_shifted, int64_t m, int32_t lo)
{
    const auto bit = static_cast<uint64_t>((m >> 16) - lo + 1);
    return bit < 64 && ((rows_shifted >> bit) & 3) != 0;
}

int32_t hits_one_by_one(const int32_t *columns, const uint64_t *rows_shifted, int32_t from, int32_t to,
                        int32_t major0, int64_t m0, int64_t step, int32_t lo, int32_t *hits, int32_t count)
{
    for (int32_t k = from; k < to; ++k) {
        hits[count] = k;
        count += touches(rows_shifted[k], m0 + (columns[k] - major0) * step, lo) ? 1 : 0;
    }
    return count;
}

__attribute__((target("avx2"))) int32_t hits_fours_avx2(const int32_t *columns, const uint64_t *rows_shifted, int32_t &from,
                                                   int32_t to, int32_t major0, int64_t m0, int64_t step, int32_t lo,
                                                   int32_t *hits)
{
    const __m256i start = _mm256_set1_epi64x(m0 - ((int64_t{lo} - 1) << 16));
    const __m256i steps = _mm256_set1_epi64x(step);
    const __m128i first_column = _mm_set1_epi32(major0);
    const __m256i two_bits = _mm256_set1_epi64x(3);
    int32_t count = 0, k = from;
    for (; k + 4 <= to; k += 4) {
        const __m128i p = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(columns + k)), first_column);
        // m - (lo - 1) x 65536, >= -65536 x 65536: the arithmetic shift is taken as logical,
        // so rows above the band give a huge index.
        const __m256i m = _mm256_add_epi64(start, _mm256_mul_epi32(_mm256_cvtepi32_epi64(p), steps));
        const __m256i bit = _mm256_srli_epi64(m, 16);
        const __m256i rows = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows_shifted + k));
        const __m256i hit = _mm256_and_si256(_mm256_srlv_epi64(rows, bit), two_bits);
        const __m256i none = _mm256_cmpeq_epi64(hit, _mm256_setzero_si256());
        for (auto lanes = ~static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(none))) & 15u; lanes != 0;
             lanes &= lanes - 1)
            hits[count++] = k + __builtin_ctz(lanes);
    }
    from = k;
    return count;
}

} // namespace

int32_t line_seen_columns_hit(const int32_t *columns, const uint64_t *rows_shifted, int32_t from, int32_t to,
                              int32_t major0, int64_t m0, int64_t step, int32_t lo, int32_t *hits, line_lanes lanes)
{
    const int32_t count =
        lanes != line_lanes::sse2 ? hits_fours_avx2(columns, rows_shifted, from, to, major0, m0, step, lo, hits) : 0;
    return hits_one_by_one(columns, rows_shifted, from, to, major0, m0, step, lo, hits, count);
}
