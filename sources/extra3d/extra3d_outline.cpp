// The rounded outline of the ring callbacks: three quadratic Beziers sampled and projected
// four points at a time, or eight where the processor has AVX2.
#include "sources/extra3d/extra3d.h"

#include "core/frames.h"
#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"

#include <immintrin.h>

#include <cmath>
#include <span>

namespace {

const uint8_t white[3] = {255, 255, 255};

// The outline's samples: u = 1, 1.1, ... below 4, each step summed in double and held in
// float, 31 samples with the last just below 4: 10 on segment 1, 11 on segment 2, 10 on
// segment 3. Sample u lies on segment trunc(u) at t = u - floor(u), where bezier_quad weighs
// the segment's points by (1 - t)^2, 2 (1 - t) t and t^2. Those weights, formed as
// bezier_quad forms them, are the same for every ring; they are kept by segment, each
// segment's lanes padded with zero weights to three steps of four.
constexpr int ring_samples = 31;
constexpr int ring_segments = 3;
constexpr int segment_lanes = 12;
constexpr int ring_lanes = ring_segments * segment_lanes;

struct ring_weights {
    alignas(16) double from[ring_segments][segment_lanes];
    alignas(16) double control[ring_segments][segment_lanes];
    alignas(16) double to[ring_segments][segment_lanes];
    int count[ring_segments]; // the samples of each segment
    float near;               // the largest depth that project_point replaces
};

const ring_weights &ring_weights_table()
{
    static const ring_weights table = [] {
        ring_weights t{};
        float u = 1.0f;
        for (int i = 0; i < ring_samples; ++i) {
            const int segment = static_cast<int>(u) - 1;
            const int lane = t.count[segment]++;
            const float f = u - std::floor(u);
            const double s = 1.0 - static_cast<double>(f);
            t.from[segment][lane] = s * s;
            t.control[segment][lane] = 2.0 * s * f;
            t.to[segment][lane] = static_cast<double>(f) * f;
            u = static_cast<float>(static_cast<double>(u) + 0.1);
        }
        // project_point replaces the depths at or below 0.0001 as doubles.
        t.near = static_cast<float>(0.0001);
        if (static_cast<double>(t.near) > 0.0001)
            t.near = std::nextafter(t.near, 0.0f);
        return t;
    }();
    return table;
}

// One coordinate of a segment's lanes: bezier_quad of the segment's points a, b, c, in
// double precision and held in float, two lanes a step.
void weigh(const double *from, const double *control, const double *to, float a, float b, float c, float *out)
{
    const __m128d va = _mm_set1_pd(a), vb = _mm_set1_pd(b), vc = _mm_set1_pd(c);
    auto two = [&](int l) {
        const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_load_pd(from + l), va),
                                                  _mm_mul_pd(_mm_load_pd(control + l), vb)),
                                       _mm_mul_pd(_mm_load_pd(to + l), vc));
        return _mm_cvtpd_ps(sum);
    };
    for (int l = 0; l < segment_lanes; l += 4)
        _mm_store_ps(out + l, _mm_movelh_ps(two(l), two(l + 2)));
}

// source_trunc of four lanes: toward zero, 0 for a lane that is not a number, held to the
// 32-bit range.
__m128i truncated(__m128 v)
{
    // The conversion gives INT_MIN for every lane out of range or not a number; the lanes at
    // or above 2^31 turn it into INT_MAX.
    const __m128i t = _mm_cvttps_epi32(v);
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(2147483648.0f)));
    const __m128i not_a_number = _mm_castps_si128(_mm_cmpunord_ps(v, v));
    return _mm_andnot_si128(not_a_number, _mm_xor_si128(t, high));
}

// project_point of four lanes with focal 4096, its screen x and y truncated.
void project(float near, const float *x, const float *y, const float *z, int32_t *sx, int32_t *sy)
{
    const __m128 vz = _mm_load_ps(z);
    const __m128 replaced = _mm_cmple_ps(vz, _mm_set1_ps(near));
    const __m128 depth = _mm_or_ps(_mm_and_ps(replaced, _mm_set1_ps(0.00001f)), _mm_andnot_ps(replaced, vz));
    const __m128 focal = _mm_set1_ps(4096.0f);
    const __m128 w = _mm_set1_ps(static_cast<float>(render_size.width >> 1));
    const __m128 h = _mm_set1_ps(static_cast<float>(render_size.height >> 1));
    const __m128 px = _mm_add_ps(w, _mm_div_ps(_mm_mul_ps(_mm_load_ps(x), focal), depth));
    const __m128 py = _mm_sub_ps(h, _mm_div_ps(_mm_mul_ps(_mm_load_ps(y), focal), depth));
    _mm_store_si128(reinterpret_cast<__m128i *>(sx), truncated(px));
    _mm_store_si128(reinterpret_cast<__m128i *>(sy), truncated(py));
}

extra3d_point middle(const extra3d_point &a, const extra3d_point &b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// The lanes rounded up to whole steps of eight; the lanes past ring_lanes are not read.
constexpr int wide_lanes = (ring_lanes + 7) / 8 * 8;

// Each segment's from, control and to points.
using segment_points = extra3d_point[ring_segments][3];

// The screen positions of the lanes, four at a time.
void screen_lanes(const ring_weights &k, const segment_points &segments, int32_t *sx, int32_t *sy)
{
    alignas(16) float x[ring_lanes], y[ring_lanes], z[ring_lanes];
    for (int s = 0; s < ring_segments; ++s) {
        const extra3d_point *p = segments[s];
        const int at = s * segment_lanes;
        weigh(k.from[s], k.control[s], k.to[s], p[0].x, p[1].x, p[2].x, x + at);
        weigh(k.from[s], k.control[s], k.to[s], p[0].y, p[1].y, p[2].y, y + at);
        weigh(k.from[s], k.control[s], k.to[s], p[0].z, p[1].z, p[2].z, z + at);
    }
    for (int l = 0; l < ring_lanes; l += 4)
        project(k.near, x + l, y + l, z + l, sx + l, sy + l);
}

// weigh four lanes a step: the same products and sums in double precision, each rounded as
// there (no fused multiply-add), so the same floats.
__attribute__((target("avx2"))) inline void weigh_avx2(const double *from, const double *control, const double *to,
                                                       float a, float b, float c, float *out)
{
    const __m256d va = _mm256_set1_pd(a), vb = _mm256_set1_pd(b), vc = _mm256_set1_pd(c);
    for (int l = 0; l < segment_lanes; l += 4) {
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(from + l), va),
                                                        _mm256_mul_pd(_mm256_loadu_pd(control + l), vb)),
                                          _mm256_mul_pd(_mm256_loadu_pd(to + l), vc));
        _mm_storeu_ps(out + l, _mm256_cvtpd_ps(sum));
    }
}

// truncated, eight lanes.
__attribute__((target("avx2"))) inline __m256i truncated_avx2(__m256 v)
{
    const __m256i t = _mm256_cvttps_epi32(v);
    const __m256i high = _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ));
    const __m256i not_a_number = _mm256_castps_si256(_mm256_cmp_ps(v, v, _CMP_UNORD_Q));
    return _mm256_andnot_si256(not_a_number, _mm256_xor_si256(t, high));
}

// screen_lanes, eight lanes a step for the projection.
__attribute__((target("avx2"))) void screen_lanes_avx2(const ring_weights &k, const segment_points &segments,
                                                       int32_t *sx, int32_t *sy)
{
    alignas(32) float x[wide_lanes], y[wide_lanes], z[wide_lanes];
    for (int l = ring_lanes; l < wide_lanes; ++l)
        x[l] = y[l] = z[l] = 0.0f;
    for (int s = 0; s < ring_segments; ++s) {
        const extra3d_point *p = segments[s];
        const int at = s * segment_lanes;
        weigh_avx2(k.from[s], k.control[s], k.to[s], p[0].x, p[1].x, p[2].x, x + at);
        weigh_avx2(k.from[s], k.control[s], k.to[s], p[0].y, p[1].y, p[2].y, y + at);
        weigh_avx2(k.from[s], k.control[s], k.to[s], p[0].z, p[1].z, p[2].z, z + at);
    }
    const __m256 near = _mm256_set1_ps(k.near), focal = _mm256_set1_ps(4096.0f);
    const __m256 w = _mm256_set1_ps(static_cast<float>(render_size.width >> 1));
    const __m256 h = _mm256_set1_ps(static_cast<float>(render_size.height >> 1));
    for (int l = 0; l < wide_lanes; l += 8) {
        const __m256 vz = _mm256_load_ps(z + l);
        const __m256 replaced = _mm256_cmp_ps(vz, near, _CMP_LE_OQ);
        const __m256 depth =
            _mm256_or_ps(_mm256_and_ps(replaced, _mm256_set1_ps(0.00001f)), _mm256_andnot_ps(replaced, vz));
        const __m256 px = _mm256_add_ps(w, _mm256_div_ps(_mm256_mul_ps(_mm256_load_ps(x + l), focal), depth));
        const __m256 py = _mm256_sub_ps(h, _mm256_div_ps(_mm256_mul_ps(_mm256_load_ps(y + l), focal), depth));
        _mm256_store_si256(reinterpret_cast<__m256i *>(sx + l), truncated_avx2(px));
        _mm256_store_si256(reinterpret_cast<__m256i *>(sy + l), truncated_avx2(py));
    }
}

} // namespace

void extra3d_ring_outline(uint32_t *frame, const extra3d_point corners[3], uint8_t alpha, vector_lanes::lanes lanes)
{
    const extra3d_point &a = corners[0], &b = corners[1], &cc = corners[2];
    const extra3d_point mbc = middle(b, cc), mca = middle(cc, a), mab = middle(a, b);
    // Segments 1..3: from, control, to.
    const extra3d_point segments[ring_segments][3] = {
        {mbc, cc, mca},
        {mca, a, mab},
        {mab, b, mbc},
    };
    const ring_weights &k = ring_weights_table();
    alignas(32) int32_t sx[wide_lanes], sy[wide_lanes];
    if (lanes >= vector_lanes::lanes::avx2)
        screen_lanes_avx2(k, segments, sx, sy);
    else
        screen_lanes(k, segments, sx, sy);
    // The samples in order, the padding lanes left out, joined as a strip.
    line_point samples[ring_samples];
    int n = 0;
    for (int s = 0; s < ring_segments; ++s)
        for (int l = 0; l < k.count[s]; ++l)
            samples[n++] = {sx[s * segment_lanes + l], sy[s * segment_lanes + l]};
    source_draw.line_aa_strip(frame, std::span<const line_point>(samples, static_cast<size_t>(n)), white, alpha);
}
