// luma_grid.h: a wire mesh over the frame whose points move with the brightness under them.
#pragma once

#include <cstdint>

// Samples 65 x 49 corner points and 64 x 48 cell points of frame (render size); each point
// rests on its grid corner plus its origin and moves by scale * v / 256, v = (B + G + R) / 20
// - 19 of the pixel under it (the cell points sample the cell's middle). With clear non-zero
// the frame is then cleared. Every cell point is joined to the corners of its cell by
// antialiased lines in colour rgb at alpha (the outer cells to their inner corners only).
// The points live in the call, so calls on different frames may run at the same time.
void luma_height_grid(uint32_t *frame, uint8_t clear, int32_t corner_x, int32_t corner_y,
                      int32_t corner_scale_x, int32_t corner_scale_y, int32_t cell_x, int32_t cell_y,
                      int32_t cell_scale_x, int32_t cell_scale_y, const uint8_t *rgb, uint8_t alpha);
