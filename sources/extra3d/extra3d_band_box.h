// extra3d_band_box.h: the small-box leaves of one small face painted in a box held in vector
// registers (internal to sources/extra3d).
#pragma once

#include "sources/extra3d/extra3d_leaf_mixes.h"

#include <cstdint>

namespace extra3d_leaves {

// The most columns and rows of a face's box that paint_box_avx512 holds.
constexpr int32_t register_box = 16;

// Paints leaves first..end - 1, each with the small-box coverage of its entry at its top and
// left set to its level, in order, into the box of rows rows whose top-left pixel is at (rows
// w bytes apart), as painting them one after another would. Each of these leaves must have an
// entry (none too large for the small box), and every covered pixel must lie within the box's
// first register_box columns and rows. Needs AVX-512 (F, BW, VL) and BMI2.
void paint_box_avx512(uint8_t *at, int32_t w, int32_t rows, const leaf_boxes &boxes, const uint16_t *coverage_table,
                      const uint8_t *level, int32_t first, int32_t end);

} // namespace extra3d_leaves
