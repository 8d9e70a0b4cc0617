// The antialiased row walk's pixel pairs eight at a time. A horizontal walk gives every
// position the same two weights (its row and the row below), so whole runs of eight pixels
// of each row are mixed in 16-bit lanes with one weight.
#include "gfx/line_rows_wide.h"

#include "gfx/vector_lanes.h"

#include <immintrin.h>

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

} // namespace

int32_t blend_row_pairs_wide(uint32_t *px, int32_t count, int64_t pitch, __m128i colour16, uint32_t keep_row,
                             uint32_t keep_below)
{
    return vector_lanes::avx2_lanes() ? blend_rows_avx2(px, count, pitch, colour16, keep_row, keep_below) : 0;
}
