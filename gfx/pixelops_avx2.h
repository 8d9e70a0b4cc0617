// pixelops_avx2.h: AVX2 bodies of the busiest pixel loops, eight pixels a step
// (pixelops_avx2.cpp), for processors that have AVX2 (available()), and the AVX-512 ones,
// sixteen a step (pixelops_avx512.cpp, declared after available512()), for those that have
// that; internal to gfx/. available() and available512() are gfx's one reading of the vector
// width (gfx/vector_lanes.h) for its pixel loops, grey plane, bilinear rows and TGA rows. Each returns how many pixels (a multiple of
// its step) it handled from the start; the caller's own loop does the rest, so results are
// those of the narrower loops for any count.
#pragma once

#include <cstdint>

namespace pixel_avx {

bool available();

// Saturation with factor k (0..127) of n pixels in place.
int64_t saturation(uint32_t *frame, int64_t n, int32_t k);

// One row y of the luma displacement: out[x] = src at the position that displacement[x]
// moves (x, y) to with amount a (0..255), held to the w x h frame; needs 8 <= w < 32768
// and h < 32768.
int32_t displace_luma_row(uint32_t *out, const uint32_t *displacement, const uint32_t *src, int32_t y, int32_t w,
                          int32_t h, uint32_t a);

// AVX-512 bodies (F, BW and VL), for processors that have them (available512()).
bool available512();

// The luma displacement's row y as displace_luma_row does it, sixteen pixels a step; needs
// 16 <= w < 32768 and h < 32768.
int32_t displace_luma_row16(uint32_t *out, const uint32_t *displacement, const uint32_t *src, int32_t y, int32_t w,
                            int32_t h, uint32_t a);

// The built-in blend table's mixes of a row of n pixels s into d, weighted by each source
// pixel's own alpha (scaled by alpha below 255); coverage also adds (A x alpha) >> 8 to the
// destination's alpha, saturating at 255.
int64_t blend_own_alpha(uint32_t *d, const uint32_t *s, int64_t n, uint8_t alpha, bool coverage);

// The built-in blend table's mixes of a row of n pixels s into d, pixel i weighted by its own
// alpha A at row (A x alpha[i]) >> 9, or A >> 1 where alpha[i] is 255; d's alpha kept. Rows of
// eight pixels or more are handled whole (the last step overlapping the one before), shorter
// ones not at all; d and s must not overlap.
int64_t blend_alpha_row(uint32_t *d, const uint32_t *s, const uint8_t *alpha, int64_t n);

// blend_alpha_row over rows rows of n pixels, d's rows d_pitch pixels apart and s's s_pitch
// apart, every row with the same alphas: the same bytes, with each column's mix for sources
// of alpha 255 worked out once. False (nothing drawn) when n is below 8.
bool blend_alpha_rows(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, const uint8_t *alpha, int32_t n,
                      int32_t rows);

// The built-in blend table's mixes of a row of n pixels s into d at one row (0..127) of the
// table for all pixels; d's alpha kept. Rows of any length are handled whole (the last step
// overlaps the one before), so it returns n; d and s must not overlap.
int64_t blend_constant(uint32_t *d, const uint32_t *s, int64_t n, uint32_t row);

// A rectangle's rows of n pixels drawn from s into d, each a pitch after the one before, which
// the processor's own prefetchers do not foresee: the first rows_ahead rows are asked for at
// once (prefetch_first_rows), then on each row y the one that many further on
// (prefetch_row_ahead, d and s at row y), the first and last pixel of each (a run of at most a
// few lines may cross one).
constexpr int32_t rows_ahead = 6;

inline void prefetch_run(const uint32_t *p, int64_t n)
{
    __builtin_prefetch(p, 0, 3);
    __builtin_prefetch(p + n - 1, 0, 3);
}

inline void prefetch_first_rows(const uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n,
                                int32_t rows)
{
    for (int32_t y = 1; y < rows_ahead && y < rows; ++y) {
        prefetch_run(s + y * s_pitch, n);
        prefetch_run(d + y * d_pitch, n);
    }
}

inline void prefetch_row_ahead(const uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n,
                               int32_t y, int32_t rows)
{
    if (y + rows_ahead < rows) {
        prefetch_run(s + rows_ahead * s_pitch, n);
        prefetch_run(d + rows_ahead * d_pitch, n);
    }
}

// blend_constant over a rectangle of rows rows of n pixels (n < 2^31), d and s stepping by
// their pitches in pixels from row to row.
void blend_constant_rect(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n, int32_t rows,
                         uint32_t row);

// blend_constant_rect at a row of 1 .. 126 sixteen pixels a step (available512()), given the
// row's multiplier and that of 127 - row.
void blend_constant_rect16(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n, int32_t rows,
                           int16_t of_s, int16_t of_d);

// The built-in blend table's products min(255, floor(s d / 127)) of B, G, R; A kept.
int64_t coltab_products(uint32_t *d, const uint32_t *s, int64_t n);

// Each pixel's B, G, R and A set to its luma.
int64_t grey(uint32_t *frame, int64_t n);

// Each pixel's alpha set to its luma.
int64_t luma_to_alpha(uint32_t *frame, int64_t n);

// Each byte v faded towards 255 - v by f / 256 (f = 0 .. 256).
int64_t invert_fade(uint32_t *frame, int64_t n, int32_t f);

// The fold-back mix per byte: v = d + floor(s w / 128) when source_weighted, else
// floor(d w / 128) + s; then v up to 255, 511 - v above (w = 0 .. 255).
int64_t add_fold_fade(uint32_t *d, const uint32_t *s, int64_t n, bool source_weighted, int32_t weight);

// The same sum held to 255.
int64_t add_sat_fade(uint32_t *d, const uint32_t *s, int64_t n, bool source_weighted, int32_t weight);

// The fold-back difference per byte: v = d - floor(s w / 128) when source_weighted, else
// floor(d w / 128) - s; then v from 0 on, -1 - v below.
int64_t sub_fold_fade(uint32_t *d, const uint32_t *s, int64_t n, bool source_weighted, int32_t weight);

// Each pixel's bytes faded from d towards s by table[mask[i]] / 256.
int64_t crossfade_mask(uint32_t *d, const uint32_t *s, int64_t n, const uint8_t *mask, const uint8_t *table);

// Each pixel's bytes faded from d towards s by f / 256 (f = 0 .. 256).
int64_t crossfade(uint32_t *d, const uint32_t *s, int64_t n, int32_t f);

// Each byte faded by f / 256 from d towards the product m = d s >> 8, or from m towards s.
int64_t multiply_fade(uint32_t *d, const uint32_t *s, int64_t n, bool towards_product, int32_t f);

// The luma of n pixels as bytes (a multiple of sixteen handled).
int64_t luma_plane(uint8_t *plane, const uint32_t *frame, int64_t n);

// Each pixel replaced by above where B + G + R > t, else by below.
int64_t threshold_two_colour(uint32_t *frame, int64_t n, int32_t t, uint32_t below, uint32_t above);

} // namespace pixel_avx
