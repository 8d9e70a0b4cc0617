// The tile grid's pulse through a quick sine with a proven error bound.
#include "sources/mkschm/mkschm_pulse.h"

#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The quick sine and its bound. a = n pi/2 + r with n the integer nearest fl(a x 2/pi),
// |n| < 2^39.4 for |a| < 2^40, and sin(a) = +-sin(r) or +-cos(r) by n mod 4.
//
// Reduction (Cody and Waite): pi/2 = P1 + P2 + P3 + e, P1 and P2 of 13 significant bits
// (multiples of 2^-12 and 2^-30), P3 a double, |e| < 2^-87.
//  - n P1 and n P2 are exact: at most 40 + 13 bits.
//  - a - n P1 is exact. For n = 0 it is a. Otherwise a and n P1 are multiples of ulp(a)
//    (ulp(a) <= 2^-13 divides 2^-12), so the difference is one too and fits 53 bits when it
//    is below 2^(E+1), E the exponent of a. It is: |a - n pi/2| <= (pi/2)(1/2 + 2^-12) (the
//    product a x 2/pi is off by at most 2^-12.6) and |n| |pi/2 - P1| < |n| 2^-17, so for
//    |n| >= 2 the difference is at most |a|, and for |n| = 1 it is below 1 while
//    |a| > 1/2.
//  - (a - n P1) - n P2 is exact by the same count: both are multiples of the smaller of
//    ulp(a) and 2^-30, and the difference, below 44, is at most |a| (|n| >= 2), below 1
//    (|n| = 1), or below 2^23 = 2^53 x 2^-30.
//  - What is left: n e < 2^-47; the product n P3 (below 43) rounds by at most 2^-48; the
//    last subtraction, to |r| < 0.79, by at most 2^-54. So r is within 2^-46 of a - n pi/2.
// Polynomials: the Taylor series of sine to r^15 and of cosine to r^16; over |r| < 0.79 the
// first terms left out are below 2^-54, and the rounding of the Horner steps (each term
// below its predecessor by r^2 < 0.63, the last addition rounding by at most 2^-53) stays
// below 2^-50. Sine and cosine are 1-Lipschitz, so the result is within
// 2^-46 + 2^-50 + 2^-54 < 2^-45 of sin(a): half of mkscheme_quick_sine_error.
namespace {

// The quick sine without branches, so that the sines of a run of tiles overlap: both
// series are summed and the quadrant picks one. ok is false, and the value of no use, when
// |a| is not below the limit (or a is not a number).
inline double quick_sine(double a, bool &ok)
{
    ok = std::fabs(a) < mkscheme_quick_sine_limit;
    const double b = ok ? a : 0.0;
    constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
    constexpr double p1 = 0x1.922p0, p2 = -0x1.2afp-18, p3 = 0x1.0b4611a626331p-34;
    // Rounded to the nearest integer by the addition of 1.5 x 2^52 (|b x 2/pi| < 2^51).
    constexpr double rounder = 0x1.8p52;
    const double n = (b * two_over_pi + rounder) - rounder;
    const double r = ((b - n * p1) - n * p2) - n * p3;
    const double z = r * r;
    const double sine = r + r * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 +
                            z * (-1.0 / 39916800 + z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000)))))));
    const double cosine = 1.0 + z * (-1.0 / 2 + z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 +
                              z * (-1.0 / 3628800 + z * (1.0 / 479001600 + z * (-1.0 / 87178291200 +
                              z * (1.0 / 20922789888000))))))));
    const auto quadrant = static_cast<int64_t>(n) & 3;
    const double picked[2] = {sine, cosine};
    constexpr double sign[2] = {1.0, -1.0};
    return picked[quadrant & 1] * sign[quadrant >> 1];
}

// With libm's sin within 1 ulp (2^-52) of sin(a) and the quick one within 2^-44, the two
// sums amp + s x amp (amp <= 256; a product and a sum, each rounding by at most 2^-53 of a
// value below 512) differ by less than 256 (2^-44 + 2^-52) + 2 (2^-45 + 2^-44) < 2^-35. So
// where the quick sum lies farther than the margin from every integer, both truncate alike;
// within it (about one tile in ten million, and phases whose sine is exactly 0 or 1) libm
// decides. The pulse, or -1 where libm must decide.
inline int32_t quick_pulse(double a, int32_t amp)
{
    constexpr double margin = 0x1p-24;
    bool ok;
    const double t = amp + quick_sine(a, ok) * amp;
    // |t| <= 2 amp + 1: the casts truncate toward zero as source_trunc does.
    const auto low = static_cast<int32_t>(t - margin), high = static_cast<int32_t>(t + margin);
    return ok && low == high ? std::max(0, low) : -1;
}

__attribute__((target("avx2"))) inline __m256d c(double v)
{
    return _mm256_set1_pd(v);
}

__attribute__((target("avx2"))) inline __m256d mul(__m256d x, __m256d y)
{
    return _mm256_mul_pd(x, y);
}

__attribute__((target("avx2"))) inline __m256d add(__m256d x, __m256d y)
{
    return _mm256_add_pd(x, y);
}

// quick_pulse four tiles at a time, the same operations in the same order in each lane, so
// the same results; returns the number of tiles done, the rest left for the caller.
__attribute__((target("avx2"))) int32_t quick_pulses_avx2(const double *a, int32_t count, int32_t amp, int32_t *m)
{
    const __m256d sign_bit = _mm256_set1_pd(-0.0);
    const __m256d limit = _mm256_set1_pd(mkscheme_quick_sine_limit);
    const __m256d two_over_pi = _mm256_set1_pd(0x1.45f306dc9c883p-1);
    const __m256d p1 = _mm256_set1_pd(0x1.922p0), p2 = _mm256_set1_pd(-0x1.2afp-18),
                  p3 = _mm256_set1_pd(0x1.0b4611a626331p-34);
    const __m256d rounder = _mm256_set1_pd(0x1.8p52);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d half_pulse = _mm256_set1_pd(amp);
    const __m256d margin = _mm256_set1_pd(0x1p-24);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d given = _mm256_loadu_pd(a + i);
        const __m256d ok = _mm256_cmp_pd(_mm256_andnot_pd(sign_bit, given), limit, _CMP_LT_OQ);
        const __m256d b = _mm256_and_pd(given, ok);
        const __m256d shifted = add(mul(b, two_over_pi), rounder);
        const __m256d n = _mm256_sub_pd(shifted, rounder);
        const __m256d r =
            _mm256_sub_pd(_mm256_sub_pd(_mm256_sub_pd(b, mul(n, p1)), mul(n, p2)), mul(n, p3));
        const __m256d z = mul(r, r);
        __m256d ps = add(c(1.0 / 6227020800), mul(z, c(-1.0 / 1307674368000)));
        for (const double k : {-1.0 / 39916800, 1.0 / 362880, -1.0 / 5040, 1.0 / 120, -1.0 / 6})
            ps = add(c(k), mul(z, ps));
        const __m256d sine = add(r, mul(mul(r, z), ps));
        __m256d pc = add(c(-1.0 / 87178291200), mul(z, c(1.0 / 20922789888000)));
        for (const double k : {1.0 / 479001600, -1.0 / 3628800, 1.0 / 40320, -1.0 / 720, 1.0 / 24, -1.0 / 2})
            pc = add(c(k), mul(z, pc));
        const __m256d cosine = add(one, mul(z, pc));
        // n's low bits are the low bits of the rounded sum: bit 0 picks the cosine, bit 1
        // turns the sign.
        const __m256i quadrant = _mm256_castpd_si256(shifted);
        const __m256d picked = _mm256_blendv_pd(sine, cosine, _mm256_castsi256_pd(_mm256_slli_epi64(quadrant, 63)));
        const __m256d s =
            _mm256_xor_pd(picked, _mm256_and_pd(sign_bit, _mm256_castsi256_pd(_mm256_slli_epi64(quadrant, 62))));
        const __m256d t = add(half_pulse, mul(s, half_pulse));
        const __m128i low = _mm256_cvttpd_epi32(_mm256_sub_pd(t, margin));
        const __m128i high = _mm256_cvttpd_epi32(add(t, margin));
        const __m128i ok32 = _mm256_castsi256_si128(
            _mm256_permutevar8x32_epi32(_mm256_castpd_si256(ok), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
        const __m128i decided = _mm_and_si128(ok32, _mm_cmpeq_epi32(low, high));
        const __m128i pulse = _mm_blendv_epi8(_mm_set1_epi32(-1), _mm_max_epi32(low, _mm_setzero_si128()), decided);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(m + i), pulse);
    }
    return i;
}

int32_t libm_pulse(double a, int32_t amp)
{
    return std::max(0, source_trunc(amp + std::sin(a) * amp));
}

} // namespace

bool mkscheme_quick_sine(double a, double &s)
{
    bool ok;
    s = quick_sine(a, ok);
    return ok;
}

int32_t mkscheme_tile_pulse(double a, int32_t amp)
{
    const int32_t m = quick_pulse(a, amp);
    return m >= 0 ? m : libm_pulse(a, amp);
}

void mkscheme_tile_pulses(const double *a, int32_t count, int32_t amp, int32_t *m, vector_lanes::lanes lanes)
{
    int32_t i = lanes >= vector_lanes::lanes::avx2 ? quick_pulses_avx2(a, count, amp, m) : 0;
    for (; i < count; ++i)
        m[i] = quick_pulse(a[i], amp);
    // A run of tiles of one phase (where the phase step gives none) asks libm once.
    double asked = std::numeric_limits<double>::quiet_NaN();
    int32_t answer = 0;
    for (int32_t i = 0; i < count; ++i)
        if (m[i] < 0) {
            if (!(a[i] == asked)) {
                asked = a[i];
                answer = libm_pulse(asked, amp);
            }
            m[i] = answer;
        }
}
