// median_sort.h: the ZOOM (smooth), MEDIAN and PIXEL SORT effects' kernels.
#pragma once

#include <cstdint>

// Crops the centred window of src with a margin of m pixels left and right (m is cut to
// width / 2 - 5) and m * H / W at the top, and resizes it to the whole of dst with a 3-lobe
// Lanczos filter, edges replicated, all four bytes. dst and src are different render-size
// frames. Does nothing for m < 1 or a frame narrower than 12 pixels.
void zoom_crop_lanczos(uint32_t *dst, const uint32_t *src, int32_t m);

// Per-byte median of 2r + 1 pixels along the rows (vertical 0) or the columns (vertical 1),
// r in 1..127. Only the band r .. size - r - 2 is filtered, window positions outside the band
// counting as 0; the margins are then refilled by mirroring (margin_mirror_h / _v). The
// result is in dst; src may be used as scratch. dst and src are different render-size frames.
// A band of no pixels copies src to dst unfiltered before the refill.
void median_filter_1d(uint32_t *dst, uint32_t *src, int32_t r, int32_t vertical);

// Sorts every row in place. Type 0 ascending / 1 descending as signed 32-bit pixels (alpha is
// the most significant byte); type 2 / 3 first write each pixel's luma into its alpha byte,
// then sort each row's bytes ascending / descending. Other types change nothing.
void pixel_sort_rows(uint32_t *frame, int32_t type);
