// median_sort.h: MEDIAN, the per-byte median of 2r + 1 pixels along each row ("hor") or
// column ("ver") for a radius r of 0..127 (0: the frame stays as it is), and PIXEL SORT,
// which sorts every row's pixels by value or, after writing each pixel's luma into its
// alpha byte, every row's bytes ("rgb_asc", "rgb_dsc", "gray_asc", "gray_dsc").
#pragma once

struct module_msg;

void pfx_apply_median(module_msg *msg);
void pfx_apply_pixel_sort(module_msg *msg);
