// The scan's steps sixteen at a time: their columns by a running sum, their source rows by
// vector conversions, and the wave entry's sixteen halvings at once.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picwave/picwave_walk.h"

__attribute__((target("avx512f,avx512dq"))) size_t picwave_walk_avx512(picwave_walk_at &at, const int32_t *ahead,
                                                                  const double *swings, size_t i, size_t batch,
                                                                  int32_t w1, int32_t a9, double base,
                                                                  int32_t *cols, int32_t *rows)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lanes_lo = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i lanes_hi = _mm512_setr_epi64(8, 9, 10, 11, 12, 13, 14, 15);
    const __m512d at_base = _mm512_set1_pd(base);
    auto x = static_cast<int32_t>(at.x);
    for (; i + 16 <= batch; i += 16) {
        // The columns: x plus the running sum of the steps.
        __m512i sum = _mm512_loadu_si512(ahead + i);
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, 15));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, 14));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, 12));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, 8));
        const __m512i xs = _mm512_add_epi32(sum, _mm512_set1_epi32(x));
        if (_mm512_cmpge_epi32_mask(xs, _mm512_set1_epi32(w1)))
            break; // a step wraps: taken one by one
        _mm512_storeu_si512(cols + at.n, xs);
        if (rows) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(rows + at.n),
                                _mm512_cvttpd_epi32(_mm512_add_pd(at_base, _mm512_loadu_pd(swings + i))));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(rows + at.n + 8),
                                _mm512_cvttpd_epi32(_mm512_add_pd(at_base, _mm512_loadu_pd(swings + i + 8))));
        }
        // Step j halves prev_j + a9 + wave, prev_j being the step before's: after sixteen
        // steps the entry is (wave + sum of 2^j (prev_j + a9)) >> 16, exactly, since
        // (a + floor(b / 2^m)) >> 1 = (2^m a + b) >> (m + 1) for whole numbers.
        const __m512i prevs = _mm512_max_epi32(_mm512_sub_epi32(xs, _mm512_set1_epi32(20)), zero);
        const __m512i pulls = _mm512_add_epi32(_mm512_alignr_epi32(prevs, _mm512_set1_epi32(at.prev), 15),
                                               _mm512_set1_epi32(a9));
        const __m512i weighted =
            _mm512_add_epi64(_mm512_sllv_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(pulls)), lanes_lo),
                             _mm512_sllv_epi64(_mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(pulls, 1)), lanes_hi));
        at.wave = static_cast<int32_t>((_mm512_reduce_add_epi64(weighted) + at.wave) >> 16);
        x = _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_alignr_epi32(xs, xs, 15)));
        at.prev = x > 20 ? x - 20 : 0;
        at.n += 16;
    }
    at.x = x;
    return i;
}
