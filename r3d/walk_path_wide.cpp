// The walk curves' projection eight samples at a time in AVX2 lanes, and their joining into runs
// eight at a time in AVX-512 lanes. Their sampling stays four at a time in AVX2 lanes: summed
// in AVX-512 lanes, the frames' later curves drew slower.
#include "r3d/walk_path_wide.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace walk_path_wide {

namespace {

// The pixel coordinate of v: max_ps gives its second operand for a lane that is not a number.
__attribute__((target("avx2"))) inline __m256i pixel(__m256 v, __m256 below, __m256 limit)
{
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, below), limit));
}

} // namespace

__attribute__((target("avx2"))) void project_samples(int32_t count, float near, float half_width,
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

__attribute__((target("avx512f"))) int32_t join_deep_samples(const int32_t *sx, const int32_t *sy, const float *z,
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

} // namespace walk_path_wide
