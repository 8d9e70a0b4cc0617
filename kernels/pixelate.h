// pixelate.h: adaptive mosaic that flattens nearly flat regions, per colour byte.
#pragma once

#include <cstdint>

// In place on the render-size frame starting at pixels. For each of the 4 x 4 tiles
// ((W >> 2) x (H >> 2)) and each of B, G and R on its own: a block whose byte range
// (max - min) exceeds level is split into four quadrants (w >> 1 x h >> 1; an odd last
// column or row belongs to none and keeps its values), else filled with its truncated mean.
// Blocks 2 pixels wide are filled when their range is at most 64 and kept otherwise; blocks
// 1 pixel wide are always filled; blocks of no rows or columns are skipped. Alpha is never
// touched, nor are the columns and rows past the tile grid. level is the low byte given.
void pixelate_interpolate(uint32_t *pixels, int level);

// One block step: byte_ref addresses byte c of the block's top-left pixel (steps of 4 bytes
// per pixel, 4 W per row), w x h the block, level as above.
void pixelate_quad_block(uint8_t *byte_ref, int32_t w, int32_t h, int level);
