// grey_plane_avx512.h: the AVX-512 bodies of the grey plane's antialiased lines (internal to
// gfx/grey_plane.cpp).
#pragma once

#include <cstdint>

namespace grey_plane_avx512 {

// The x-major positions p..d of a walk whose minor coordinate (16.16) at position p is
// m_first and grows by step a position, in the columns from the plane's byte at column
// (position 0's column) in rows w bytes apart: all of them mixed as line_aa mixes them, 32
// columns at a time where their pairs span at most 16 rows, else 16. The caller's line is
// x-major (|step| <= 65536), its pairs lie in the plane and the minor coordinates fit 32
// bits. Needs AVX-512 F, BW and VL.
void x_major_positions(uint8_t *column, int32_t w, int32_t m_first, int32_t step, int32_t p, int32_t d, uint32_t grey,
                       uint32_t a);

// The y-major positions p..d of a walk whose minor coordinate (16.16) at position p is
// m_first and grows by step a position, position 0 in the row from the plane's byte at row
// and rows w bytes apart: sixteen at a time, each pair read and written as the four bytes
// from its first pixel. The caller's line is y-major, its pairs lie in the plane (so that
// the two bytes after each pair do too), and the minor coordinates and the plane offsets of
// sixteen rows fit 32 bits. Needs AVX-512 F, BW and VL.
void y_major_positions(uint8_t *row, int32_t w, int32_t m_first, int32_t step, int32_t p, int32_t d, uint32_t grey,
                       uint32_t a);

} // namespace grey_plane_avx512
