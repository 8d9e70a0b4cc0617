// The row blends' one choice of vector lanes: every entry of alpha_row_blocks.h and
// alpha_row_suffix.h reads the lanes here and hands the row to the body of that width.
#include "gfx/alpha_row_blocks.h"
#include "gfx/alpha_row_suffix.h"

#include "gfx/alpha_row_bodies.h"
#include "gfx/vector_lanes.h"

#include <algorithm>

// Turns the allowed vector width into a block size of 16, 8 or 0 pixels, asked afresh on every
// call, and passes the row to the matching body. At 0 the three drawing entries return false with
// the row untouched, so a caller has to test the result and draw the segments another way.
int32_t alpha_row_block_lanes()
{
    // The wider set is asked first, so 16 wins where both are allowed.
    return vector_lanes::avx512_lanes() ? 16 : vector_lanes::avx2_lanes() ? 8 : 0;
}

bool alpha_row_blends(uint32_t *row, int32_t width, int32_t shift, std::span<const alpha_row_blend> blends)
{
    switch (alpha_row_block_lanes()) {
    case 16:
        alpha_row_detail::blends_avx512(row, width, shift, blends);
        return true;
    case 8:
        alpha_row_detail::blends_avx2(row, width, shift, blends);
        return true;
    default:
        return false;
    }
}

bool alpha_row_repeats(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *counts,
                       std::span<const alpha_row_layer> layers)
{
    switch (alpha_row_block_lanes()) {
    case 16:
        alpha_row_detail::repeats_avx512(row, from, to, shift, counts, layers);
        return true;
    case 8:
        alpha_row_detail::repeats_avx2(row, from, to, shift, counts, layers);
        return true;
    default:
        return false;
    }
}

bool alpha_row_suffixes(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                        const int32_t *last, std::span<const int32_t> sy, std::span<const alpha_row_picture> pictures,
                        int32_t window)
{
    switch (alpha_row_block_lanes()) {
    case 16:
        // A window below 1 is raised to 1 because windows grow by doubling, and 0 doubled stays 0.
        alpha_row_detail::suffixes_avx512(row, from, to, shift, first, last, sy, pictures, std::max(window, 1));
        return true;
    case 8:
        // This body gets a bare pointer without the number of segments, so first and last must
        // keep within sy.
        alpha_row_detail::suffixes_avx2(row, from, to, shift, first, last, sy.data(), pictures, std::max(window, 1));
        return true;
    default:
        return false;
    }
}
