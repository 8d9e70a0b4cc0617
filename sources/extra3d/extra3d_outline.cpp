// The rounded outline of the ring callbacks: three quadratic Beziers sampled and projected
// four points at a time.
#include "sources/extra3d/extra3d.h"

#include "core/frames.h"
#include "sources/kit/kit.h"

#include <emmintrin.h>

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

} // namespace

void extra3d_ring_outline(uint32_t *frame, const extra3d_point corners[3], uint8_t alpha)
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
    alignas(16) float x[ring_lanes], y[ring_lanes], z[ring_lanes];
    for (int s = 0; s < ring_segments; ++s) {
        const extra3d_point *p = segments[s];
        const int at = s * segment_lanes;
        weigh(k.from[s], k.control[s], k.to[s], p[0].x, p[1].x, p[2].x, x + at);
        weigh(k.from[s], k.control[s], k.to[s], p[0].y, p[1].y, p[2].y, y + at);
        weigh(k.from[s], k.control[s], k.to[s], p[0].z, p[1].z, p[2].z, z + at);
    }
    alignas(16) int32_t sx[ring_lanes], sy[ring_lanes];
    for (int l = 0; l < ring_lanes; l += 4)
        project(k.near, x + l, y + l, z + l, sx + l, sy + l);
    // The samples in order, the padding lanes left out, joined as a strip.
    line_point samples[ring_samples];
    int n = 0;
    for (int s = 0; s < ring_segments; ++s)
        for (int l = 0; l < k.count[s]; ++l)
            samples[n++] = {sx[s * segment_lanes + l], sy[s * segment_lanes + l]};
    source_draw.line_aa_strip(frame, std::span<const line_point>(samples, static_cast<size_t>(n)), white, alpha);
}
