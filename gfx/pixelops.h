// pixelops.h: the bulk pixel loops over whole frames (or a run of pixels): cross-fades,
// keyed and masked blends, saturating and fold-back mixes, multiplications, luma
// conversions, thresholds, a table remap, a luma displacement and two deinterlacers.
//
// Frames are render_size.width x render_size.height pixels, bytes B, G, R, A; every byte of
// a pixel is treated alike unless a member says otherwise. In the formulas d is the
// destination's byte, s the source's, v the byte of a frame changed in place, and all
// divisions are floors. The luma of a pixel is L = floor((28 B + 151 G) / 256) + floor(76 R / 256)
// (at most 253); its key sum is B + G + R.
//
// A count n of -1 means the whole frame. Members marked "pairs" handle an explicit count two
// pixels at a time, so an odd n leaves the last pixel and n below 2 changes nothing; the
// whole frame is always handled in full, whatever its width. Factors and levels outside the
// stated ranges are held to them.
//
// The loops work on four pixels at a time with SSE2 and give exactly the bytes of a plain
// per-byte evaluation of the formulas. They keep no state and allocate nothing.
#pragma once

#include <cstdint>

// d + floor((s - d) * f / 256), f in 0..256 (0 keeps dst, 256 copies src). Pairs.
void pix_crossfade(uint32_t *dst, const uint32_t *src, int32_t f, int32_t n);

// pix_crossfade over the frame, row by row, the source rows being extra bytes longer than a
// frame row (a wider source).
void pix_crossfade_pitch(uint32_t *dst, const uint32_t *src, int32_t f, int32_t extra);

// pix_crossfade with f = table[mask[i]] for pixel i (mask a byte plane, table 256 bytes).
void pix_crossfade_mask(uint32_t *dst, const uint32_t *src, const uint8_t *mask, const uint8_t *table);

// Fold-back addition, one pixel a step: v = d + floor(s * level / 128) for level < 127, else
// floor(d * (255 - level) / 128) + s; a v above 255 becomes 511 - v.
void pix_add_fold_fade(uint32_t *dst, const uint32_t *src, int32_t level, int32_t n);

// Fold-back subtraction over the frame: v = d - floor(s * level / 128) for level < 127, else
// floor(d * (255 - level) / 128) - s; a v below 0 becomes -1 - v.
void pix_sub_fold_fade(uint32_t *dst, const uint32_t *src, int32_t level);

// min(255, d + floor(s * level / 128)) for level < 128, else
// min(255, floor(d * (255 - level) / 128) + s). Pairs.
void pix_add_sat_fade(uint32_t *dst, const uint32_t *src, int32_t level, int32_t n);

// min(255, d + s) over the frame.
void pix_add_sat(uint32_t *dst, const uint32_t *src);

// max(0, d - s) over the frame.
void pix_sub_sat(uint32_t *dst, const uint32_t *src);

// dst = max(0, a - b) over the frame; a and b are only read.
void pix_sub_sat_into(uint32_t *dst, const uint32_t *b, const uint32_t *a);

// min(255, d + c), c the byte of colour (0xAARRGGBB). Pairs.
void pix_add_colour_sat(uint32_t *dst, uint32_t colour, int32_t n);

// With m = floor(d * s / 256): d + floor((m - d) * 2 level / 256) for level < 128, else
// m + floor((s - m) * (2 level - 256) / 256), over the frame.
void pix_multiply_fade(uint32_t *dst, const uint32_t *src, int32_t level);

// floor(d * s / 256) over the frame.
void pix_mul(uint32_t *dst, const uint32_t *src);

// floor(v * c / 256) over the frame, c the byte of colour.
void pix_mul_colour(uint32_t *frame, uint32_t colour);

// dst = floor(s * f / 256) over the frame, f in 0..256.
void pix_scale_frame(uint32_t *dst, const uint32_t *src, int32_t f);

// The same over byte planes of the frame's size.
void pix_scale_bytes(uint8_t *dst, const uint8_t *src, int32_t f);

// v + floor((255 - 2 v) * f / 256): towards the inverse 255 - v, f in 0..256.
void pix_invert_fade(uint32_t *frame, int32_t f);

// clamp(L + floor((v - L) * k / 64), 0, 255) for all four bytes; k in 0..127, 64 keeps the
// pixel, 0 gives grey.
void pix_saturation(uint32_t *frame, int32_t k);

// Every byte, alpha too, becomes L.
void pix_grey(uint32_t *frame);

// A becomes L; B, G, R stay.
void pix_luma_to_alpha(uint32_t *frame);

// plane[i] = L of pixel i, for every pixel of the frame.
void pix_luma_plane(uint8_t *plane, const uint32_t *frame);

// The whole pixel becomes above when its key sum exceeds t, else below, with
// t = 3 * (255 - level) - 1, or 0 when level is 255. level is taken as a byte.
void pix_threshold_two_colour(uint32_t *frame, int32_t level, uint32_t below, uint32_t above);

// Each byte above 255 - level takes above's byte, the others below's. level is a byte.
void pix_threshold_channels(uint32_t *frame, int32_t level, uint32_t below, uint32_t above);

// dst pixel i = the 32-bit pixel at byte offset table[i] from src; the offsets must lie
// inside src.
void pix_remap(const uint32_t *src, uint32_t *dst, const int32_t *table);

// dst(x, y) = src(min(x + dx, W - 1), min(y + dy, H - 1)) with, from the displacement
// pixel's bytes at (x, y), dx = (((B + G) * amount) mod 65536) / 512 and
// dy = (((G + R) * amount) mod 65536) / 512 (0..127). amount is a byte.
void pix_displace_luma(uint32_t *dst, const uint32_t *src, const uint32_t *displacement, int32_t amount);

// For a w x h picture: copies rows 0, 2, ..., and fills each odd row between two copied
// rows with floor(a / 2) + floor(b / 2) of them, for the row pairs (2k, 2k + 2),
// k = 0 .. h / 2 - 2. Other rows of dst are left. dst may be src.
void pix_deinterlace_even(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);

// The same one row further down: copies odd rows, fills the even rows between them.
void pix_deinterlace_odd(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
