// A strip's walks on a plane of one byte per pixel, sixteen positions at a time.
//
// Along x, the positions lie on consecutive columns, each with its pair on its row and the row
// below, so the pixels that sixteen positions blend on one row lie side by side: each row they
// reach is loaded, blended and stored once, in 16-bit lanes, instead of two bytes a position.
// With |step| below 65536 a walk moves at most one row a position, so sixteen positions reach
// at most eighteen rows, and a flat walk two or three.
//
// Along y, every position has a row of its own: the sixteen pairs are gathered as the first
// two bytes of 32-bit words, blended in the lanes and scattered back with the other two bytes
// as they were; a walk's last eight pairs or fewer in eight lanes.
//
// Exact: no two positions of a walk share a pixel (along x each blends its own column, along y
// its own row), so the order among them does not matter; and a word along y never reaches
// another position's pair: only a pair on a row's last two columns runs past the row's end, into
// the first two bytes of the next row, whose pair lies within a column of it, from column w - 3
// (w > 4) on. Each lane forms its position's fraction, row and weights in the operations of
// walk_pairs, and each byte as c + (old * k >> 16) kept to 8 bits, as the position's own
// blend does.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "gfx/line_channel_rows.h"

#include <algorithm>

namespace line_channel_rows {

__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) void walk_along_x_avx512(uint8_t *from, int64_t w, int32_t d,
                                                                              int32_t step, __m128i a8_lanes,
                                                                              __m128i colour_lanes)
{
    const __m256i a8 = _mm256_broadcastsi128_si256(a8_lanes), colour = _mm256_broadcastsi128_si256(colour_lanes);
    const __m256i ones = _mm256_set1_epi16(-1);
    // Lane i holds position p + i: its minor coordinate (p + i) * step, whose low 16 bits are
    // the fraction and whose high bits (arithmetic shift) the row below position 0's.
    __m512i minor = _mm512_mullo_epi32(_mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16),
                                       _mm512_set1_epi32(step));
    const __m512i minor_step = _mm512_set1_epi32(16 * step);
    for (int32_t p = 1; p <= d; p += 16) {
        const int32_t n = std::min(16, d - p + 1);
        const auto in = static_cast<__mmask16>((1u << n) - 1);
        const __m256i f = _mm512_cvtepi32_epi16(minor);
        const __m256i row = _mm512_cvtepi32_epi16(_mm512_srai_epi32(minor, 16));
        const __m256i below = _mm256_sub_epi16(row, ones);
        const __m256i g = _mm256_xor_si256(f, ones);
        const __m256i k1 = _mm256_add_epi16(f, _mm256_mulhi_epu16(a8, g));
        const __m256i k2 = _mm256_add_epi16(g, _mm256_mulhi_epu16(a8, f));
        const __m256i c1 = _mm256_mulhi_epu16(colour, _mm256_xor_si256(k1, ones));
        const __m256i c2 = _mm256_mulhi_epu16(colour, _mm256_xor_si256(k2, ones));
        // The rows of the first and last position: the walk moves one way, so these bound
        // the rows of all sixteen; every row from the upper one to the one below the lower
        // one holds a pixel of some position.
        const int32_t first_row = (p * step) >> 16, last_row = ((p + n - 1) * step) >> 16;
        const int32_t top = std::min(first_row, last_row), bottom = std::max(first_row, last_row) + 1;
        uint8_t *column = from + p;
        for (int32_t r = top; r <= bottom; ++r) {
            const __m256i rv = _mm256_set1_epi16(static_cast<int16_t>(r));
            const __mmask16 first = _mm256_mask_cmpeq_epi16_mask(in, row, rv);
            const __mmask16 on = first | _mm256_mask_cmpeq_epi16_mask(in, below, rv);
            uint8_t *at = column + r * w;
            const __m256i px = _mm256_cvtepu8_epi16(_mm_maskz_loadu_epi8(on, at));
            const __m256i k = _mm256_mask_blend_epi16(first, k2, k1), c = _mm256_mask_blend_epi16(first, c2, c1);
            _mm_mask_storeu_epi8(at, on, _mm256_cvtepi16_epi8(_mm256_add_epi16(c, _mm256_mulhi_epu16(px, k))));
        }
        minor = _mm512_add_epi32(minor, minor_step);
    }
}

namespace {

// Blends the pairs of up to sixteen positions of a walk along y, those in the mask in: lane i
// holds a position's minor coordinate (16.16, its fraction in the low 16 bits and its column
// from position 0's in the high bits) and its row's first byte from position 0's. The weights
// in 32-bit lanes, as walk_planned forms them: 16-bit products in the low halves, whose high
// halves stay 0.
[[gnu::always_inline]] __attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) inline void
pairs_along_y(uint8_t *from, __mmask16 in, __m512i minor, __m512i row, __m512i a8, __m512i colour)
{
    const __m512i low = _mm512_set1_epi32(0xFFFF), byte = _mm512_set1_epi32(0xFF);
    const __m512i f = _mm512_and_si512(minor, low);
    const __m512i g = _mm512_xor_si512(f, low);
    const __m512i k1 = _mm512_add_epi32(f, _mm512_mulhi_epu16(a8, g));
    const __m512i k2 = _mm512_add_epi32(g, _mm512_mulhi_epu16(a8, f));
    const __m512i c1 = _mm512_mulhi_epu16(colour, _mm512_xor_si512(k1, low));
    const __m512i c2 = _mm512_mulhi_epu16(colour, _mm512_xor_si512(k2, low));
    // Each pair with the two bytes after it, as one 32-bit word: the two after it go back as
    // they were.
    const __m512i at = _mm512_add_epi32(row, _mm512_srai_epi32(minor, 16));
    const __m512i old = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), in, at, from, 1);
    const __m512i first = _mm512_add_epi32(c1, _mm512_mulhi_epu16(_mm512_and_si512(old, byte), k1));
    const __m512i second =
        _mm512_add_epi32(c2, _mm512_mulhi_epu16(_mm512_and_si512(_mm512_srli_epi32(old, 8), byte), k2));
    const __m512i pair = _mm512_or_si512(_mm512_and_si512(first, byte), _mm512_slli_epi32(_mm512_and_si512(second, byte), 8));
    const __m512i after = _mm512_andnot_si512(low, old);
    _mm512_mask_i32scatter_epi32(from, in, at, _mm512_or_si512(after, pair), 1);
}

// The same for up to eight positions, in lanes 0..7 of the same vectors: the same operations
// lane by lane, on eight lanes.
[[gnu::always_inline]] __attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) inline void
pairs_along_y(uint8_t *from, __mmask8 in, __m256i minor, __m256i row, __m256i a8, __m256i colour)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF), byte = _mm256_set1_epi32(0xFF);
    const __m256i f = _mm256_and_si256(minor, low);
    const __m256i g = _mm256_xor_si256(f, low);
    const __m256i k1 = _mm256_add_epi32(f, _mm256_mulhi_epu16(a8, g));
    const __m256i k2 = _mm256_add_epi32(g, _mm256_mulhi_epu16(a8, f));
    const __m256i c1 = _mm256_mulhi_epu16(colour, _mm256_xor_si256(k1, low));
    const __m256i c2 = _mm256_mulhi_epu16(colour, _mm256_xor_si256(k2, low));
    const __m256i at = _mm256_add_epi32(row, _mm256_srai_epi32(minor, 16));
    const __m256i old = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), in, at, from, 1);
    const __m256i first = _mm256_add_epi32(c1, _mm256_mulhi_epu16(_mm256_and_si256(old, byte), k1));
    const __m256i second =
        _mm256_add_epi32(c2, _mm256_mulhi_epu16(_mm256_and_si256(_mm256_srli_epi32(old, 8), byte), k2));
    const __m256i pair = _mm256_or_si256(_mm256_and_si256(first, byte), _mm256_slli_epi32(_mm256_and_si256(second, byte), 8));
    const __m256i after = _mm256_andnot_si256(low, old);
    _mm256_mask_i32scatter_epi32(from, in, at, _mm256_or_si256(after, pair), 1);
}

} // namespace

__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) void walk_along_y_avx512(uint8_t *from, int64_t w, int32_t d,
                                                                              int32_t step, __m128i a8_lanes,
                                                                              __m128i colour_lanes)
{
    const __m512i a8 = _mm512_cvtepu16_epi32(_mm256_broadcastsi128_si256(a8_lanes));
    const __m512i colour = _mm512_cvtepu16_epi32(_mm256_broadcastsi128_si256(colour_lanes));
    const __m512i lane = _mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Lane i holds position p + i: its minor coordinate (p + i) * step, and its row's first
    // byte, (p + i) * w from position 0's.
    __m512i minor = _mm512_mullo_epi32(lane, _mm512_set1_epi32(step));
    __m512i row = _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(w)));
    const __m512i minor_step = _mm512_set1_epi32(16 * step), row_step = _mm512_set1_epi32(static_cast<int32_t>(16 * w));
    int32_t p = 1;
    for (; d - p + 1 > 8; p += 16) {
        pairs_along_y(from, static_cast<__mmask16>((1u << std::min(16, d - p + 1)) - 1), minor, row, a8, colour);
        minor = _mm512_add_epi32(minor, minor_step);
        row = _mm512_add_epi32(row, row_step);
    }
    // The last eight positions or fewer (most walks have no more than sixteen): a gather and a
    // scatter of sixteen lanes cost about twice those of eight, whatever their mask, so these
    // take eight lanes, positions p..p + 7 in lanes 0..7 as above.
    if (p <= d)
        pairs_along_y(from, static_cast<__mmask8>((1u << (d - p + 1)) - 1), _mm512_castsi512_si256(minor),
                      _mm512_castsi512_si256(row), _mm512_castsi512_si256(a8), _mm512_castsi512_si256(colour));
}

} // namespace line_channel_rows
