// AVX-512 bodies of pixel loops (gfx/pixelops_avx2.h), for processors that have AVX-512 F,
// BW and VL (pixel_avx::available512()). Every function here carries those targets itself.
#include "gfx/pixelops_avx2.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>

namespace pixel_avx {

#define WIDE512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

WIDE512 int32_t displace_luma_row16(uint32_t *out, const uint32_t *displacement, const uint32_t *src, int32_t y,
                                    int32_t w, int32_t h, uint32_t a)
{
    // Each pixel's bytes B G R A become B G G R, whose pairs summed in 16-bit lanes are
    // B + G and G + R; their low 16-bit products with the amount, shifted by 9, are dx and
    // dy side by side. Positions are held as (sy << 16) | sx, so one unsigned 16-bit
    // minimum holds both to the frame and one multiply-add by (1, w) makes sy * w + sx.
    const __m512i bgg_r = _mm512_set4_epi32(0x0E0D0D0C, 0x0A090908, 0x06050504, 0x02010100);
    const __m512i ones = _mm512_set1_epi8(1), amount = _mm512_set1_epi16(static_cast<int16_t>(a));
    const __m512i last = _mm512_set1_epi32(((h - 1) << 16) | (w - 1)), weights = _mm512_set1_epi32((w << 16) | 1);
    const __m512i sixteen = _mm512_set1_epi32(16);
    const int32_t last_start = w * h - 16;
    __m512i at_xy = _mm512_add_epi32(_mm512_set1_epi32(y << 16),
                                     _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    const __m512i moving_bytes = _mm512_set1_epi32(0x00FFFFFF);
    const uint32_t *src_row = src + int64_t{y} * w;
    int32_t x = 0;
    for (; x + 16 <= w; x += 16, at_xy = _mm512_add_epi32(at_xy, sixteen)) {
        const __m512i shift = _mm512_loadu_si512(displacement + x);
        // Sixteen pixels of displacement with B, G and R at 0 move nothing: their source
        // pixels are those in the same place.
        if (_mm512_test_epi32_mask(shift, moving_bytes) == 0) {
            _mm512_storeu_si512(out + x, _mm512_loadu_si512(src_row + x));
            continue;
        }
        const __m512i bggr = _mm512_shuffle_epi8(shift, bgg_r);
        const __m512i d = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_maddubs_epi16(bggr, ones), amount), 9);
        const __m512i at = _mm512_madd_epi16(_mm512_min_epu16(_mm512_add_epi16(at_xy, d), last), weights);
        // A smooth displacement fetches sixteen neighbours from two runs of sixteen source
        // pixels, one starting at the first pixel's position and one ending at the last's:
        // one load and one permute of each serve all sixteen.
        const int32_t first = std::clamp(_mm_cvtsi128_si32(_mm512_castsi512_si128(at)), 0, last_start);
        const int32_t second = std::clamp(_mm_extract_epi32(_mm512_extracti32x4_epi32(at, 3), 3) - 15, 0, last_start);
        const __m512i in_first = _mm512_sub_epi32(at, _mm512_set1_epi32(first));
        const __m512i in_second = _mm512_sub_epi32(at, _mm512_set1_epi32(second));
        const __mmask16 from_first = _mm512_cmplt_epu32_mask(in_first, sixteen);
        const __mmask16 from_second = _mm512_cmplt_epu32_mask(in_second, sixteen);
        // The rows of output that follow fetch from about these columns a row further down
        // each: the line four source rows below is asked for now, well before it is read.
        _mm_prefetch(reinterpret_cast<const char *>(src + std::min(first + 4 * w, last_start)), _MM_HINT_T0);
        if (static_cast<__mmask16>(from_first | from_second) == 0xFFFF) {
            const __m512i a1 = _mm512_permutexvar_epi32(in_first, _mm512_loadu_si512(src + first));
            const __m512i a2 = _mm512_permutexvar_epi32(in_second, _mm512_loadu_si512(src + second));
            _mm512_storeu_si512(out + x, _mm512_mask_blend_epi32(from_first, a2, a1));
        } else {
            _mm512_storeu_si512(out + x, _mm512_i32gather_epi32(at, src, 4));
        }
    }
    return x;
}

// blend_constant_rect's mixes at one row of 1 .. 126, sixteen pixels a step, given the
// multipliers of the row and of 127 - row (see mix_constant8): B, R and G, A in 16-bit lanes,
// each sum of the two parts at most 254; d's alpha kept. A row's last pixels past a whole step
// are loaded and stored through a mask, so no byte beyond the row is touched.
WIDE512 void blend_constant_rect16(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n,
                                   int32_t rows, int16_t of_s, int16_t of_d)
{
    const __m512i mix_s = _mm512_set1_epi16(of_s), mix_d = _mm512_set1_epi16(of_d);
    const __m512i low_bytes = _mm512_set1_epi16(0xFF);
    constexpr __mmask64 colour = 0x7777777777777777ull;
    auto mix = [&](__m512i dv, __m512i sv) WIDE512 {
        const __m512i br = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(sv, low_bytes), mix_s),
                                            _mm512_mulhi_epu16(_mm512_and_si512(dv, low_bytes), mix_d));
        const __m512i ga = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_srli_epi16(sv, 8), mix_s),
                                            _mm512_mulhi_epu16(_mm512_srli_epi16(dv, 8), mix_d));
        return _mm512_mask_blend_epi8(colour, dv, _mm512_or_si512(br, _mm512_slli_epi16(ga, 8)));
    };
    const int32_t whole = n & ~15;
    const auto tail = static_cast<__mmask16>((1u << (n & 15)) - 1);
    prefetch_first_rows(d, d_pitch, s, s_pitch, n, rows);
    for (int32_t y = 0; y < rows; ++y, d += d_pitch, s += s_pitch) {
        prefetch_row_ahead(d, d_pitch, s, s_pitch, n, y, rows);
        for (int32_t i = 0; i < whole; i += 16)
            _mm512_storeu_si512(d + i, mix(_mm512_loadu_si512(d + i), _mm512_loadu_si512(s + i)));
        if (tail != 0) {
            const __m512i last = mix(_mm512_maskz_loadu_epi32(tail, d + whole), _mm512_maskz_loadu_epi32(tail, s + whole));
            _mm512_mask_storeu_epi32(d + whole, tail, last);
        }
    }
}

#undef WIDE512

} // namespace pixel_avx
