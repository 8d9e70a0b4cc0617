// line_rows_lanes.h: the antialiased walks' pixel pairs in AVX2 and AVX-512 lanes, each body
// named for the lanes it needs (line_dispatch.h chooses among them); internal to gfx/.
#pragma once

#include <immintrin.h>

#include <cstdint>

// Blends pixels px[0 .. count - 1] with the colour (colour16: its B, G, R, 0 in 16-bit lanes,
// twice) at keep weight keep_row and the pixels one pitch below them at keep_below, eight of
// each at a time: each colour byte becomes (colour x (0xFFFF - keep) >> 16) + (byte x keep >>
// 16), the A byte is kept. Returns how many pixels from the start it blended (a multiple of
// eight); the caller blends the rest.
int32_t blend_rows_avx2(uint32_t *px, int32_t count, int64_t pitch, __m128i colour16, uint32_t keep_row,
                        uint32_t keep_below);

// Blends pixels px[0 .. count - 1] with the colour at keep weight keep, each byte as
// blend_rows_avx2 blends it: sixteen at a time, then eight (avx512), or eight at a time (avx2).
// Returns how many pixels from the start it blended (a multiple of eight); the caller blends
// the rest. A run of one row of a walk along a row that a band of rows cuts off from the
// other.
int32_t blend_row_avx512(uint32_t *px, int32_t count, __m128i colour16, uint32_t keep);
int32_t blend_row_avx2(uint32_t *px, int32_t count, __m128i colour16, uint32_t keep);

// Draws positions p .. last of a walk along x (position q on column major0 + q, row (m0 + q x
// step) >> 16, its pair that pixel and the one below, in a frame of width w) sixteen at a time
// in AVX-512 lanes, the last ones under a mask, with the bytes of the pair blend at a = 255 -
// alpha; colour16: the colour's B, G, R, 0 in 16-bit lanes, twice. blends (1 or 2): how many
// times over each pixel takes its blend, one after the other, as the walk drawn that many
// times in a row gives it. The walk must move a row at most once in 16 positions (16 |step| <
// 65536), and every pair must lie in the frame and the rows being drawn. Returns last + 1.
int32_t row_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                              int32_t last, __m128i colour16, uint32_t a, int32_t blends);

// row_positions_avx512 for a walk along x of any slope (|step| below 65536): each row that
// sixteen positions reach is read and written under a mask of the lanes whose pixels lie on it,
// so a walk that moves a row every few positions takes a masked row load and store per row
// rather than one per pixel (blended once, each row is blended as it is read; blended twice,
// the lanes' pixels are taken out of the rows and blended together).
int32_t slanted_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                  int32_t last, __m128i colour16, uint32_t a, int32_t blends);

// row_positions_avx512 for a walk along x of any slope (|step| below 65536), each position's
// pixels gathered and scattered: for walks that move a row every few positions, where the
// masked row blends of slanted_positions_avx512 are too many.
int32_t steep_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                int32_t last, __m128i colour16, uint32_t a, int32_t blends);

// steep_positions_avx512 for an upright walk (along y: position q on row major0 + q, column
// (m0 + q x step) >> 16, its pair that pixel and the one right of it; |step| at most 65536):
// each pair gathered and scattered as one 64-bit element.
int32_t upright_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                  int32_t last, __m128i colour16, uint32_t a, int32_t blends);

// Draws one pixel of each pair of count positions of a walk along x that all lie on one row,
// as row_positions_avx512 blends it, the other pixel of each pair left alone: the pixel on
// the row (second false, row_px: that pixel of the first position) or the one below (second
// true, row_px: the pixel below the first position's). m: the first position's minor
// coordinate, step: the walk's; blends: as row_positions_avx512 takes it. The positions of a
// walk on the row above a band of rows, or on its last row, whose other pixel lies outside it.
void row_side_positions_avx512(uint32_t *row_px, int64_t m, int64_t step, int32_t count, bool second,
                                   __m128i colour16, uint32_t a, int32_t blends);

// Draws major coordinates t0..t1 of a pair of walks A and B along the same axis with the bytes
// of A, B, A, B drawn one after another (blends as row_positions_avx512 gives them, a = 255 -
// alpha). At major coordinate t a walk takes the pixel on minor coordinate m(t) >> 16 and the
// next one, A's m(t) = ma + (t - t0) x sa and B's mb + (t - t0) x sb (|sa|, |sb| at most 65536);
// pixel (t, r) lies at dst + t x major_pitch + r x minor_pitch (along x: 1 and the frame's
// width; along y: the width and 1). Every pixel of both walks there must lie in the frame and
// the rows being drawn, and their indices from A's first pixel must fit 32 bits.
void pair_positions_avx512(uint32_t *dst, int64_t major_pitch, int64_t minor_pitch, int32_t t0, int32_t t1, int64_t ma,
                            int64_t sa, int64_t mb, int64_t sb, __m128i colour16, uint32_t a);
