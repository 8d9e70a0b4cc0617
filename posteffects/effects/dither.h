// dither.h: DITHER, a two-colour ordered dither.
//
// Every pixel becomes the high colour when the mean of its B, G and R exceeds the threshold
// that a matrix tiled over the frame holds for its position, else the low colour (alpha 0
// either way). Types: 0 and 1 two 4 x 4 matrices, 2 an 8 x 8 clustered dot, 3 a 16 x 16
// radial one, 4 a 16 x 16 permutation drawn anew every frame; other types leave the frame.
// The level (0..128) pulls every threshold toward 128; at 128 the dither is a plain
// threshold.
#pragma once

struct module_msg;

void pfx_apply_dither(module_msg *msg);
