// output_scalers.h: scaling a 32-bit frame into a picture of another size.
//
// Fixed-size downscalers from 640x480, 800x600, 1280x720 and 1920x1080 frames to 320, 160
// or 640 pixels wide, and nearest-neighbour scalers from the render frame (render_size W x H)
// to 640x480, 1024x768 or any size. Sources are 32-bit pixels (bytes B, G, R, A), rows top
// down. Destinations are 32-bit pixels whose rows lie pitch bytes apart (pitch a multiple of
// 4, at least the output row); only the output width of a row is written, never the bytes
// after it. Black is written as four zero bytes.
//
// Fixed-size scalers (source, destination, pitch): the source has rows of exactly its stated
// width. Frames wider than 4:3 are letterboxed: the picture keeps its aspect and black rows
// fill the output area above and below it. Methods, with F the scale factor:
//   pairs:   output pixels 2j and 2j + 1 take source pixels 2jF and 2jF + 1 of source row rF;
//   average: output pixel (x, y) is the byte-wise floor mean (all four bytes) of the source
//            pixels (Fx, Fy), (Fx + 1, Fy), (Fx, Fy + d), (Fx + 1, Fy + d).
// For F = 2.5 the positions advance by 3 and 2 in turn: 0, 3, 5, 8, 10, ...
#pragma once

#include <cstdint>

// Pairs. 1280x720 (F = 4) and 1920x1080 (F = 6) into 320x240: the picture is 320x180 from
// row 30, rows 0-29 and 210-239 black. 640x480 (F = 2) and 800x600 (F = 2.5) fill 320x240.
void downscale_1280_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_1920_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_640_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_800_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch);

// Averages into 320x240: 1280x720 (F = 4, d = 2) and 1920x1080 (F = 6, d = 3), letterboxed as
// the pairs above.
void downscale_1280_320_avg(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_1920_320_avg(const uint32_t *src, uint32_t *dst, int32_t pitch);

// Averages into 160x120: 1280x720 (F = 8, d = 4) and 1920x1080 (F = 12, d = 6) give a 160x90
// picture from row 15, rows 0-14 and 105-119 black; 640x480 (F = 4, d = 2) and 800x600
// (F = 5, d = 2) fill 160x120.
void downscale_1280_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_1920_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_640_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_800_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch);

// Averages of neighbouring rows (d = 1) into 640x480: 1280x720 (F = 2, the 2x2 box) and
// 1920x1080 (F = 3) give a 640x360 picture from row 60, rows 0-59 and 420-479 black.
void downscale_1280_640_box(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_1920_640_avg(const uint32_t *src, uint32_t *dst, int32_t pitch);

// 2x2 boxes into 320x240: 640x480 (F = 2) and 800x600 (F = 2.5).
void downscale_640_320_box(const uint32_t *src, uint32_t *dst, int32_t pitch);
void downscale_800_320_box(const uint32_t *src, uint32_t *dst, int32_t pitch);

// Render-frame scalers: nearest neighbour with 8.8 fixed-point positions starting at 0; the
// pixel taken is src[(y >> 8) * row length + (x >> 8)], the row length W unless stated. Steps
// are integer divisions unless stated. A size of 0 or less writes nothing.

// 640x480 output; x step W * 256 / 640, y step H * 256 / 480.
void scale_render_640x480_nearest(const uint32_t *src, uint32_t *dst, int32_t pitch);

// w x h output from the source rows first..last; x step W * 256 / w, y starting at
// first * 256 with step (last - first + 1) * 256 / h. Nothing is written unless
// 0 <= first <= last < H.
void scale_render_rows_nearest(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int32_t first,
                               int32_t last, int32_t pitch);

// A 1024x768 area keeping the frame's aspect: picture height h = min(768, 1024 / (W / H))
// (float), B = integer(768 - h) >> 1 black rows of 1024 pixels above it (rows 0..B-1) and
// below it (rows h+B .. h+2B-1), the picture's integer(h) rows from row B; x step
// W * 256 / 1024, y step integer(H * 256 / h) in float. When 768 - h is odd the last row of
// the area stays unwritten.
void scale_render_1024x768_aspect(const uint32_t *src, uint32_t *dst, int32_t pitch);

// A w x h area keeping the frame's aspect a = W / H (float). A frame wider than the area
// (w / a < h) gives a w x integer(w / a) picture between B = integer(h - w / a) >> 1 black
// rows at the top and as many counted up from the last row (one row between stays unwritten
// when the difference is odd). A narrower frame gives a picture integer(min(w, a * h)) wide
// and h high, (w - width) >> 1 pixels from the left; the areas beside it are not written.
// x step W * 256 / picture width, y step integer(H * 256 / picture height) in float.
void scale_render_aspect(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int32_t pitch);

// For a render width of 1024: a w x h' picture with h' = integer(min(h, w / 1.3333334)) from
// source rows 1024 pixels apart; x step W * 256 / w, y step integer(H * 256 / h') in float.
// Nothing else is written.
void scale_1024_4x3_nearest(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int32_t pitch);

// For a render width of 640: 767 rows of 1024 pixels (row 767 of the 768-row area stays
// unwritten) from source rows 640 pixels apart; x step W * 256 / 1024, y step H * 256 / 768.
// Bilinear: each of B, G, R is (w0 p(x, y) + w1 p(x + 1, y) + w2 p(x, y + 1) +
// w3 p(x + 1, y + 1)) >> 8 with the weights of mosaic_weight_tables (the kernels' start-up
// fills them) at (top four bits of y's fraction) * 16 + (top four bits of x's fraction); the
// alpha byte keeps its value. The last column reads the first pixel of the next row, so the
// source needs the spare row that engine frames have.
void scale_640_1024x768_bilinear(const uint32_t *src, uint32_t *dst, int32_t pitch);
