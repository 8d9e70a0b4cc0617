// pixelops_lanes.h: SSE2 lane helpers and loop drivers shared by the pixel loops (internal
// to gfx/). Each driver runs a vector body over four pixels at a time and the same formula
// per pixel over the remaining tail, so any count and any width come out exact.
#pragma once

#include "gfx/picture.h"
#include "gfx/tables.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace pixel_lanes {

inline int64_t frame_pixels()
{
    return int64_t{render_size.width} * render_size.height;
}

// An explicit count handled two pixels a step (-1 means the whole frame).
inline int64_t pair_count(int32_t n)
{
    if (n == -1)
        return frame_pixels();
    return n < 2 ? 0 : (n & ~1);
}

// An explicit count handled one pixel a step (-1 means the whole frame).
inline int64_t single_count(int32_t n)
{
    if (n == -1)
        return frame_pixels();
    return n < 1 ? 0 : n;
}

inline int32_t clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

inline __m128i load(const void *p)
{
    return _mm_loadu_si128(static_cast<const __m128i *>(p));
}

inline void store(void *p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i *>(p), v);
}

inline __m128i lo16(__m128i v)
{
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}

inline __m128i hi16(__m128i v)
{
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}

// d + floor((s - d) * f / 256) in 16-bit lanes: the low 16 bits of the product, shifted
// without sign, added to d with byte wrap-around give the floor also for s < d.
inline __m128i fade16(__m128i d, __m128i s, __m128i f)
{
    __m128i t = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, d), f), 8);
    return _mm_and_si128(_mm_add_epi16(t, d), _mm_set1_epi16(0xFF));
}

inline uint32_t fade_byte(uint32_t d, uint32_t s, int32_t f)
{
    return static_cast<uint32_t>(static_cast<int32_t>(d) + ((static_cast<int32_t>(s) - static_cast<int32_t>(d)) * f >> 8));
}

// Applies a byte formula to the four bytes of one pixel (or two pixels' bytes).
template <typename Byte>
inline uint32_t per_byte(uint32_t d, uint32_t s, Byte fn)
{
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8)
        out |= (fn((d >> sh) & 0xFF, (s >> sh) & 0xFF, sh / 8) & 0xFF) << sh;
    return out;
}

// Applies a 16-bit lane formula to both halves of a 16-byte vector and narrows back with
// unsigned saturation.
template <typename Lanes>
inline __m128i per_lane(__m128i d, __m128i s, Lanes fn)
{
    return _mm_packus_epi16(fn(lo16(d), lo16(s)), fn(hi16(d), hi16(s)));
}

// dst[i] = vec/px(dst[i], src[i]) for n pixels.
template <typename Vec, typename Px>
inline void run2(uint32_t *dst, const uint32_t *src, int64_t n, Vec vec, Px px)
{
    int64_t i = 0;
    for (; i + 4 <= n; i += 4)
        store(dst + i, vec(load(dst + i), load(src + i)));
    for (; i < n; ++i) {
        uint32_t s; // the source may sit at any byte (a row pitch of extra bytes)
        std::memcpy(&s, src + i, 4);
        dst[i] = px(dst[i], s);
    }
}

// frame[i] = vec/px(frame[i]) for n pixels.
template <typename Vec, typename Px>
inline void run1(uint32_t *frame, int64_t n, Vec vec, Px px)
{
    int64_t i = 0;
    for (; i + 4 <= n; i += 4)
        store(frame + i, vec(load(frame + i)));
    for (; i < n; ++i)
        frame[i] = px(frame[i]);
}

// Per-pixel weighted sums of four pixels: with weights (w0, w1, w2, w3) for B, G, R, A,
// first = w0 B + w1 G and second = w2 R + w3 A, one 32-bit lane per pixel.
inline void pixel_sums(__m128i px, __m128i weights, __m128i &first, __m128i &second)
{
    __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(lo16(px), weights));
    __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(hi16(px), weights));
    first = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    second = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The luma of four pixels, one 32-bit lane each.
inline __m128i luma4(__m128i px)
{
    __m128i a, b;
    pixel_sums(px, _mm_setr_epi16(28, 151, 76, 0, 28, 151, 76, 0), a, b);
    return _mm_add_epi32(_mm_srli_epi32(a, 8), _mm_srli_epi32(b, 8));
}

inline uint32_t luma(uint32_t p)
{
    uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    return ((28 * b + 151 * g) >> 8) + ((76 * r) >> 8);
}

// B + G + R of four pixels, one 32-bit lane each.
inline __m128i key_sum4(__m128i px)
{
    __m128i a, b;
    pixel_sums(px, _mm_setr_epi16(1, 1, 1, 0, 1, 1, 1, 0), a, b);
    return _mm_add_epi32(a, b);
}

inline uint32_t key_sum(uint32_t p)
{
    return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
}

// Widens a value per pixel (32-bit lanes holding 0..255) to the 16-bit lanes of the low
// two pixels (lo) and the high two pixels (hi).
inline void spread16(__m128i per_pixel, __m128i &lo, __m128i &hi)
{
    __m128i w = _mm_packs_epi32(per_pixel, per_pixel);  // L0 L1 L2 L3 L0 L1 L2 L3
    __m128i pairs = _mm_unpacklo_epi16(w, w);           // L0 L0 L1 L1 L2 L2 L3 L3
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// floor(v / 127) in 16-bit lanes for v = 0 .. 127 x 255 (the products of the built-in blend
// table's rows 0..127): the high half of v x 33027, shifted by 6, is exact over that range.
inline __m128i div127(__m128i v)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<int16_t>(33027))), 6);
}

// Each pixel's alpha lane copied into its four 16-bit lanes (two pixels widened).
inline __m128i alpha_spread16(__m128i px16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// The alpha lanes (3 and 7) of two widened pixels.
inline __m128i alpha_mask16()
{
    return _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
}

// Whether the rows of one drawing call may work the blend table's entries out instead of
// looking them up (rows 0 .. table_rows - 1 are the built-in ones). Comparing the table
// costs about as much as blending a few thousand pixels, so it is done once per call, on
// the first row long enough to pay for it; shorter rows before it look the table up. A
// caller that compared the table already for many calls gives the answer as known (1 the
// built-in rows, 0 not), and then rows of every length follow it.
struct built_in_rows {
    int table_rows;
    int known = -1;
    bool operator()(int n)
    {
        if (known < 0) {
            if (n < 256)
                return false;
            known = coltab_rows_built_in(table_rows) ? 1 : 0;
        }
        return known == 1;
    }

    // One row of n pixels: lanes over widened pixel pairs where the table allows, else px
    // pixel by pixel. Where the table allows, wide(d, s, n) may take the row's first pixels
    // first, returning how many it took.
    template <typename Lanes, typename Px, typename Wide>
    void row(uint32_t *d, const uint32_t *s, int n, Lanes lanes, Px px, Wide wide)
    {
        if ((*this)(n)) {
            const int64_t done = wide(d, s, n);
            run2(d + done, s + done, n - done, [&](__m128i dv, __m128i sv) { return per_lane(dv, sv, lanes); }, px);
        } else {
            for (int i = 0; i < n; ++i)
                d[i] = px(d[i], s[i]);
        }
    }

    template <typename Lanes, typename Px>
    void row(uint32_t *d, const uint32_t *s, int n, Lanes lanes, Px px)
    {
        row(d, s, n, lanes, px, [](uint32_t *, const uint32_t *, int) { return int64_t{0}; });
    }
};

} // namespace pixel_lanes
