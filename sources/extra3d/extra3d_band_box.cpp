// A small face's leaves painted in a box of 16 x 16 bytes held in four 64-byte registers, four
// rows of 16 bytes each: a leaf's coverage becomes a mask of the bytes it sets, and a masked
// move sets them to its level, so a later leaf covers an earlier one as painting them in turn
// does, without a loop over the rows of a leaf and without a store that a later leaf's load
// waits for. The box then goes to the plane a row at a time through a mask of the bytes any
// leaf set.
#include "sources/extra3d/extra3d_band_box.h"

#include <immintrin.h>

namespace extra3d_leaves {

static_assert(tri_small_box == 4, "a coverage row is four bits, spread to one row of 16 bytes each");

namespace {

// Row q of the four box rows in b (first the box's row first) to the plane, where set's bits
// 16 q.. 16 q + 15 say which bytes a leaf set.
template <int q>
__attribute__((target("avx512f,avx512bw,avx512vl"))) inline void store_row(uint8_t *at, int32_t w, int32_t first,
                                                                          int32_t rows, __m512i b, uint64_t set)
{
    const int32_t r = first + q;
    if (r < rows)
        _mm_mask_storeu_epi8(at + int64_t{r} * w, static_cast<__mmask16>(set >> (16 * q)),
                             _mm512_maskz_extracti32x4_epi32(0xF, b, q));
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) inline void store_rows(uint8_t *at, int32_t w, int32_t first,
                                                                           int32_t rows, __m512i b, uint64_t set)
{
    store_row<0>(at, w, first, rows, b, set);
    store_row<1>(at, w, first, rows, b, set);
    store_row<2>(at, w, first, rows, b, set);
    store_row<3>(at, w, first, rows, b, set);
}

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vl,bmi2"))) void paint_box_avx512(uint8_t *at, int32_t w,
                                                                                 int32_t rows,
                                                                                 const leaf_boxes &boxes,
                                                                                 const uint16_t *coverage_table,
                                                                                 const uint8_t *level, int32_t first,
                                                                                 int32_t end)
{
    __m512i box[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
    uint64_t set[4] = {};
    for (int32_t i = first; i < end; ++i) {
        // Bit 16 r + k of the box for the pixel k columns right of and r rows below its top-left:
        // the coverage's four rows spread to 16 bits each, moved to the leaf's place.
        const uint64_t spread = _pdep_u64(coverage_table[boxes.entry[i]], 0x000F000F000F000Full);
        const auto place = static_cast<uint32_t>(register_box * boxes.top[i] + boxes.left[i]);
        const uint32_t word = place >> 6, shift = place & 63;
        const uint64_t low = spread << shift, high = (spread >> 1) >> (63 - shift);
        const __m512i lit = _mm512_set1_epi8(static_cast<char>(level[i]));
        for (uint32_t k = 0; k < 4; ++k) {
            // The compiler branches on the register the leaf starts in; consecutive leaves of the
            // subdivision lie side by side, so it mostly guesses right (masks picked without a
            // branch were slower).
            const uint64_t mask = word == k ? low : word + 1 == k ? high : 0;
            box[k] = _mm512_mask_mov_epi8(box[k], mask, lit);
            set[k] |= mask;
        }
    }
    store_rows(at, w, 0, rows, box[0], set[0]);
    store_rows(at, w, 4, rows, box[1], set[1]);
    store_rows(at, w, 8, rows, box[2], set[2]);
    store_rows(at, w, 12, rows, box[3], set[3]);
}

} // namespace extra3d_leaves
