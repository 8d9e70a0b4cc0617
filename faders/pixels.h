// pixels.h: pixel helpers of the luma-key routines and the fader types (internal to
// faders/): scalar ones, SSE2 tests over four pixels at a time whose masks hold all ones
// where a test holds, and the masked copy and neighbour outline that such tests drive.
#pragma once

#include "gfx/picture.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace fader_pixels {

// The pixels of a frame of the render size.
inline int64_t frame_pixels()
{
    return int64_t{render_size.width} * render_size.height;
}

// Byte c (0 B, 1 G, 2 R, 3 A) of a pixel.
inline int32_t channel(uint32_t p, int c)
{
    return (p >> (8 * c)) & 0xFF;
}

// B + G + R of a pixel.
inline int32_t key_sum(uint32_t p)
{
    return channel(p, 0) + channel(p, 1) + channel(p, 2);
}

inline __m128i load(const uint32_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline void store(uint32_t *p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

// B + G + R of four pixels, one 32-bit lane each.
inline __m128i key_sums(__m128i px)
{
    const __m128i zero = _mm_setzero_si128(), ones = _mm_setr_epi16(1, 1, 1, 0, 1, 1, 1, 0);
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(px, zero), ones); // B+G, R of pixels 0, 1
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(px, zero), ones); // of pixels 2, 3
    const __m128 l = _mm_castsi128_ps(lo), h = _mm_castsi128_ps(hi);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Per pixel: its key sum above t (above) or below t (not above).
inline __m128i sum_passes(__m128i px, __m128i t, bool above)
{
    const __m128i s = key_sums(px);
    return above ? _mm_cmpgt_epi32(s, t) : _mm_cmplt_epi32(s, t);
}

// Per byte: the byte above t (above) or below t (not above); t is given with its top bit
// flipped in every byte (flipped_bytes), which makes the signed compare an unsigned one.
inline __m128i flipped_bytes(int32_t t)
{
    return _mm_set1_epi8(static_cast<char>(t ^ 0x80));
}
inline __m128i byte_passes(__m128i px, __m128i flipped_t, bool above)
{
    const __m128i v = _mm_xor_si128(px, _mm_set1_epi8(static_cast<char>(0x80)));
    return above ? _mm_cmpgt_epi8(v, flipped_t) : _mm_cmplt_epi8(v, flipped_t);
}

// a where mask is clear, b where it is set.
inline __m128i select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_andnot_si128(mask, a), _mm_and_si128(mask, b));
}

// Runs vec(i) for i = first, first + 4, ... while four pixels remain up to last, then
// one(i) for the rest.
template <typename Vec, typename One>
void over(int64_t first, int64_t last, Vec vec, One one)
{
    int64_t i = first;
    for (; i + 3 <= last; i += 4)
        vec(i);
    for (; i <= last; ++i)
        one(i);
}

// The pixel tests of copy_where and outline_where select bytes of pixels by their index in
// the frame: test.four(i) gives the byte masks of pixels i .. i + 3, test.one(i) that of
// pixel i (all ones where the test holds).

// The bytes of each src pixel that the test selects replace those of dst.
template <typename Test>
void copy_where(uint32_t *dst, const uint32_t *src, const Test &test)
{
    over(
        0, frame_pixels() - 1,
        [&](int64_t i) { store(dst + i, select(test.four(i), load(dst + i), load(src + i))); },
        [&](int64_t i) {
            const uint32_t m = test.one(i);
            dst[i] = (dst[i] & ~m) | (src[i] & m);
        });
}

// For the pixels of index W + 1 through (H - 1) W - 2 (row 0, row H - 1, the first pixel
// of row 1 and the last of row H - 2 are left): the bytes of dst that the test selects in
// one of the four neighbours (index - 1, + 1, - W, + W) take colour's. The neighbours are
// taken in linear order, so a row's first pixel has the last of the row above on its left.
template <typename Test>
void outline_where(uint32_t *dst, uint32_t colour, const Test &test)
{
    const int64_t w = render_size.width, last = (int64_t{render_size.height} - 1) * w - 2;
    const __m128i cv = _mm_set1_epi32(static_cast<int32_t>(colour));
    over(
        w + 1, last,
        [&](int64_t i) {
            const __m128i m = _mm_or_si128(_mm_or_si128(test.four(i - 1), test.four(i + 1)),
                                           _mm_or_si128(test.four(i - w), test.four(i + w)));
            store(dst + i, select(m, load(dst + i), cv));
        },
        [&](int64_t i) {
            const uint32_t m = test.one(i - 1) | test.one(i + 1) | test.one(i - w) | test.one(i + w);
            dst[i] = (dst[i] & ~m) | (colour & m);
        });
}

// Whole-pixel masks from a per-pixel flag: four(i) and one(i) for a flag(i) that is all
// ones or zero.
template <typename Flag>
struct flag_test {
    Flag flag;
    __m128i four(int64_t i) const
    {
        return _mm_setr_epi32(int32_t(flag(i)), int32_t(flag(i + 1)), int32_t(flag(i + 2)), int32_t(flag(i + 3)));
    }
    uint32_t one(int64_t i) const { return flag(i); }
};
template <typename Flag>
flag_test<Flag> flag_test_of(Flag flag)
{
    return {flag};
}

// Whole-pixel masks from a byte plane of the frame's size holding 0 or 0xFF per pixel.
struct plane_test {
    const uint8_t *plane;
    __m128i four(int64_t i) const
    {
        int32_t bytes;
        std::memcpy(&bytes, plane + i, 4);
        const __m128i b = _mm_cvtsi32_si128(bytes);
        const __m128i pairs = _mm_unpacklo_epi8(b, b);
        return _mm_unpacklo_epi16(pairs, pairs);
    }
    uint32_t one(int64_t i) const { return 0x01010101u * plane[i]; }
};

} // namespace fader_pixels
