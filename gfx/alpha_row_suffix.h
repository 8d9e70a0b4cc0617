// alpha_row_suffix.h: a row of many short, overlapping segments, each blended from two
// pictures out of a source row of its own, worked out per pixel from the last segments over it.
//
// Every blend of the built-in blend table maps a frame byte d to T[s] + floor(w d / 127) with
// w = 127 - h: a map that never lowers as d rises and that shrinks differences by w / 127.
// A pixel under dozens of segments thus ends the same whatever it held before its last few,
// once those pull every start value to one. Each pixel's last segments are run from the two
// extreme start values (0 and 255 in every colour byte): where both end equal, the map of
// those segments is constant, so it is what every earlier blend and the frame lead to; where
// they differ the pixel's window grows until they agree or reaches its first segment, which
// then starts from the frame's own value. The result is that of drawing every segment in
// turn, byte for byte, at a fraction of the blends.
//
// ---- Map of the row blends (alpha_row_suffix.h and alpha_row_blocks.h) -------------------
// Used by picwave's rows (sources/picwave/picwave.h maps which rows come here). The plain
// path is each segment drawn in turn by img_draw_alpha; every body below gives its bytes.
// The vector width is read for the whole family in one place, alpha_row_block_lanes
// (gfx/alpha_row_dispatch.cpp: 16, 8 or 0 pixels a block), which also picks the body of
// alpha_row_blends, alpha_row_repeats and alpha_row_suffixes; the bodies do not check it.
//
// | entry                | strategy, in the order tried                    | taken when                     |
// |----------------------|-------------------------------------------------|--------------------------------|
// | alpha_row_blends     | blocks in order (blends_avx512 / blends_avx2)   | lanes 16 / 8; 0: false         |
// | alpha_row_repeats    | counts of two layers (repeats_avx512 / _avx2)   | lanes 16 / 8; 0: false         |
// | alpha_row_suffixes   | 1. by turns: runs from the frame's values until | every segment from the third   |
// |  (suffixes_avx512,   |    the pixels come round (alternating_row)      | on takes the source row of the |
// |   suffixes_avx2)     |                                                 | one two before (but one)       |
// |                      | 2. stretches of one source row, the runs led in | 16 lanes only: at most one     |
// |                      |    some windows before each pixel's last        | segment in 16 changes source   |
// |                      |    stretch (settling_row, _avx512_stretches)    | row, the last blend not a copy |
// |                      | 3. windows from 0 and 255 over each pixel's     | otherwise; window from         |
// |                      |    last segments, grown where they differ       | alpha_row_suffix_window        |
//
// The 8-pixel body takes 1 for the row's first blocks while their segments take turns,
// then 3. The blend arithmetic is gfx/builtin_blend.h's; the bodies keep no tables per
// thread (the stretches' tables are the row's own). Tests: RowSuffixes (tests/gfx/alpha_row_suffix_test.cpp: rows that take each
// strategy, at avx512, avx2 and sse2, against each segment in turn), RowBlocks (blends and
// repeats at every width).
// ------------------------------------------------------------------------------------------
#pragma once

#include <cstdint>
#include <span>

// One picture's part of each segment (alpha_row_suffixes): frame column x of a segment with
// source row sy takes pixels[sy x width + x - shift] at alpha, through the pixels' own alpha
// when own is set, where lo <= x < hi (0 <= lo, clipped as the blits clip) and 0 <= sy < height.
struct alpha_row_picture {
    const uint32_t *pixels;
    int32_t width, height, lo, hi;
    uint8_t alpha, own;
};

// The segments of a row: segment k takes source row sy[k]; frame column x (from <= x < to) lies
// under segments first[x] .. last[x] (none where first[x] > last[x]), which take x in turn, each with
// picture 0's blend and then picture 1's. window is the number of last segments each pixel
// starts from (it grows where they do not settle the pixel). Where every segment from the
// third on takes the source row of the one two before it, the pixels' values come round
// within a few segments, whatever they start from: the 16-pixel body then runs each pixel
// from the frame's value until they do; where no more than one segment in sixteen takes
// another source row than the one before, it starts each pixel's runs some segments before
// its last stretch of one source row, skips the rest of any earlier stretch in which they
// stand still, and ends them once they stand still in the last. The built-in
// blend table's arithmetic; row and the pictures must not overlap, and each picture's width x height must be
// below 2^31. Blocks of 16 pixels with AVX-512, of 8 with AVX2 alone; false (nothing drawn)
// without either.
bool alpha_row_suffixes(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first,
                        const int32_t *last, std::span<const int32_t> sy, std::span<const alpha_row_picture> pictures,
                        int32_t window);

// The window that settles most pixels at the first try, for segments whose blends leave
// weight1 and weight2 (127 - the table row of each) of the frame's value, weight2 127 where
// the second picture is not always drawn.
int32_t alpha_row_suffix_window(int32_t weight1, int32_t weight2);
