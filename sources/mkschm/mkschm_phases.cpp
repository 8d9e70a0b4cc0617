// The tile grid's phases, four at a time under AVX2.
#include "sources/mkschm/mkschm_pulse.h"

#include "gfx/vector_lanes.h"

#include <immintrin.h>

#include <cstdint>
#include <cstdlib>

namespace {

double phase_of(int64_t phase, int32_t period, int64_t k)
{
    return static_cast<double>(static_cast<float>(phase + k)) * 6.283185306 / period + static_cast<double>(k);
}

// Integers below this in magnitude convert to double exactly by the sum below.
constexpr int64_t exact_limit = int64_t{1} << 50;

// An integer of magnitude below 2^51 as a double: its two's complement bits added to those
// of 1.5 x 2^52 are the bits of 1.5 x 2^52 + v, exactly, from which 1.5 x 2^52 is taken.
__attribute__((target("avx2"))) inline __m256d exact_double(__m256i v)
{
    const __m256i magic = _mm256_set1_epi64x(0x4338000000000000);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(v, magic)), _mm256_set1_pd(0x1.8p52));
}

// phase_of four tiles at a time: phase + k, exact as a double, rounds to single precision
// once, as its conversion straight from the integer does; the multiplication, division and
// addition are those of the formula. Returns the number of tiles done.
__attribute__((target("avx2"))) int32_t phases_avx2(int64_t phase, int32_t period, int64_t k0, int64_t step,
                                                    int32_t count, double *a)
{
    const __m256d turn = _mm256_set1_pd(6.283185306), divisor = _mm256_set1_pd(period);
    __m256i k = _mm256_add_epi64(_mm256_set1_epi64x(k0),
                                 _mm256_mul_epi32(_mm256_set1_epi64x(step), _mm256_setr_epi64x(0, 1, 2, 3)));
    const __m256i four_steps = _mm256_set1_epi64x(4 * step);
    const __m256i start = _mm256_set1_epi64x(phase);
    int32_t n = 0;
    for (; n + 4 <= count; n += 4, k = _mm256_add_epi64(k, four_steps)) {
        const __m256d sum = _mm256_cvtps_pd(_mm256_cvtpd_ps(exact_double(_mm256_add_epi64(start, k))));
        _mm256_storeu_pd(a + n, _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(sum, turn), divisor), exact_double(k)));
    }
    return n;
}

} // namespace

void mkscheme_tile_phases(int64_t phase, int32_t period, int64_t k0, int64_t step, int32_t count, double *a,
                          vector_lanes::lanes lanes)
{
    int32_t n = 0;
    // Every k of the run and every phase + k within the exact range (k runs linearly, so its
    // ends bound it), and the step a 32-bit multiplier for the lanes' offsets.
    const int64_t k_last = k0 + static_cast<int64_t>(count > 0 ? count - 1 : 0) * step;
    const int64_t reach = exact_limit / 2;
    if (lanes >= vector_lanes::lanes::avx2 && std::llabs(phase) < reach && std::llabs(k0) < reach && std::llabs(k_last) < reach &&
        std::llabs(step) < (int64_t{1} << 31))
        n = phases_avx2(phase, period, k0, step, count, a);
    for (; n < count; ++n)
        a[n] = phase_of(phase, period, k0 + n * step);
}
