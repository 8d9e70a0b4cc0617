// picliner_repeat.h: a row of pixels blended with the same photo pixels as often as a run of
// equal lines covers it, each pixel only until it settles.
//
// Blending a pixel with a photo pixel at an alpha is a fixed function of the frame pixel: once
// one blend leaves it as it was, every later one would too. So a pixel that a run of count
// equal blends covers is blended until a blend leaves it unchanged or the count is spent, and
// ends as it would after all count blends. Each vector of pixels is repeated in registers on
// its own, so that a pixel that settles early costs no blends of the others.
//
// Opaque photo pixels (A 255) take the multiply lanes of picliner_composite.h, sixteen
// (AVX-512) or eight (AVX2) at a time, where the blend table is the built-in one; every other
// pixel goes by the table.
#pragma once

#include "sources/picliner/picliner_paths.h"

#include <cstdint>

// d[i] blended count times (count >= 1) with s[i] at alpha, i = 0 .. n - 1, as
// picliner_composite gives. watch: look for settling pixels, worth it where a run is long
// enough to settle. Returns whether every pixel was watched settling, so that further equal
// blends would leave the row as it is. lanes: the widest multiply lanes to take
// (picliner_paths::repeat_lanes; sse2, the table alone); photo_opaque: the caller knows that
// every s[i] has A 255.
bool picliner_composite_repeat(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, int32_t count, bool watch,
                               picliner_lanes lanes, bool photo_opaque = false);

// The same down one column: pixel k at d[k d_pitch] with s[k s_pitch], k = 0 .. n - 1.
bool picliner_composite_repeat_column(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n,
                                      uint8_t alpha, int32_t count, bool watch, picliner_lanes lanes);
