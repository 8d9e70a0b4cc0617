// The floors of a ring's points and their closeness to whole numbers, for a whole angle run.
#include "posteffects/painter/ring_floors.h"

#include "gfx/vector_lanes.h"

#include <bit>
#include <cmath>
#include <immintrin.h>

namespace {

// Begins at point k rather than 0, so the same loop serves a whole run and the tail that
// floors_avx2 leaves; the count covers only points from k on.
size_t floors_one_by_one(const double *sines, const double *cosines, size_t k, size_t n, int32_t d, int32_t *fx,
                         int32_t *fy, uint8_t *near)
{
    size_t count = 0;
    for (; k < n; ++k) {
        const double vx = sines[k] * d, vy = cosines[k] * d;
        // The floor must come before the cast, which cuts toward zero: -0.5 has to give -1, not 0.
        fx[k] = static_cast<int32_t>(std::floor(vx));
        fy[k] = static_cast<int32_t>(std::floor(vy));
        near[k] = ring_value_unlistable(vx) || ring_value_unlistable(vy) ? 1 : 0;
        count += near[k];
    }
    return count;
}

// ring_value_unlistable of four values at once: all ones in the lanes where it holds.
__attribute__((target("avx2"))) inline __m256d unlistable_lanes(__m256d v, __m256d floored)
{
    const __m256d below = _mm256_sub_pd(v, floored);
    const __m256d hair = _mm256_set1_pd(0x1p-30);
    const __m256d whole = _mm256_cmp_pd(below, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d negative = _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ);
    const __m256d close = _mm256_or_pd(_mm256_cmp_pd(below, hair, _CMP_LT_OQ),
                                       _mm256_cmp_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), below), hair, _CMP_LT_OQ));
    // A whole lane has a difference of 0, which also passes the hair test, so without this choice
    // 3.0 would be marked; whole lanes take the sign test instead.
    return _mm256_blendv_pd(close, negative, whole);
}

__attribute__((target("avx2"))) size_t floors_avx2(const double *sines, const double *cosines, size_t n, int32_t d,
                                                    int32_t *fx, int32_t *fy, uint8_t *near)
{
    const __m256d dd = _mm256_set1_pd(static_cast<double>(d));
    size_t count = 0, k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d vx = _mm256_mul_pd(_mm256_loadu_pd(sines + k), dd);
        const __m256d vy = _mm256_mul_pd(_mm256_loadu_pd(cosines + k), dd);
        const __m256d floor_x = _mm256_floor_pd(vx), floor_y = _mm256_floor_pd(vy);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(fx + k), _mm256_cvttpd_epi32(floor_x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(fy + k), _mm256_cvttpd_epi32(floor_y));
        // Bit i stands for point k + i. Joining x and y first counts a point once even when both
        // its values are unlistable.
        const auto lanes = static_cast<unsigned>(
            _mm256_movemask_pd(_mm256_or_pd(unlistable_lanes(vx, floor_x), unlistable_lanes(vy, floor_y))));
        for (unsigned i = 0; i < 4; ++i)
            near[k + i] = static_cast<uint8_t>((lanes >> i) & 1);
        count += static_cast<size_t>(std::popcount(lanes));
    }
    // The last 0 to 3 points: with n = 10 the loop stops at k = 8 and points 8 and 9 are done
    // here.
    return count + floors_one_by_one(sines, cosines, k, n, d, fx, fy, near);
}

} // namespace

bool ring_value_unlistable(double v)
{
    const double below = v - std::floor(v);
    // So -2.0 is true and 3.0 false, while -1e-12 has floor -1 and a difference just under 1,
    // which the last test catches.
    return below == 0 ? v < 0 : below < 0x1p-30 || 1 - below < 0x1p-30;
}

size_t ring_point_floors(const double *sines, const double *cosines, size_t n, int32_t d, int32_t *fx, int32_t *fy,
                         uint8_t *near)
{
    // Asked at run time, since AVX2 instructions fault on a processor without them.
    if (vector_lanes::avx2_lanes())
        return floors_avx2(sines, cosines, n, d, fx, fy, near);
    return floors_one_by_one(sines, cosines, 0, n, d, fx, fy, near);
}
