// scale.h: thumbnails, resamplers and refitting of pictures to the frame size.
//
// All sample positions are integers or 16.16 fixed point (p >> 16 the whole pixel,
// (p >> 12) & 15 the fraction in sixteenths); no floating point. W and H below are the
// render width and height (render_size). Sizes and pitches are counts of pixels. The
// operations keep no state; the weight table and the sample grid are read-only once built,
// so render threads may call them at once on their own buffers.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// Four corner weights for each of 16 x 16 sub-pixel positions. For vertical fraction j and
// horizontal fraction i (sixteenths) the bytes at (j * 16 + i) * 4 are, truncated,
// 255(1-j/16)(1-i/16), 255(1-j/16)(i/16), 255(j/16)(1-i/16), 255(j/16)(i/16): top-left,
// top-right, bottom-left, bottom-right. Filled by gfxlib_bilinear_weights_fill.
extern uint8_t gfxlib_bilinear_weights[1024];

// Fills gfxlib_bilinear_weights (gfxlib_init calls it once; later calls write the same bytes).
void gfxlib_bilinear_weights_fill();

// 972 pixel indices, 27 rows of 36, into an 80 x 60 picture: entry i * 36 + k is
// 80 * floor(59 i / 26) + floor(79 k / 35). Null until thumb_sample_grid_build made it
// (only when a display shows the operator GUI).
extern int32_t *thumb_sample_grid;

// Allocates (counted) and fills thumb_sample_grid. 1 when built, 0 when memory ran out.
int thumb_sample_grid_build();

// Refits pic in place to W x H by centring: a larger picture is cropped, a smaller one padded
// with black (A = 0). 8-bit pictures become 32-bit grey pixels with A = 0. Logs "fit640480"
// when it changes anything. The old block is released without changing mem_usage; the new
// one is counted. When memory runs out the picture stays as it was.
void img_fit_frame(picture *pic);

// Refits pic in place to width W keeping its aspect: height max(H, W * ph / pw), centred
// between black bands when lower than H, by bilinear scaling. 8-bit pictures stay 8-bit
// (type 1), others become type 2 (A = 0). The palettes and alpha_kind are cleared. A
// picture already W x H is left alone. When memory runs out the old pixels are released
// and pixels is null.
void img_fit_width(picture *pic);

// The bytes of the block that img_fit_width makes for pic; 0 when it leaves pic alone.
int64_t img_fit_width_bytes(const picture *pic);

// img_fit_width into the caller's block instead of a new one, with the same bytes: block
// holds img_fit_width_bytes(pic) bytes (not 0) of any content, already counted in
// mem_usage, and becomes pic's pixels. Reusing a released picture's block this way spares
// the system's first-touch mapping of a new one.
void img_fit_width_into(picture *pic, uint8_t *block);

// img_fit_width from a picture kept by the caller: src's pixels fitted into block, which
// holds img_fit_width_bytes(src) bytes of any content and becomes dst's pixels, with the
// bytes img_fit_width makes (dst's other fields as it sets them; dst's old pixels are not
// released). src keeps its size and colours, but the alpha bytes of a 32-bit src become 0.
// Nothing is done when img_fit_width_bytes(src) is 0.
void img_fit_width_from(picture *src, uint8_t *block, picture *dst);

// The height img_fit_width gives a pw x ph picture (both at least 1): max(H, W * ph / pw).
int32_t img_fit_width_height(int32_t pw, int32_t ph);

// img_fit_width_from for a 32-bit pw x ph picture handed over row by row, so that the
// picture need not be held whole: row(context, r, out) writes its row r (0 the top) as pw
// pixels with A bytes 0. block holds W x img_fit_width_height(pw, ph) pixels of any content
// and becomes dst's pixels, with the bytes and fields img_fit_width makes. pw and ph are at
// least 2, and the picture is not W x H (which img_fit_width leaves alone). Rows are
// asked for top to bottom, each at most once.
void img_fit_width_rows(int32_t pw, int32_t ph, void (*row)(const void *context, int32_t r, uint32_t *out),
                        const void *context, uint8_t *block, picture *dst);

// img_fit_width_rows in parts: the record's fields (dst's other fields cleared), and the
// fitted picture's rows from .. to - 1 (of 0 .. its height - 1; rows outside are left
// alone). Parts that together cover every row, in any order, give the bytes of
// img_fit_width_rows; within a part rows are asked for as there.
void img_fit_width_rows_fields(int32_t pw, int32_t ph, uint8_t *block, picture *dst);
void img_fit_width_rows_part(int32_t pw, int32_t ph, void (*row)(const void *context, int32_t r, uint32_t *out),
                             const void *context, uint8_t *block, int32_t from, int32_t to);

// Point-samples a W x H 8-bit plane into a 32 x 24 thumbnail (768 bytes).
void img_thumb_grey_32x24(const uint8_t *src, uint8_t *dst);

// Point-samples a frame into an 80 x 60 thumbnail (4800 pixels). Destination first.
void img_thumb_80x60(uint32_t *dst, const uint32_t *src);

// Makes pic a 36 x 27 32-bit bilinear thumbnail of the w x h source (an old block is freed
// first), turned upside down when flip is not 0. When the block cannot be allocated pic is
// 36 x 27 with null pixels.
void img_thumb_36x27(const uint32_t *src, int32_t w, int32_t h, picture *pic, int32_t flip);

// Point-samples an 80 x 60 32-bit picture into a 36 x 27 one through thumb_sample_grid.
// Does nothing when the grid was not built.
void img_thumb_36x27_from_80x60(picture *dst, const picture *src);

// dw x dh mean-of-four resample of a dense sw x sh 32-bit source; B, G, R written, A left.
void img_scale_down_avg(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw, int32_t sh);

// The same from an 8-bit source: the mean goes to B, G and R; A is left.
void img_scale_down_grey_to_rgba(uint32_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                                 int32_t sh);

// Bilinear resample through gfxlib_bilinear_weights with steps ((sw << 16) - 131072) / dw
// and ((sh << 16) - 131072) / dh, so the last two source columns and rows are never read.
// spitch is the source row stride (0: sw); after each row of dw pixels the destination skips
// dpitch - dw pixels (dpitch 0: none). B, G, R are written, A is left. A source narrower or
// lower than 2 pixels is read at its edge; empty sizes write nothing.
void img_scale_bilinear(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw, int32_t sh,
                        int32_t spitch, int32_t dpitch);

// The same, all four bytes.
void img_scale_bilinear_rgba(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                             int32_t sh, int32_t spitch, int32_t dpitch);

// The same over 8-bit pixels.
void img_scale_bilinear_grey(uint8_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                             int32_t sh, int32_t spitch, int32_t dpitch);

// Doubles a 320 x 240 video frame stored bottom row first into a 640 x 480 top-down buffer,
// filling the pixels and rows in between with (a >> 1) + (b >> 1) of their neighbours.
void pix_double_320x240(uint32_t *dst, const uint32_t *src);
