// The walk curves' projection eight samples at a time in AVX2 lanes, their joining into runs
// eight at a time in AVX-512 lanes, and their points' fan-out, widening and tests against the
// frame's sides sixteen at a time in AVX-512 lanes. Their sampling stays four at a time in AVX2
// lanes: summed in AVX-512 lanes, the frames' later curves drew slower.
#include "r3d/walk_path_avx.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace walk_path_avx {

namespace {

// The pixel coordinate of v: max_ps gives its second operand for a lane that is not a number.
__attribute__((target("avx2"))) inline __m256i pixel(__m256 v, __m256 below, __m256 limit)
{
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, below), limit));
}

} // namespace

__attribute__((target("avx2"))) void project_samples_avx2(int32_t count, float near, float half_width,
                                                     float half_height, const float *x, const float *y, float *z,
                                                     int32_t *sx, int32_t *sy)
{
    const __m256 w = _mm256_set1_ps(half_width), h = _mm256_set1_ps(half_height);
    const __m256 focal = _mm256_set1_ps(4096.0f), limit = _mm256_set1_ps(1073741824.0f);
    const __m256 below = _mm256_set1_ps(-1073741824.0f), replaced_by = _mm256_set1_ps(0.00001f);
    const __m256 near_lanes = _mm256_set1_ps(near);
    for (int32_t k = 0; k < count; k += 8) {
        const __m256 vz = _mm256_loadu_ps(z + k);
        const __m256 replaced = _mm256_cmp_ps(vz, near_lanes, _CMP_LE_OS);
        const __m256 depth = _mm256_blendv_ps(vz, replaced_by, replaced);
        const __m256 px = _mm256_add_ps(w, _mm256_div_ps(_mm256_mul_ps(_mm256_loadu_ps(x + k), focal), depth));
        const __m256 py = _mm256_sub_ps(h, _mm256_div_ps(_mm256_mul_ps(_mm256_loadu_ps(y + k), focal), depth));
        _mm256_storeu_ps(z + k, depth);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(sx + k), pixel(px, below, limit));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(sy + k), pixel(py, below, limit));
    }
}

__attribute__((target("avx512f"))) int32_t join_deep_samples_avx512(const int32_t *sx, const int32_t *sy, const float *z,
                                                              int32_t count, line_point *run, size_t room, size_t &n,
                                                              line_point &at)
{
    const __m256 deepest = _mm256_set1_ps(40.0f);
    // The last eight points (the run's last in lane 7) and the run's length kept in registers
    // from block to block: the run's stores might reach n and at, so written back each block
    // they would be read back from memory by the next, which would wait on those stores.
    __m512i prior = _mm512_set1_epi64(static_cast<int64_t>(static_cast<uint32_t>(at.x)) | int64_t{at.y} << 32);
    size_t held = n;
    int32_t k = 0;
    for (; k + 8 <= count && held + 8 <= room; k += 8) {
        if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(z + k), deepest, _CMP_GT_OQ)) != 0xFF)
            break;
        // Eight points, x in the low half of each 64-bit lane and y in the high half.
        const __m512i xs = _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(sx + k)));
        const __m512i ys = _mm512_cvtepu32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(sy + k)));
        const __m512i points = _mm512_or_si512(xs, _mm512_slli_epi64(ys, 32));
        // Each point beside the one before it: the run's last for the first.
        const __m512i before = _mm512_alignr_epi64(points, prior, 7);
        const __mmask8 kept = static_cast<__mmask8>(~_mm512_cmpeq_epi64_mask(points, before));
        _mm512_storeu_si512(run + held, _mm512_maskz_compress_epi64(kept, points));
        held += static_cast<size_t>(__builtin_popcount(kept));
        prior = points;
    }
    if (k > 0) {
        n = held;
        at = {sx[k - 1], sy[k - 1]};
    }
    return k;
}

namespace {

// All ones in lanes 0..n - 1 of sixteen.
inline __mmask16 lanes_below(int32_t n)
{
    return static_cast<__mmask16>(n >= 16 ? 0xFFFFu : n <= 0 ? 0u : (1u << n) - 1);
}

// Lanes 0..7 of x, y and z as the points' doubles one after another into out, those of the
// first n points (n <= 8): out takes x0 y0 z0 x1 y1 z1 x2 y2 | z2 x3 y3 z3 x4 y4 z4 x5 | y5 z5
// x6 y6 z6 x7 y7 z7, each third from two of the coordinates by one permutation and from the
// other by a second.
__attribute__((target("avx512f"))) inline void store_widened(__m256 x, __m256 y, __m256 z, int32_t n, double *out)
{
    const __m512d xd = _mm512_cvtps_pd(x), yd = _mm512_cvtps_pd(y), zd = _mm512_cvtps_pd(z);
    const int32_t doubles = 3 * n;
    auto mask8 = [](int32_t k) { return static_cast<__mmask8>(k >= 8 ? 0xFFu : k <= 0 ? 0u : (1u << k) - 1); };
    // Lanes 8.. of a two-source permutation take the second source.
    const __m512d first = _mm512_mask_permutexvar_pd(
        _mm512_permutex2var_pd(xd, _mm512_setr_epi64(0, 8, 0, 1, 9, 0, 2, 10), yd), 0x24,
        _mm512_setr_epi64(0, 0, 0, 0, 0, 1, 0, 0), zd);
    const __m512d second = _mm512_mask_permutexvar_pd(
        _mm512_permutex2var_pd(zd, _mm512_setr_epi64(2, 11, 0, 3, 12, 0, 4, 13), xd), 0x24,
        _mm512_setr_epi64(0, 0, 3, 0, 0, 4, 0, 0), yd);
    const __m512d third = _mm512_mask_permutexvar_pd(
        _mm512_permutex2var_pd(yd, _mm512_setr_epi64(5, 13, 0, 6, 14, 0, 7, 15), zd), 0x24,
        _mm512_setr_epi64(0, 0, 6, 0, 0, 7, 0, 0), xd);
    _mm512_mask_storeu_pd(out, mask8(doubles), first);
    _mm512_mask_storeu_pd(out + 8, mask8(doubles - 8), second);
    _mm512_mask_storeu_pd(out + 16, mask8(doubles - 16), third);
}

} // namespace

__attribute__((target("avx512f"))) uint32_t fan_out_widened_avx512(const float *points, int32_t count, const float *f,
                                                            const float *slopes, double *out)
{
    const __m512 ox = _mm512_set1_ps(points[0]), oy = _mm512_set1_ps(points[1]), oz = _mm512_set1_ps(points[2]);
    const __m512 left = _mm512_set1_ps(slopes[0]), right = _mm512_set1_ps(slopes[1]);
    const __m512 top = _mm512_set1_ps(slopes[2]), bottom = _mm512_set1_ps(slopes[3]);
    const __m512 nearest = _mm512_set1_ps(41.0f), deepest = _mm512_set1_ps(0x1p100f);
    // Coordinate c of point p is float 3 p + c of the sixteen points' 48: those among the first
    // 32 (two loads) by one permutation, the rest from the third load by a second; lanes 11..15
    // of x and y and 10..15 of z lie in the third.
    const __m512i x_two = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45);
    const __m512i one = _mm512_set1_epi32(1), x_third = _mm512_sub_epi32(x_two, _mm512_set1_epi32(32));
    const __m512i y_two = _mm512_add_epi32(x_two, one), z_two = _mm512_add_epi32(y_two, one);
    const __m512i y_third = _mm512_add_epi32(x_third, one), z_third = _mm512_add_epi32(y_third, one);
    uint32_t beyond_left = 0, beyond_right = 0, beyond_top = 0, beyond_bottom = 0;
    for (int32_t b = 0; b < count; b += 16) {
        // Floats and factors past the last point are not read.
        const int32_t floats_left = 3 * (count - b);
        const float *from = points + 3 * b;
        const __m512 m0 = _mm512_maskz_loadu_ps(lanes_below(floats_left), from);
        const __m512 m1 = _mm512_maskz_loadu_ps(lanes_below(floats_left - 16), from + 16);
        const __m512 m2 = _mm512_maskz_loadu_ps(lanes_below(floats_left - 32), from + 32);
        const __m512 fb = _mm512_maskz_loadu_ps(lanes_below(count - b), f + b);
        const __m512 x = _mm512_mask_permutexvar_ps(_mm512_permutex2var_ps(m0, x_two, m1), 0xF800, x_third, m2);
        const __m512 y = _mm512_mask_permutexvar_ps(_mm512_permutex2var_ps(m0, y_two, m1), 0xF800, y_third, m2);
        const __m512 z = _mm512_mask_permutexvar_ps(_mm512_permutex2var_ps(m0, z_two, m1), 0xFC00, z_third, m2);
        const __m512 fx = _mm512_add_ps(ox, _mm512_mul_ps(_mm512_sub_ps(x, ox), fb));
        const __m512 fy = _mm512_add_ps(oy, _mm512_mul_ps(_mm512_sub_ps(y, oy), fb));
        const __m512 fz = _mm512_add_ps(oz, _mm512_mul_ps(_mm512_sub_ps(z, oz), fb));
        double *to = out + 3 * b;
        store_widened(_mm512_castps512_ps256(fx), _mm512_castps512_ps256(fy), _mm512_castps512_ps256(fz),
                      count - b, to);
        if (count - b > 8)
            store_widened(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(fx), 1)),
                          _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(fy), 1)),
                          _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(fz), 1)), count - b - 8, to + 24);
        if (b >= 32)
            continue;
        const __mmask16 deep = lanes_below(count - b) & _mm512_cmp_ps_mask(fz, nearest, _CMP_GE_OQ) &
                               _mm512_cmp_ps_mask(fz, deepest, _CMP_LE_OQ);
        // -x, x, y, -y against the slopes times the depth (y upwards); 0 - x compares as -x does.
        const __m512 nx = _mm512_sub_ps(_mm512_setzero_ps(), fx), ny = _mm512_sub_ps(_mm512_setzero_ps(), fy);
        beyond_left |= uint32_t{_mm512_mask_cmp_ps_mask(deep, nx, _mm512_mul_ps(fz, left), _CMP_GT_OQ)} << b;
        beyond_right |= uint32_t{_mm512_mask_cmp_ps_mask(deep, fx, _mm512_mul_ps(fz, right), _CMP_GT_OQ)} << b;
        beyond_top |= uint32_t{_mm512_mask_cmp_ps_mask(deep, fy, _mm512_mul_ps(fz, top), _CMP_GT_OQ)} << b;
        beyond_bottom |= uint32_t{_mm512_mask_cmp_ps_mask(deep, ny, _mm512_mul_ps(fz, bottom), _CMP_GT_OQ)} << b;
    }
    // Bit k of a side's mask stands for point k; the points past the last one have none.
    const auto segments = [](uint32_t points_beyond) {
        return points_beyond & (points_beyond >> 1) & (points_beyond >> 2);
    };
    return (segments(beyond_left) | segments(beyond_right) | segments(beyond_top) | segments(beyond_bottom)) &
           0x55555555u;
}

} // namespace walk_path_avx
