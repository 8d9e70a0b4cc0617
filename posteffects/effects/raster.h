// raster.h: RASTER, which rearranges the pixels inside every small square block of the
// frame by one permutation, the same for every block: types 0..2 on 2 x 2 blocks, 3..5
// fixed ones on 4 x 4 blocks, 6 and 7 random ones on 4 x 4 and 8 x 8 blocks, drawn anew every
// run from the calling thread's generator. Pixels of the right and bottom strips that fill
// no whole block keep their values.
#pragma once

struct module_msg;

void pfx_apply_raster(module_msg *msg);
