// alpha_row_suffix8.h (internal to gfx/): the eight-pixel body of alpha_row_suffixes, which it
// runs where AVX2 is the widest vector lanes allowed.
#pragma once

#include "gfx/alpha_row_suffix.h"

#include <cstdint>
#include <span>

namespace alpha_row_detail {

// alpha_row_suffixes in blocks of 8 pixels (window at least 1); false (nothing drawn) where
// the AVX2 lanes are not allowed.
bool suffixes8(uint32_t *row, int32_t from, int32_t to, int32_t shift, const int32_t *first, const int32_t *last,
               const int32_t *sy, std::span<const alpha_row_picture> pictures, int32_t window);

} // namespace alpha_row_detail
