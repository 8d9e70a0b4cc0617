// A row of pixels under a long run of equal faint opaque blends, looked up in a repeat table
// sixteen pixels at a time.
#include "sources/picliner/picliner_repeat_row.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "sources/picliner/picliner_suffix_lanes.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <algorithm>

namespace {

// The photo term t = floor(h s / 127) of each colour byte s is the high half of s times
// ceil(h 65536 / 127) (picliner_composite.h), the term the blend itself adds: the table is
// indexed t * 256 + d. At a row of at most 8, t is at most floor(255 x 8 / 127) = 16, so an
// index fits a 16-bit lane and B and R are indexed in the two halves of one 32-bit lane.
//
// Sixteen pixels that one blend leaves as they are, A byte included (a row that earlier
// frames brought to the blend's fixed points, where the alpha stays low), are left so: every
// further blend would leave them too, and the one blend costs less than the lookups.
PICLINER_AVX512 void lookup_row(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, uint32_t rise,
                              const uint8_t *after)
{
    const picliner_avx512_lanes lanes(alpha);
    const __m512i ms = lanes.mix_s, low_bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i byte = _mm512_set1_epi32(0xFF), low = _mm512_set1_epi32(0xFFFF);
    const __m512i a_rise = _mm512_set1_epi32(static_cast<int32_t>(rise << 24));
    for (int32_t i = 0; i < n; i += 16) {
        const auto on = static_cast<__mmask16>(n - i >= 16 ? 0xFFFF : (1u << (n - i)) - 1);
        const __m512i sv = _mm512_maskz_loadu_epi32(on, s + i), dv = _mm512_maskz_loadu_epi32(on, d + i);
        if (_mm512_mask_cmpneq_epu32_mask(on, lanes.blend(dv, lanes.of_photo(sv)), dv) == 0)
            continue;
        const __m512i t_br = _mm512_mulhi_epu16(_mm512_and_si512(sv, low_bytes), ms);
        const __m512i t_g = _mm512_mulhi_epu16(_mm512_and_si512(_mm512_srli_epi32(sv, 8), byte), ms);
        const __m512i at_br = _mm512_or_si512(_mm512_slli_epi16(t_br, 8), _mm512_and_si512(dv, low_bytes));
        const __m512i at_g = _mm512_or_si512(_mm512_slli_epi32(t_g, 8), _mm512_and_si512(_mm512_srli_epi32(dv, 8), byte));
        const __m512i b = _mm512_mask_i32gather_epi32(dv, on, _mm512_and_si512(at_br, low), after, 1);
        const __m512i r = _mm512_mask_i32gather_epi32(dv, on, _mm512_srli_epi32(at_br, 16), after, 1);
        const __m512i g = _mm512_mask_i32gather_epi32(dv, on, at_g, after, 1);
        const __m512i colour = _mm512_or_si512(
            _mm512_or_si512(_mm512_and_si512(b, byte), _mm512_slli_epi32(_mm512_and_si512(g, byte), 8)),
            _mm512_slli_epi32(_mm512_and_si512(r, byte), 16));
        // A: the frame's, raised by the run's whole rise with saturation, as the blends raise it.
        const __m512i a = _mm512_adds_epu8(_mm512_andnot_si512(_mm512_set1_epi32(0x00FFFFFF), dv), a_rise);
        _mm512_mask_storeu_epi32(d + i, on, _mm512_or_si512(colour, a));
    }
}

} // namespace

void picliner_repeat_row_avx512(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, int32_t count, const uint8_t *after)
{
    // The A byte after count saturating rises: min(255, min(255, a + r) + r ...) is
    // min(255, a + count r), and the same with the count's sum held at 255 first.
    const auto rise =
        static_cast<uint32_t>(std::min<int64_t>(255, int64_t{picliner_suffix::opaque_blends[alpha].rise} * count));
    lookup_row(d, s, n, alpha, rise, after);
}
