// ytable.h: row start offsets of the software rasteriser.
#pragma once

#include <cstdint>

// Entry y holds y * render width, the pixel index of the start of row y (y = 0..2047).
// Filled once by ytable_init; render heights above 2048 have no rows here.
constexpr int r3d_ytable_rows = 2048;
extern int32_t r3d_ytable[r3d_ytable_rows];

// Fills r3d_ytable from the render width of this moment.
void ytable_init();
