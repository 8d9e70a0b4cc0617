// dither.h: DITHER, a two-colour ordered dither.
//
// Every pixel becomes the high colour when the mean of its B, G and R exceeds the threshold
// that a matrix tiled over the frame holds for its position, else the low colour (alpha 0
// either way). Types: 0 and 1 two 4 x 4 matrices, 2 an 8 x 8 clustered dot, 3 a 16 x 16
// radial one, 4 a 16 x 16 permutation drawn anew every frame; other types leave the frame.
// The level (0..128) pulls every threshold toward 128; at 128 the dither is a plain
// threshold.
#pragma once

#include <cstdint>

struct module_msg;

void pfx_apply_dither(module_msg *msg);

// The constant matrices as stored: types 0 and 1 (read column by column), 2 and 3 (row by
// row).
extern const uint8_t dither_matrix_4x4[2][16];
extern const uint8_t dither_matrix_8x8[64];
extern const uint8_t dither_matrix_16x16[256];
