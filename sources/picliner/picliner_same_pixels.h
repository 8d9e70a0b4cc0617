// picliner_same_pixels.h: a frame row whose strips all blend the same opaque photo pixels
// (no drift from strip to strip), worked out per colour value rather than per pixel.
//
// Under the built-in blend table an opaque strip maps each colour byte d to
// floor(h s / 127) + floor((127 - h) d / 127), h the strip's table row and s the photo's byte
// (picliner_strip_suffix.h). Where every strip over the row reads the same photo pixel for a
// given frame column, a colour byte's result depends only on s and on the byte d0 under the
// strips: F(s, d0), the same function for every pixel of the row. So the two runs from 0 and
// from 255 are made once for each of the 256 values of s, not once for each pixel.
//
// Where the runs of value s over the last strips agree, F(s, d0) is that value for every d0.
// Where they do not, both runs go through every strip from the first, and d0 matters only
// through the point where it first falls: each blend is a map that never falls as d rises and
// moves two bytes one apart by at most 1, so once the runs from 0 and 255 lie at most one
// apart after the first J strips (lo_J, lo_J + 1 or lo_J), every start value lies on one of
// them, and the strips after J take lo_J to lo_m and lo_J + 1 to hi_m, the runs' own ends.
// F(s, d0) is lo_m where the first J strips take d0 to lo_J, else hi_m: d0 goes through those
// J strips alone.
#pragma once

#include "sources/picliner/picliner_strip_suffix.h"

#include <cstdint>
#include <span>

// Every blend reads the same photo pixels (at), all of opaque photo rows.
bool picliner_blends_same_pixels(std::span<const picliner_row_blend> blends);

// picliner_row_suffix_avx512 for blends that picliner_blends_same_pixels takes, through the values'
// runs: settling stores and flags the blocks whose pixels the last blends settle whatever
// lies under them, else every block not flagged is worked out from the frame's pixels.
// opaque_rise is the blends' A rise, at most 255. False, with nothing drawn, where the runs
// of some value stay more than one apart through every blend or too many values need their
// start (picliner_row_suffix_avx512 then draws the row).
bool picliner_same_pixels_row_avx512(uint32_t *row, int32_t fw, const uint32_t *photo, const picliner_row_blends &row_blends,
                              int32_t window, bool settling, uint8_t *done, uint32_t opaque_rise);
