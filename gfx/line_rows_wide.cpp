// The antialiased row walk's pixel pairs eight at a time. A horizontal walk gives every
// position the same two weights (its row and the row below), so whole runs of eight pixels
// of each row are mixed in 16-bit lanes with one weight.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "gfx/line_rows_wide.h"

#include "gfx/vector_lanes.h"

namespace {

// Eight pixels mixed with the colour at one keep weight, their A bytes kept.
__attribute__((target("avx2"))) inline __m256i mix_eight(__m256i px, __m256i colour_part, __m256i keep)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(colour_part, _mm256_mulhi_epu16(_mm256_unpacklo_epi8(px, zero), keep));
    const __m256i high = _mm256_add_epi16(colour_part, _mm256_mulhi_epu16(_mm256_unpackhi_epi8(px, zero), keep));
    return _mm256_blendv_epi8(px, _mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
}

__attribute__((target("avx2"))) int32_t blend_rows_avx2(uint32_t *px, int32_t count, int64_t pitch,
                                                       __m128i colour_pair, uint32_t keep_row, uint32_t keep_below)
{
    const __m256i colour16 = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i row_keep = _mm256_set1_epi16(static_cast<int16_t>(keep_row));
    const __m256i below_keep = _mm256_set1_epi16(static_cast<int16_t>(keep_below));
    // The colour's share is the same for every pixel of a row.
    const __m256i row_colour = _mm256_mulhi_epu16(colour16, _mm256_xor_si256(row_keep, _mm256_set1_epi16(-1)));
    const __m256i below_colour = _mm256_mulhi_epu16(colour16, _mm256_xor_si256(below_keep, _mm256_set1_epi16(-1)));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto *row = reinterpret_cast<__m256i *>(px + i);
        auto *below = reinterpret_cast<__m256i *>(px + i + pitch);
        _mm256_storeu_si256(row, mix_eight(_mm256_loadu_si256(row), row_colour, row_keep));
        _mm256_storeu_si256(below, mix_eight(_mm256_loadu_si256(below), below_colour, below_keep));
    }
    return i;
}

#define WL_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

// mix_eight on sixteen pixels.
WL_AVX512 inline __m512i mix_sixteen(__m512i px, __m512i colour_part, __m512i keep)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low = _mm512_add_epi16(colour_part, _mm512_mulhi_epu16(_mm512_unpacklo_epi8(px, zero), keep));
    const __m512i high = _mm512_add_epi16(colour_part, _mm512_mulhi_epu16(_mm512_unpackhi_epi8(px, zero), keep));
    return _mm512_mask_mov_epi8(px, 0x7777777777777777ull, _mm512_packus_epi16(low, high));
}

WL_AVX512 int32_t blend_row_avx512(uint32_t *px, int32_t count, __m128i colour_pair, uint32_t keep)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i row_keep = _mm512_set1_epi16(static_cast<int16_t>(keep));
    const __m512i row_colour = _mm512_mulhi_epu16(colour16, _mm512_xor_si512(row_keep, _mm512_set1_epi16(-1)));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        uint32_t *at = px + i;
        _mm512_storeu_si512(at, mix_sixteen(_mm512_loadu_si512(at), row_colour, row_keep));
    }
    if (i + 8 <= count) {
        auto *at = reinterpret_cast<__m256i *>(px + i);
        const __m256i out = mix_eight(_mm256_loadu_si256(at), _mm512_castsi512_si256(row_colour),
                                      _mm512_castsi512_si256(row_keep));
        _mm256_storeu_si256(at, out);
        i += 8;
    }
    return i;
}

__attribute__((target("avx2"))) int32_t blend_row_avx2(uint32_t *px, int32_t count, __m128i colour_pair, uint32_t keep)
{
    const __m256i colour16 = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i row_keep = _mm256_set1_epi16(static_cast<int16_t>(keep));
    const __m256i row_colour = _mm256_mulhi_epu16(colour16, _mm256_xor_si256(row_keep, _mm256_set1_epi16(-1)));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto *at = reinterpret_cast<__m256i *>(px + i);
        _mm256_storeu_si256(at, mix_eight(_mm256_loadu_si256(at), row_colour, row_keep));
    }
    return i;
}

} // namespace

int32_t blend_row_wide(uint32_t *px, int32_t count, __m128i colour16, uint32_t keep)
{
    if (vector_lanes::avx512_lanes())
        return blend_row_avx512(px, count, colour16, keep);
    return vector_lanes::avx2_lanes() ? blend_row_avx2(px, count, colour16, keep) : 0;
}

int32_t blend_row_pairs_wide(uint32_t *px, int32_t count, int64_t pitch, __m128i colour16, uint32_t keep_row,
                             uint32_t keep_below)
{
    return vector_lanes::avx2_lanes() ? blend_rows_avx2(px, count, pitch, colour16, keep_row, keep_below) : 0;
}
