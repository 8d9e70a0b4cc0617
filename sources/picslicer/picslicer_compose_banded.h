// picslicer_compose_banded.h: the banded drawing of the composed strips
// (picslicer_compose_bands.h), tried before the tables of whole sequences; its bands and
// fixes kept from render to render while the strips keep their layout.
#pragma once

#include "sources/picslicer/picslicer_settle.h"
#include "sources/picslicer/picslicer_width.h"

#include <cstdint>
#include <span>
#include <vector>

struct picture;

// The blend rows the strips take: the edges' (edge j at index j) for the columns and the rows,
// the strips' own, and all of those anywhere over the pixels.
struct picslicer_blend_rows {
    std::vector<uint8_t> column_edges, row_edges;
    uint8_t strip = 0;
    std::vector<uint8_t> all;
};

// Where every blend over a pixel reads one photo pixel (source), and the last blends over each
// row (or, with vertical strips alone, each column) end each byte within a band that no blend
// moves or take the exact ends of picslicer_compose_fixes.h, draws the strips so and returns
// true; otherwise leaves the frame and returns false.
bool picslicer_draw_banded_strips(picslicer_width lanes, uint32_t *frame, int32_t width, int32_t height,
                                  const picture &photo, const picslicer_source &source,
                                  std::span<const picslicer_column> columns, std::span<const picslicer_row> rows,
                                  const picslicer_blend_rows &blend_rows);
