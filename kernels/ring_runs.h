// ring_runs.h (internal to kernels/): what the AVX2 and the AVX-512 bodies of the ring sums
// share: the radii of each run of a row, found before its sums, and the windows of 64
// radii that the sums take them in.
#pragma once

#include "kernels/ring_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kernel_detail
{

__attribute__((target("avx2"))) inline __m256i load32(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The smallest of 32 bytes.
__attribute__((target("avx2"))) inline int32_t smallest(__m256i v)
{
    __m128i m = _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_min_epu8(m, _mm_srli_epi16(m, 8));
    return _mm_cvtsi128_si32(_mm_minpos_epu16(_mm_and_si128(m, _mm_set1_epi16(0xFF)))) & 0xFF;
}

// Bit i set for each radius base + i (i < 64, or i < 32 where narrow) that one of the
// 32 x Regs bytes at r holds; bytes below base or past the window set no bit.
template <int Regs>
__attribute__((target("avx2"))) inline uint64_t radius_bits(const uint8_t *r, int32_t base, bool narrow)
{
    if (narrow) {
        const __m256i b = _mm256_set1_epi32(base), one = _mm256_set1_epi32(1);
        __m256i acc = _mm256_setzero_si256();
        for (int k = 0; k < 4 * Regs; ++k) {
            const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + 8 * k)));
            acc = _mm256_or_si256(acc, _mm256_sllv_epi32(one, _mm256_sub_epi32(v, b)));
        }
        __m128i h = _mm_or_si128(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        h = _mm_or_si128(h, _mm_unpackhi_epi64(h, h));
        h = _mm_or_si128(h, _mm_srli_epi64(h, 32));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(h));
    }
    const __m256i b = _mm256_set1_epi64x(base), one = _mm256_set1_epi64x(1);
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < 8 * Regs; ++k) {
        int32_t four;
        std::memcpy(&four, r + 4 * k, 4);
        const __m256i v = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
        acc = _mm256_or_si256(acc, _mm256_sllv_epi64(one, _mm256_sub_epi64(v, b)));
    }
    const __m128i h = _mm_or_si128(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(h, _mm_unpackhi_epi64(h, h))));
}

// The radii of a run of a row: the smallest and the largest, and which are present from the
// smallest on.
struct run_radii {
    uint64_t bits;
    int32_t low, high;
};

// One row's runs with their radii; lanes past the row's end repeat the run's first radius.
struct row_runs {
    std::vector<run_radii> runs;
    std::vector<uint8_t> radii;
};

// The runs of 32 x Regs bytes from x_begin to x_end of the row of radii r_row, found all
// before any of their sums so that the sums do not wait on them.
template <int Regs>
__attribute__((target("avx2"))) inline void find_run_radii(const uint8_t *r_row, int32_t x_begin, int32_t x_end,
                                                          row_runs &row)
{
    constexpr int32_t run_bytes = 32 * Regs;
    const __m256i lane_index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i ones = _mm256_set1_epi8(-1);
    for (size_t k = 0; k < row.runs.size(); ++k) {
        const int32_t x0 = x_begin + static_cast<int32_t>(run_bytes * k);
        const int32_t count = std::min(run_bytes, x_end - x0);
        uint8_t *kept = row.radii.data() + run_bytes * k;
        const __m256i first = _mm256_set1_epi8(static_cast<char>(r_row[x0]));
        __m256i low = ones, high = _mm256_setzero_si256();
        for (int i = 0; i < Regs; ++i) {
            __m256i radii = load32(r_row + x0 + 32 * i);
            if (count < run_bytes) {
                const __m256i in_row = _mm256_set1_epi8(static_cast<char>(std::clamp(count - 32 * i, 0, 32)));
                radii = _mm256_blendv_epi8(first, radii, _mm256_cmpgt_epi8(in_row, lane_index));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(kept + 32 * i), radii);
            low = _mm256_min_epu8(low, radii);
            high = _mm256_max_epu8(high, radii);
        }
        const int32_t smallest_radius = smallest(low);
        const int32_t largest_radius = 255 - smallest(_mm256_xor_si256(high, ones));
        row.runs[k] = {radius_bits<Regs>(kept, smallest_radius, largest_radius - smallest_radius < 32),
                       smallest_radius, largest_radius};
    }
}

// Radii spanning 64 or more are taken in windows of 64: the smallest of the run's 32 x Regs
// radii at kept past the window that starts at base.
template <int Regs>
__attribute__((target("avx2"))) inline int32_t next_window(const uint8_t *kept, int32_t base)
{
    const __m256i window_end = _mm256_set1_epi8(static_cast<char>(base + 63));
    __m256i rest = _mm256_set1_epi8(-1);
    for (int i = 0; i < Regs; ++i) {
        const __m256i radii = load32(kept + 32 * i);
        const __m256i done = _mm256_cmpeq_epi8(_mm256_min_epu8(radii, window_end), radii);
        rest = _mm256_min_epu8(rest, _mm256_or_si256(radii, done));
    }
    return smallest(rest);
}

// The offsets in bytes of the rows r above and below row y, rows stride bytes apart. Vertical:
// r may pass the first row (y = up_last rows above) or the last (down_last below), whose
// samples fall back to row y (offset 0).
struct row_offsets {
    ptrdiff_t up, down;
};

template <bool Vertical>
inline row_offsets rows_at(ptrdiff_t r, ptrdiff_t stride, int32_t up_last, int32_t down_last)
{
    ptrdiff_t up = r * stride, down = up;
    if (Vertical) {
        up &= -static_cast<ptrdiff_t>(r <= up_last);
        down &= -static_cast<ptrdiff_t>(r <= down_last);
    }
    return {up, down};
}

// Runs of 128 bytes in AVX-512 registers, for processors with AVX-512 BW and VBMI.
bool ring_lanes_avx512_available();
void ring_sums512(const ring_job &job);

} // namespace kernel_detail
