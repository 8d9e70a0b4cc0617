// picslicer_compose_bands_columns.h: the pixel pass of the banded drawing where the vertical
// strips alone are drawn: each frame column has its own band tables, and its own fixes for the
// source bytes that its whole run leaves unkept (picslicer_compose_bands.h).
#pragma once

#include "sources/picslicer/picslicer_compose_fixes.h"

#include <cstdint>
#include <span>

struct picture;

// Frame pixel (x, y) takes photo pixel (sx + x wrapped into the photo's width, sy + y) as its
// source s; each of its colour bytes is clamped to the band of s in column x's tables, or,
// where column x has a fix for s (fixes' slots by column, their thresholds kept for one
// column: the column's run is the pixel's whole run), ends as that gives; its A byte stays.
// In AVX-512 lanes, where the photo holds the columns sx .. sx + width - 1 unwrapped; the
// plain path of both directions is picslicer_draw_banded's.
void picslicer_draw_banded_columns_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                          int32_t sx, int32_t sy, std::span<const uint8_t> tables,
                                          const picslicer_band_fixes *fixes);
