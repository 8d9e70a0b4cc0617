// The AVX-512 bodies of the grey plane's antialiased lines. Every function here carries its
// targets itself; gfx/grey_plane.cpp chooses them where the processor allows.
#include "gfx/grey_plane_avx512.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace grey_plane_avx512 {

#define WIDE512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

namespace {

// The most rows apart that the upper pixels of one block's positions may lie.
constexpr int32_t block_span_most = 16;
// Bit i set for the first n of 32 lanes.
inline uint32_t first_lanes(int32_t n)
{
    return n >= 32 ? ~0u : (1u << n) - 1u;
}

// (a x v) >> 8 for 16-bit v and a <= 255, given a256 = a x 256 in every lane: the high half
// of v x a256, as a256 fits 16 bits.
WIDE512 inline __m512i times_a_over_256(__m512i v, __m512i a256)
{
    return _mm512_mulhi_epu16(v, a256);
}

// The antialiased lines' mix of 32 bytes in 16-bit lanes: colour x (0xFFFF - keep) + byte x
// keep, each >> 16.
WIDE512 inline __m512i mix(__m512i v, __m512i keep, __m512i colour)
{
    return _mm512_add_epi16(_mm512_mulhi_epu16(colour, _mm512_xor_si512(keep, _mm512_set1_epi16(-1))),
                            _mm512_mulhi_epu16(v, keep));
}

// The positions of one block, lanes (bit i: position i of the block) in the columns from
// column. Its upper pixels lie rel[i] rows below first_row (0..rows_most), its lower ones a
// row further; k1 and k2 are their keep weights. Each column holds one pair, so every byte is
// mixed at most once: the upper and lower bytes are picked from the rows first, mixed
// together, and put back into their rows. Only the pairs' own bytes are loaded and stored
// (masked), so no byte past the line's last column, or past the plane, is touched.
// rows_most is fixed for a whole line and the loops run rows_most + 2 times in every block
// (rows below the block's own have no lanes): a count that changed from block to block would
// cost a mispredicted loop end in most blocks.
template <int32_t rows_most>
WIDE512 inline void block_in_rows(uint8_t *first_row, int64_t w, uint32_t lanes, __m512i rel, __m512i k1, __m512i k2,
                                  __m512i colour)
{
    __mmask32 here[rows_most + 2]; // the lanes whose upper pixel lies in each row
#pragma GCC unroll 20
    for (int32_t j = 0; j <= rows_most; ++j)
        here[j] = _mm512_mask_cmpeq_epi16_mask(lanes, rel, _mm512_set1_epi16(static_cast<int16_t>(j)));
    here[rows_most + 1] = 0;
    __m256i upper = _mm256_setzero_si256(), lower = _mm256_setzero_si256();
#pragma GCC unroll 20
    for (int32_t j = 0; j <= rows_most + 1; ++j) {
        const __mmask32 above = j > 0 ? here[j - 1] : 0;
        const __m256i row = _mm256_maskz_loadu_epi8(here[j] | above, first_row + j * w);
        upper = _mm256_mask_mov_epi8(upper, here[j], row);
        lower = _mm256_mask_mov_epi8(lower, above, row);
    }
    const __m256i new_upper = _mm512_cvtepi16_epi8(mix(_mm512_cvtepu8_epi16(upper), k1, colour));
    const __m256i new_lower = _mm512_cvtepi16_epi8(mix(_mm512_cvtepu8_epi16(lower), k2, colour));
#pragma GCC unroll 20
    for (int32_t j = 0; j <= rows_most + 1; ++j) {
        const __mmask32 above = j > 0 ? here[j - 1] : 0;
        _mm256_mask_storeu_epi8(first_row + j * w, here[j] | above,
                                _mm256_mask_mov_epi8(new_lower, here[j], new_upper));
    }
}

// The x-major positions p..d in blocks of block columns (32 or 16), whose upper pixels lie at
// most rows_most rows apart.
template <int32_t rows_most>
WIDE512 void x_major_blocks(uint8_t *column, int32_t w, int32_t m_first, int32_t step, int32_t p, int32_t d,
                            int32_t block, uint32_t grey, uint32_t a)
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i steps = _mm512_set1_epi32(step);
    // The minor coordinates of lanes 0..15 and 16..31 relative to the block's first.
    const __m512i offs_low = _mm512_mullo_epi32(lane, steps);
    const __m512i offs_high = _mm512_add_epi32(offs_low, _mm512_slli_epi32(steps, 4));
    // Picks the low (fraction) and high (row) 16-bit halves of 32 dwords held in two vectors.
    const __m512i low_halves = _mm512_set_epi16(62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30, 28,
                                                26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i high_halves = _mm512_add_epi16(low_halves, _mm512_set1_epi16(1));
    const __m512i a256 = _mm512_set1_epi16(static_cast<int16_t>(a << 8));
    const __m512i colour = _mm512_set1_epi16(static_cast<int16_t>(grey));
    const __m512i ones = _mm512_set1_epi16(-1);
    const int32_t start = p;
    for (; p <= d; p += block) {
        const int32_t n = std::min(block, d - p + 1);
        const auto m_block = static_cast<int32_t>(m_first + int64_t{p - start} * step);
        const __m512i mb = _mm512_set1_epi32(m_block);
        const __m512i m_low = _mm512_add_epi32(mb, offs_low), m_high = _mm512_add_epi32(mb, offs_high);
        const __m512i f = _mm512_permutex2var_epi16(m_low, low_halves, m_high);
        const __m512i g = _mm512_xor_si512(f, ones);
        const __m512i k1 = _mm512_add_epi16(f, times_a_over_256(g, a256));
        const __m512i k2 = _mm512_add_epi16(g, times_a_over_256(f, a256));
        const int32_t row_a = m_block >> 16;
        const auto row_b = static_cast<int32_t>((int64_t{m_block} + int64_t{n - 1} * step) >> 16);
        const int32_t top = std::min(row_a, row_b);
        const __m512i rel = _mm512_sub_epi16(_mm512_permutex2var_epi16(m_low, high_halves, m_high),
                                             _mm512_set1_epi16(static_cast<int16_t>(top)));
        block_in_rows<rows_most>(column + p + int64_t{top} * w, w, first_lanes(n), rel, k1, k2, colour);
    }
}

} // namespace

WIDE512 void x_major_positions(uint8_t *column, int32_t w, int32_t m_first, int32_t step, int32_t p, int32_t d,
                               uint32_t grey, uint32_t a)
{
    // 32 columns where the pairs of 32 positions span few enough rows, else 16 (an x-major
    // line moves at most one row a column, so 16 positions span at most 16 rows).
    const int32_t block = std::llabs(31 * int64_t{step}) / 65536 + 1 <= block_span_most ? 32 : 16;
    // The most rows apart that the upper pixels of a block's first and last positions lie.
    const auto rows_most = static_cast<int32_t>((int64_t{block - 1} * std::abs(step) + 65535) >> 16);
    using blocks_fn = void (*)(uint8_t *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t);
    static constexpr auto by_rows = []<int32_t... k>(std::integer_sequence<int32_t, k...>) {
        return std::array<blocks_fn, sizeof...(k)>{&x_major_blocks<k>...};
    }(std::make_integer_sequence<int32_t, block_span_most + 1>{});
    by_rows[static_cast<size_t>(std::min(rows_most, block_span_most))](column, w, m_first, step, p, d, block, grey, a);
}

WIDE512 void y_major_positions(uint8_t *row, int32_t w, int32_t m_first, int32_t step, int32_t p, int32_t d,
                               uint32_t grey, uint32_t a)
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i offs = _mm512_mullo_epi32(lane, _mm512_set1_epi32(step));
    const __m512i rows = _mm512_mullo_epi32(lane, _mm512_set1_epi32(w));
    const __m512i a256 = _mm512_set1_epi16(static_cast<int16_t>(a << 8));
    const __m512i colour = _mm512_set1_epi16(static_cast<int16_t>(grey));
    const __m512i fraction = _mm512_set1_epi32(0xFFFF), high_word = _mm512_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    // Bytes 0 and 1 of each dword into its two 16-bit lanes, and back.
    const __m512i spread = _mm512_set4_epi32(static_cast<int32_t>(0x800D800C), static_cast<int32_t>(0x80098008),
                                             static_cast<int32_t>(0x80058004), static_cast<int32_t>(0x80018000));
    const __m512i gather = _mm512_set4_epi32(static_cast<int32_t>(0x80800E0C), static_cast<int32_t>(0x80800A08),
                                             static_cast<int32_t>(0x80800604), static_cast<int32_t>(0x80800200));
    const int32_t start = p;
    for (; p <= d; p += 16) {
        const __mmask16 lanes = static_cast<__mmask16>(first_lanes(std::min(16, d - p + 1)));
        const auto m_block = static_cast<int32_t>(m_first + int64_t{p - start} * step);
        const __m512i m = _mm512_add_epi32(_mm512_set1_epi32(m_block), offs);
        const __m512i at = _mm512_add_epi32(rows, _mm512_srai_epi32(m, 16));
        // Each pair's keep weights in its two 16-bit lanes: the first pixel's f + (a g >> 8),
        // the second's g + (a f >> 8), from the words f, g and the same turned round.
        const __m512i f = _mm512_and_si512(m, fraction);
        const __m512i fg = _mm512_xor_si512(_mm512_or_si512(f, _mm512_slli_epi32(f, 16)), high_word);
        const __m512i keep = _mm512_add_epi16(fg, times_a_over_256(_mm512_ror_epi32(fg, 16), a256));
        // The pairs of sixteen rows at once. A pair is read and written as the four bytes
        // from its first pixel; the two after it are written back as they were read, and no
        // other pair of the block changes them before (pairs lie in rows one after another,
        // written in that order).
        uint8_t *block = row + int64_t{p} * w;
        const __m512i old = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at, block, 1);
        const __m512i mixed = mix(_mm512_shuffle_epi8(old, spread), keep, colour);
        const __m512i out = _mm512_mask_blend_epi16(0x55555555u, old, _mm512_shuffle_epi8(mixed, gather));
        _mm512_mask_i32scatter_epi32(block, lanes, at, out, 1);
    }
}

} // namespace grey_plane_avx512
