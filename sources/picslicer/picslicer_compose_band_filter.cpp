// The bands' pending source bytes after a try, in AVX-512 lanes
// (picslicer_compose_band_filter.h).
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_band_filter.h"

// The 256-bit loads and stores of 16-bit lanes take AVX-512VL, which the AVX-512 lanes are
// taken with.
#define PICSLICER_AVX512_VL __attribute__((target("avx512f,avx512bw,avx512vl")))

PICSLICER_AVX512_VL size_t picslicer_band_filter(uint16_t *pending, const uint16_t *low, const uint16_t *high,
                                                 size_t count, const int16_t *last_kept, uint32_t *ends)
{
    size_t left = 0;
    for (size_t i = 0; i < count; i += 16) {
        const auto live = static_cast<__mmask16>(count - i >= 16 ? 0xFFFFu : (1u << (count - i)) - 1);
        const __m512i s = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(live, pending + i));
        const __m512i lo = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(live, low + i));
        const __m512i hi = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(live, high + i));
        _mm512_mask_i32scatter_epi32(ends, live, s, _mm512_or_si512(lo, _mm512_slli_epi32(hi, 16)), 4);
        // The entry of (s, lo), an int16 taken as the low half of a 32-bit gather.
        const __m512i at = _mm512_add_epi32(_mm512_slli_epi32(s, 8), lo);
        const __m512i pair = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, at, last_kept, 2);
        const __m512i last = _mm512_srai_epi32(_mm512_slli_epi32(pair, 16), 16);
        const __mmask16 stays = _mm512_mask_cmpneq_epi32_mask(live, lo, hi) & _mm512_cmplt_epi32_mask(last, hi);
        // The bytes that stay, packed to the front: at most up to i + 15, among those read.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(pending + left),
                            _mm512_cvtepi32_epi16(_mm512_maskz_compress_epi32(stays, s)));
        left += static_cast<size_t>(__builtin_popcount(stays));
    }
    return left;
}

PICSLICER_AVX512_VL void picslicer_band_ends(const uint32_t *ends, uint8_t *out)
{
    for (size_t s = 0; s < 256; s += 16) {
        const __m512i e = _mm512_loadu_si512(ends + s);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + s), _mm512_cvtepi32_epi8(e));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 256 + s), _mm512_cvtepi32_epi8(_mm512_srli_epi32(e, 16)));
    }
}
