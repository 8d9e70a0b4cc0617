// The scan's steps eight at a time with the AVX2 lanes: as picwave_walk_avx512, in one register of
// 8 columns.
#include "sources/picwave/picwave_walk.h"

#include <immintrin.h>

__attribute__((target("avx2"))) size_t picwave_walk_avx2(picwave_walk_at &at, const int32_t *ahead, const double *swings,
                                                     size_t i, size_t batch, int32_t w1, int32_t a9, double base,
                                                     int32_t *cols, int32_t *rows)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes_lo = _mm256_setr_epi64x(0, 1, 2, 3), lanes_hi = _mm256_setr_epi64x(4, 5, 6, 7);
    const __m256d at_base = _mm256_set1_pd(base);
    const __m256i last_first = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    auto x = static_cast<int32_t>(at.x);
    for (; i + 8 <= batch; i += 8) {
        // The columns: x plus the running sum of the steps (in each half, then the low half's
        // total added to the high half).
        __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ahead + i));
        sum = _mm256_add_epi32(sum, _mm256_slli_si256(sum, 4));
        sum = _mm256_add_epi32(sum, _mm256_slli_si256(sum, 8));
        const __m256i low_total = _mm256_permute2x128_si256(_mm256_shuffle_epi32(sum, 0xFF), sum, 0x08);
        const __m256i xs = _mm256_add_epi32(_mm256_add_epi32(sum, low_total), _mm256_set1_epi32(x));
        if (!_mm256_testz_si256(_mm256_cmpgt_epi32(xs, _mm256_set1_epi32(w1 - 1)), _mm256_set1_epi32(-1)))
            break; // a step wraps: taken one by one
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(cols + at.n), xs);
        if (rows) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(rows + at.n),
                             _mm256_cvttpd_epi32(_mm256_add_pd(at_base, _mm256_loadu_pd(swings + i))));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(rows + at.n + 4),
                             _mm256_cvttpd_epi32(_mm256_add_pd(at_base, _mm256_loadu_pd(swings + i + 4))));
        }
        // Step j halves prev_j + a9 + wave, prev_j being the step before's: after eight steps
        // the entry is (wave + sum of 2^j (prev_j + a9)) >> 8, exactly (see picwave_walk_avx512).
        const __m256i prevs = _mm256_max_epi32(_mm256_sub_epi32(xs, _mm256_set1_epi32(20)), zero);
        // The prevs one lane up, the step before the first taking at.prev.
        const __m256i before = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(prevs, last_first),
                                                  _mm256_set1_epi32(at.prev), 0x01);
        const __m256i pulls = _mm256_add_epi32(before, _mm256_set1_epi32(a9));
        const __m256i weighted =
            _mm256_add_epi64(_mm256_sllv_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(pulls)), lanes_lo),
                             _mm256_sllv_epi64(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(pulls, 1)), lanes_hi));
        const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(weighted), _mm256_extracti128_si256(weighted, 1));
        const int64_t total = _mm_cvtsi128_si64(halves) + _mm_extract_epi64(halves, 1);
        at.wave = static_cast<int32_t>((total + at.wave) >> 8);
        x = _mm256_extract_epi32(xs, 7);
        at.prev = x > 20 ? x - 20 : 0;
        at.n += 8;
    }
    at.x = x;
    return i;
}
