// The sixteen-pixel AVX-512 body of a bilinear resample row (gfx/bilinear_row.h).
#include "gfx/bilinear_row.h"

#include <immintrin.h>

#include <algorithm>

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics,
// wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define WIDE512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

namespace {

// A byte shuffle that puts byte n of each 32-bit lane into bytes 0 and 2 of it, zeros into
// bytes 1 and 3.
WIDE512 __m512i spread(int n)
{
    auto lane = [n](int d) {
        const auto at = static_cast<uint32_t>(4 * d + n);
        return static_cast<int>(at | 0x8000u | at << 16 | 0x80000000u);
    };
    return _mm512_set4_epi32(lane(3), lane(2), lane(1), lane(0));
}

// p w0 + q w1 + r w2 + s w3 in 16-bit lanes.
WIDE512 __m512i mix(__m512i w0, __m512i w1, __m512i w2, __m512i w3, __m512i p, __m512i q, __m512i r, __m512i s)
{
    return _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(p, w0), _mm512_mullo_epi16(q, w1)),
                            _mm512_add_epi16(_mm512_mullo_epi16(r, w2), _mm512_mullo_epi16(s, w3)));
}

// Sixteen output pixels a step, each 32-bit lane one pixel. Bytes 0 and 2 of a pixel (B, R)
// sit in the low bytes of its two 16-bit lanes, bytes 1 and 3 (G, A) after a 16-bit shift by
// 8; each is multiplied by its weight in both lanes and the four products summed (at most
// 255 x 255, no carry), as the scalar formula does per byte. The source pixels of sixteen
// outputs lie within sixteen columns from the first one's (the caller keeps to
// bilinear_columns::narrow), so one masked load per row takes them all and a permute picks
// each output's pair. The weights of each output are its entry of the row's 16 (w0 w1 w2 w3
// as one 32-bit lane), each byte spread into both 16-bit lanes by a byte shuffle.
template <int channels>
WIDE512 void sixteens(uint32_t *dst, const uint32_t *row, size_t down, int32_t dw, const int32_t *column,
                      const uint8_t *frac, const uint8_t *weight_row)
{
    const uint32_t *below = row + down;
    const __m512i table = _mm512_loadu_si512(weight_row);
    const __m512i spread0 = spread(0), spread1 = spread(1), spread2 = spread(2), spread3 = spread(3);
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i high_bytes = _mm512_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i kept_alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int32_t k = 0; k < dw; k += 16) {
        const int32_t count = std::min(dw - k, 16);
        const auto lanes = static_cast<__mmask16>((1u << count) - 1);
        const __m512i at = _mm512_maskz_loadu_epi32(lanes, column + k);
        const __m512i fraction = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(lanes, frac + k));
        const __m512i weights = _mm512_permutexvar_epi32(fraction, table);
        // Columns first .. last + 1, at most sixteen (bilinear_columns::narrow).
        const int32_t first = column[k], last = column[k + count - 1];
        const auto reach = static_cast<__mmask16>((1u << (last - first + 2)) - 1);
        const __m512i top = _mm512_maskz_loadu_epi32(reach, row + first);
        const __m512i bottom = _mm512_maskz_loadu_epi32(reach, below + first);
        const __m512i left = _mm512_sub_epi32(at, _mm512_set1_epi32(first));
        const __m512i right = _mm512_add_epi32(left, one);
        const __m512i a = _mm512_permutexvar_epi32(left, top), b = _mm512_permutexvar_epi32(right, top);
        const __m512i c = _mm512_permutexvar_epi32(left, bottom), d = _mm512_permutexvar_epi32(right, bottom);
        const __m512i w0 = _mm512_shuffle_epi8(weights, spread0), w1 = _mm512_shuffle_epi8(weights, spread1);
        const __m512i w2 = _mm512_shuffle_epi8(weights, spread2), w3 = _mm512_shuffle_epi8(weights, spread3);
        const __m512i blue_red = mix(w0, w1, w2, w3, _mm512_and_si512(a, low_bytes), _mm512_and_si512(b, low_bytes),
                                     _mm512_and_si512(c, low_bytes), _mm512_and_si512(d, low_bytes));
        const __m512i green_alpha = mix(w0, w1, w2, w3, _mm512_srli_epi16(a, 8), _mm512_srli_epi16(b, 8),
                                        _mm512_srli_epi16(c, 8), _mm512_srli_epi16(d, 8));
        __m512i out = _mm512_or_si512(_mm512_srli_epi16(blue_red, 8), _mm512_and_si512(green_alpha, high_bytes));
        if constexpr (channels == 3) {
            // B, G and R from out, A from dst: bit by bit, kept_alpha ? old : out.
            const __m512i old = _mm512_maskz_loadu_epi32(lanes, dst + k);
            out = _mm512_ternarylogic_epi32(kept_alpha, old, out, 0xCA);
        }
        _mm512_mask_storeu_epi32(dst + k, lanes, out);
    }
}

} // namespace

template <int channels>
void bilinear_row_sixteens(uint32_t *dst, const uint32_t *row, size_t down, int32_t dw, const int32_t *column,
                           const uint8_t *frac, const uint8_t *weight_row)
{
    sixteens<channels>(dst, row, down, dw, column, frac, weight_row);
}

template void bilinear_row_sixteens<3>(uint32_t *, const uint32_t *, size_t, int32_t, const int32_t *, const uint8_t *,
                                       const uint8_t *);
template void bilinear_row_sixteens<4>(uint32_t *, const uint32_t *, size_t, int32_t, const int32_t *, const uint8_t *,
                                       const uint8_t *);
