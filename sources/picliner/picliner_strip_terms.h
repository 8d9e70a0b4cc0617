// picliner_strip_terms.h: the photo's part of a strip row's blends worked out once for the
// row rather than once for every blend and block that reads it.
//
// An opaque blend at table row h maps each colour byte d to floor(h s / 127) +
// floor((127 - h) d / 127), s the photo's byte. Where every blend over a row is opaque and of
// one table row, floor(h s / 127) depends on the photo pixel alone, and the blends of a row
// read much the same pixels (one photo row under drifts a few pixels apart): so the terms of
// those pixels are made once, and the blends read them in place of the photo.
#pragma once

#include "sources/picliner/picliner_strip_suffix.h"

#include <cstdint>
#include <span>
#include <vector>

// The blends as read from the photo's terms: where every blend is opaque and of one table row
// h of 1 .. 126 and the photo pixels they read over columns lo .. hi - 1 lie close together,
// terms gets floor(h s / 127) of each colour byte s of those pixels (A byte: the same of A),
// in the order they lie in the photo, and rebased the blends with each at made an index into
// terms; true. Else false, with neither touched. AVX-512 lanes.
bool picliner_strip_terms_avx512(const uint32_t *photo, const picliner_row_blends &row_blends, std::vector<uint32_t> &terms,
                          std::vector<picliner_row_blend> &rebased);
