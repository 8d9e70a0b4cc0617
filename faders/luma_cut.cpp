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

// The test of luma cuts on src: the pixel's B + G + R passes t (the whole pixel counts).
struct sum_test {
    const uint32_t *src;
    int32_t t;
    bool above;
    __m128i tv = _mm_set1_epi32(t);
    __m128i four(int64_t i) const { return sum_passes(load(src + i), tv, above); }
    uint32_t one(int64_t i) const { return passes(key_sum(src[i]), t, above) ? 0xFFFFFFFFu : 0u; }
};

// The test of channel cuts on src: each of B, G and R that passes t counts by itself.
struct channel_test {
    const uint32_t *src;
    int32_t t;
    bool above;
    __m128i tv = flipped_bytes(t);
    __m128i four(int64_t i) const
    {
        return _mm_and_si128(byte_passes(load(src + i), tv, above), _mm_set1_epi32(0x00FFFFFF));
    }
    uint32_t one(int64_t i) const { return channel_mask(src[i], t, above); }
};

} // namespace

void luma_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above)
{
    copy_where(dst, src, sum_test{src, t, above});
}

void luma_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour)
{
    outline_where(dst, colour, sum_test{src, t, above});
}

void channel_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above)
{
    copy_where(dst, src, channel_test{src, t, above});
}

void channel_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour)
{
    outline_where(dst, colour, channel_test{src, t, above});
}
