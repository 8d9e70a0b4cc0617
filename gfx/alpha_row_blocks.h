// alpha_row_blocks.h: many short blends into one frame row, walked block by block.
//
// A caller that draws very many short, overlapping segments into one row (each a constant-alpha
// img_draw_alpha of one picture row, with or without the pixels' own alpha) hands them over in
// drawing order. Every segment's source column is its frame column less one shift. The row is
// then walked in blocks of 16 pixels (AVX-512) or 8 (AVX2): each block is read once, every
// blend that touches it is applied in the given order, lanes outside the blend's columns left
// as they are, and the block is written once. Each pixel thus gets the same blends in the same
// order as drawing the segments one after another, with the built-in blend table's arithmetic
// (the caller checks the table: alpha_table_check).
#pragma once

#include "gfx/builtin_blend.h"

#include <cstdint>
#include <span>

// One blend of a row (made by alpha_row_blend_of): frame columns lo .. hi - 1 take
// source[x - shift] for frame column x at alpha, through the source pixels' own alpha when
// own is set.
struct alpha_row_blend {
    const uint32_t *source; // the picture row, its column 0
    int32_t lo, hi;
    uint8_t alpha, own;
    // The table row of a constant alpha and of opaque pixels at this alpha, (alpha x 255) >> 9,
    // and the multipliers of its two terms (alpha_row_multiplier).
    uint8_t row;
    int16_t of_source, of_frame;
};

// builtin_blend_multiplier(w) in the signed 16-bit lanes the bodies keep it in: m with
// floor(w v / 127) = (v m) >> 16 for every byte v and a weight w of 1 .. 126; 0 for the
// weights 0 and 127, which need no multiply.
inline int16_t alpha_row_multiplier(uint32_t w)
{
    return static_cast<int16_t>(builtin_blend_multiplier(w));
}

// The blend of frame columns lo .. hi - 1 (0 <= lo < hi <= the row's width, already clipped as
// the blits clip) from the picture row source at alpha.
inline alpha_row_blend alpha_row_blend_of(const uint32_t *source, int32_t lo, int32_t hi, uint8_t alpha, uint8_t own)
{
    const uint32_t row = (alpha * 255u) >> 9;
    return {source, lo, hi, alpha, own, static_cast<uint8_t>(row), alpha_row_multiplier(row),
            alpha_row_multiplier(127 - row)};
}

// How many pixels a block of alpha_row_blends holds with the vector lanes allowed now: 16,
// 8, or 0 when the processor has neither (the caller then draws its segments itself).
int32_t alpha_row_block_lanes();

// Applies blends to row (width pixels), in their order, with the built-in blend table's
// arithmetic. lo must not decrease from one blend to the next; row and the sources must not
// overlap. False (nothing drawn) when alpha_row_block_lanes() is 0.
bool alpha_row_blends(uint32_t *row, int32_t width, int32_t shift, std::span<const alpha_row_blend> blends);

// One picture row that a row's repeated blends take (alpha_row_repeats): frame columns lo .. hi - 1
// (0 <= lo, hi <= the row's width, clipped as the blits clip) take source[x - shift] for frame
// column x at alpha, through the source pixels' own alpha when own is set.
struct alpha_row_layer {
    const uint32_t *source; // the picture row, its column 0
    int32_t lo, hi;
    uint8_t alpha, own;
};

// The blends of a row whose segments all take the same source pixels for the same frame pixel
// (one source row per picture, one alpha per picture): pixel x of row, for x in from .. to - 1,
// takes counts[x] times over the blends of each of at most two layers that hold x, layer after
// layer, which is what drawing counts[x] segments that cover x one after another gives. The
// built-in blend table's arithmetic; row and the sources must not overlap. False (nothing
// drawn) when alpha_row_block_lanes() is 0.
bool alpha_row_repeats(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *counts,
                       std::span<const alpha_row_layer> layers);
