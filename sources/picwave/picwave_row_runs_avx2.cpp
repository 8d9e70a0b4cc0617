// The row set-up's runs eight steps at a time (AVX2): runs of repeated columns, the source
// rows' range, and steps of 1 in a row of 8.
#include "sources/picwave/picwave_row_runs.h"

#include <immintrin.h>

// Each function carries its own target, and none checks the processor: the caller must choose them
// by lane count, as draw_suffixes does.
#define PICWAVE_AVX2 __attribute__((target("avx2,bmi")))

namespace {

// All ones in the first n lanes of 8 (n at most 8).
PICWAVE_AVX2 inline __m256i first_lanes(int64_t n)
{
    // With n = 3 lanes 0, 1 and 2 are set, as 3 is above their index; n of 0 sets none.
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(n)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

} // namespace

// j must be at least 1, since the column before it is the one compared with.
PICWAVE_AVX2 int64_t picwave_same_column_until_avx2(const int32_t *cols, int64_t j, int64_t end)
{
    const __m256i column = _mm256_set1_epi32(cols[j - 1]);
    for (; j + 8 <= end; j += 8) {
        const __m256i same = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cols + j)), column);
        // The inversion also sets the bits above the 8 lanes, so they are masked off, or a block
        // of equal columns would seem to hold a change. With lanes 0 to 2 equal the mask is 0x07,
        // other is 0xF8 and the result j + 3.
        const auto other = static_cast<uint32_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(same))) & 0xFFu;
        if (other)
            return j + _tzcnt_u32(other);
    }
    if (j < end) {
        // The last few, loaded by a mask so that nothing past end is read.
        const __m256i in = first_lanes(end - j);
        const __m256i same = _mm256_cmpeq_epi32(_mm256_maskload_epi32(cols + j, in), column);
        // Lanes past end load as 0 and could pass for a change, so only lanes inside the mask
        // count.
        const auto other = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(same, in))));
        if (other)
            return j + _tzcnt_u32(other);
    }
    return end;
}

PICWAVE_AVX2 void picwave_lowest_and_highest_avx2(const int32_t *v, size_t n, int32_t &low, int32_t &high)
{
    __m256i lo = _mm256_set1_epi32(v[0]), hi = lo;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(v + i));
        lo = _mm256_min_epi32(lo, x);
        hi = _mm256_max_epi32(hi, x);
    }
    // Each leftover value is spread over all lanes, so the folding below needs no special case.
    for (; i < n; ++i) {
        const __m256i x = _mm256_set1_epi32(v[i]);
        lo = _mm256_min_epi32(lo, x);
        hi = _mm256_max_epi32(hi, x);
    }
    __m128i l = _mm_min_epi32(_mm256_castsi256_si128(lo), _mm256_extracti128_si256(lo, 1));
    __m128i h = _mm_max_epi32(_mm256_castsi256_si128(hi), _mm256_extracti128_si256(hi, 1));
    // Swapping halves, then neighbours, brings the extreme of all lanes into lane 0.
    l = _mm_min_epi32(l, _mm_shuffle_epi32(l, 0x4E));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0x4E));
    l = _mm_min_epi32(l, _mm_shuffle_epi32(l, 0xB1));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0xB1));
    low = _mm_cvtsi128_si32(l);
    high = _mm_cvtsi128_si32(h);
}

PICWAVE_AVX2 bool picwave_rising_eight(const int32_t *cols, int32_t number, int32_t *last, int32_t *first)
{
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cols));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cols - 1));
    const __m256i rising = _mm256_cmpeq_epi32(next, _mm256_add_epi32(before, _mm256_set1_epi32(1)));
    // Nothing has been stored yet, so the caller can still take the segments singly.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(rising)) != 0xFF)
        return false;
    // Seven, because the eighth segment's number stays pending in the caller's started and ended.
    // For number 5, last gets 5 to 11 and first 6 to 12.
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), seven = first_lanes(7);
    _mm256_maskstore_epi32(last, seven, _mm256_add_epi32(iota, _mm256_set1_epi32(number)));
    _mm256_maskstore_epi32(first, seven, _mm256_add_epi32(iota, _mm256_set1_epi32(number + 1)));
    return true;
}
