// picslicer_rows.h: the horizontal strips and their fading edge rows, drawn row by row with
// each pixel held in a register through all of its blends.
//
// Narrow horizontal strips with wide edges give every frame row some 2 x v9 blends a frame,
// each across the frame from a photo row at the strip's own column. Drawn one after another,
// every blend loads and stores the whole row; here a row's blends are gathered in their
// order and made 64 pixels at a time on the pixels in registers.
#pragma once

#include <cstdint>
#include <span>

struct picture;

// One row drawing: frame row y takes the photo's row sy from its column sx on, blended
// through the photo's own alpha at the alpha byte alpha, as
// img_draw_alpha_checked(table, frame, 0, y, width, 1, &photo, sx, sy, 1, alpha) draws it
// under the built-in blend table (cut at the photo's right and bottom edges).
struct picslicer_row_blend {
    int32_t y, sy, sx;
    uint8_t alpha;
};

// The row drawings in their order over the frame (width x height; every y in 0 .. height - 1,
// sx and sy not negative). In AVX-512 (F, BW) lanes: the render calls it only where its choice
// of width (picslicer_width.h) allows them.
void picslicer_draw_row_blends_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                      std::span<const picslicer_row_blend> blends);
