// The 16-line bodies of a copper pass under the built-in blend table: each lane holds one
// line, with its own weights for every bar.
#include "sources/copper/copper_runs.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace copper_detail {

#define COPPER_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// floor(x w / 127) in each 16-bit lane, for x of 0..255 and w of 0..127: the built-in blend
// table's entry in row w. x w is at most 32385, where (x w 33027) >> 22 is exact.
COPPER_AVX512 inline __m512i scaled_by_127ths(__m512i x, __m512i w)
{
    return _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_mullo_epi16(x, w), _mm512_set1_epi16(33027)), 6);
}

// B, G and R of 16 pixels at weights w (one per pixel, 0..127) under the built-in blend
// table, the A bytes 0: B and R are worked out in the 16-bit halves of each pixel's low and
// high bytes, G in the other.
COPPER_AVX512 inline __m512i scaled_rgb(__m512i px, __m512i w)
{
    const __m512i bytes_0_2 = _mm512_set1_epi32(0x00FF00FF);
    const __m512i w2 = _mm512_or_si512(w, _mm512_slli_epi32(w, 16));
    const __m512i b_r = scaled_by_127ths(_mm512_and_si512(px, bytes_0_2), w2);
    const __m512i g = scaled_by_127ths(_mm512_and_si512(_mm512_srli_epi32(px, 8), _mm512_set1_epi32(0xFF)), w2);
    return _mm512_or_si512(b_r, _mm512_slli_epi32(g, 8));
}

COPPER_AVX512 void blend_thin_run_avx512(const pass_pixels &pixels, const bars_across_lines &across,
                                         const line_segments &segs, const position_run &run, int32_t first,
                                         int32_t last)
{
    const int32_t length = run.last - run.first + 1; // at most thin_run_blends
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i pixel_index = _mm512_mullo_epi32(lane, _mm512_set1_epi32(pixels.line_step));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m512i not_drawn = _mm512_set1_epi32(bars_across_lines::not_drawn), top_row = _mm512_set1_epi32(127);
    for (int32_t line = first; line <= last; line += 16) {
        const __mmask16 in =
            last - line >= 15 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << (last - line + 1)) - 1);
        __m512i value[thin_run_blends];
        for (int32_t p = 0; p < length; ++p) {
            const uint32_t *px = pixels.at(line, run.first + p);
            value[p] = pixels.line_step == 1
                           ? _mm512_maskz_loadu_epi32(in, px)
                           : _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), in, pixel_index, px, 4);
        }
        for (int b = 0; b < across.bars; ++b) {
            const __m512i a = _mm512_cvtepu8_epi32(
                _mm_maskz_loadu_epi8(in, across.opacity.data() + int64_t{b} * across.lines + line));
            const __mmask16 drawn = _mm512_mask_cmpneq_epi32_mask(in, a, not_drawn);
            if (!drawn)
                continue;
            const __m512i colour = _mm512_set1_epi32(static_cast<int32_t>(across.colour[b]));
            for (int s = 0; s < run.count; ++s) {
                const int32_t scale = segs.reaching[run.segment[s]].scale;
                const __m512i k = _mm512_srli_epi32(_mm512_mullo_epi32(a, _mm512_set1_epi32(scale)), 5);
                const __m512i added = scaled_rgb(colour, k), keep = _mm512_sub_epi32(top_row, k);
                for (int32_t p = 0; p < length; ++p) {
                    const __m512i v = value[p];
                    const __m512i out = _mm512_or_si512(_mm512_and_si512(v, alpha),
                                                        _mm512_add_epi32(scaled_rgb(v, keep), added));
                    value[p] = _mm512_mask_mov_epi32(v, drawn, out);
                }
            }
        }
        for (int32_t p = 0; p < length; ++p) {
            uint32_t *px = pixels.at(line, run.first + p);
            if (pixels.line_step == 1)
                _mm512_mask_storeu_epi32(px, in, value[p]);
            else
                _mm512_mask_i32scatter_epi32(px, in, pixel_index, value[p], 4);
        }
    }
}

} // namespace copper_detail
