// alpha_row_bodies.h (internal to gfx/): the vector bodies of alpha_row_blends,
// alpha_row_repeats and alpha_row_suffixes, which alpha_row_dispatch.cpp chooses among by the
// lanes allowed (the bodies do not check them), and what they share.
#pragma once

#include "gfx/alpha_row_blocks.h"
#include "gfx/alpha_row_suffix.h"

#include <cstdint>
#include <span>

namespace alpha_row_detail {

// The address of the source pixel of frame column x: source[x - shift], which for the lanes
// of a block that lie outside the picture row is outside it (those lanes are never read).
inline const uint32_t *source_at(const uint32_t *source, int32_t x, int32_t shift)
{
    const int64_t offset = (int64_t{x} - shift) * 4;
    return reinterpret_cast<const uint32_t *>(reinterpret_cast<uintptr_t>(source) + static_cast<uintptr_t>(offset));
}

// The AVX2 body (blocks of 8 pixels) and the AVX-512 one (16).
void blends_avx2(uint32_t *row, int32_t width, int32_t shift, std::span<const alpha_row_blend> blends);
void blends_avx512(uint32_t *row, int32_t width, int32_t shift, std::span<const alpha_row_blend> blends);
void repeats_avx2(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *counts,
              std::span<const alpha_row_layer> layers);
void repeats_avx512(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *counts,
               std::span<const alpha_row_layer> layers);

// alpha_row_suffixes in blocks of 8 and of 16 pixels (window at least 1).
void suffixes_avx2(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first, const int32_t *last,
                   const int32_t *sy, std::span<const alpha_row_picture> pictures, int32_t window);
void suffixes_avx512(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first, const int32_t *last,
                     std::span<const int32_t> sy, std::span<const alpha_row_picture> pictures, int32_t window);

// Counts are worked through in 16-bit lanes, in rounds of at most this many repeats.
constexpr int32_t repeats_a_round = 32767;

} // namespace alpha_row_detail
