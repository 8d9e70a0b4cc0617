#include "faders/luma_cut.h"

#include "faders/pixels.h"

using namespace fader_pixels;

namespace {

inline bool passes(int32_t v, int32_t t, bool above)
{
    return above ? v > t : v < t;
}

// The bytes of p (B, G, R) that pass t, as a byte mask.
inline uint32_t channel_mask(uint32_t p, int32_t t, bool above)
{
    uint32_t m = 0;
    for (int sh = 0; sh < 24; sh += 8)
        if (passes(int32_t((p >> sh) & 0xFF), t, above))
            m |= 0xFFu << sh;
    return m;
}

// The test of luma cuts: the pixel's B + G + R passes t (the whole pixel counts).
struct sum_test {
    int32_t t;
    bool above;
    __m128i tv = _mm_set1_epi32(t);
    __m128i four(__m128i px) const { return sum_passes(px, tv, above); }
    uint32_t one(uint32_t px) const { return passes(key_sum(px), t, above) ? 0xFFFFFFFFu : 0u; }
};

// The test of channel cuts: each of B, G and R that passes t counts by itself.
struct channel_test {
    int32_t t;
    bool above;
    __m128i tv = flipped_bytes(t);
    __m128i four(__m128i px) const { return _mm_and_si128(byte_passes(px, tv, above), _mm_set1_epi32(0x00FFFFFF)); }
    uint32_t one(uint32_t px) const { return channel_mask(px, t, above); }
};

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

// The bytes of each src pixel that the test selects replace those of dst.
template <typename Test>
void copy_where(uint32_t *dst, const uint32_t *src, const Test &test)
{
    over(
        0, frame_pixels() - 1,
        [&](int64_t i) {
            const __m128i s = load(src + i);
            store(dst + i, select(test.four(s), load(dst + i), s));
        },
        [&](int64_t i) {
            const uint32_t m = test.one(src[i]);
            dst[i] = (dst[i] & ~m) | (src[i] & m);
        });
}

// For the pixels of index W + 1 through (H - 1) W - 2: the bytes of dst that the test
// selects in one of the four neighbours in src (index - 1, + 1, - W, + W) take colour's.
template <typename Test>
void outline(uint32_t *dst, const uint32_t *src, uint32_t colour, const Test &test)
{
    const int64_t w = render_size.width, last = (int64_t{render_size.height} - 1) * w - 2;
    const __m128i cv = _mm_set1_epi32(static_cast<int32_t>(colour));
    over(
        w + 1, last,
        [&](int64_t i) {
            const __m128i m = _mm_or_si128(_mm_or_si128(test.four(load(src + i - 1)), test.four(load(src + i + 1))),
                                           _mm_or_si128(test.four(load(src + i - w)), test.four(load(src + i + w))));
            store(dst + i, select(m, load(dst + i), cv));
        },
        [&](int64_t i) {
            const uint32_t m = test.one(src[i - 1]) | test.one(src[i + 1]) | test.one(src[i - w]) | test.one(src[i + w]);
            dst[i] = (dst[i] & ~m) | (colour & m);
        });
}

} // namespace

void luma_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above)
{
    copy_where(dst, src, sum_test{t, above});
}

void luma_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour)
{
    outline(dst, src, colour, sum_test{t, above});
}

void channel_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above)
{
    copy_where(dst, src, channel_test{t, above});
}

void channel_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour)
{
    outline(dst, src, colour, channel_test{t, above});
}
