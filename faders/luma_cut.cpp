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

} // namespace

void luma_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above)
{
    const __m128i tv = _mm_set1_epi32(t);
    over(
        0, frame_pixels() - 1,
        [&](int64_t i) {
            const __m128i s = load(src + i);
            store(dst + i, select(sum_passes(s, tv, above), load(dst + i), s));
        },
        [&](int64_t i) {
            if (passes(key_sum(src[i]), t, above))
                dst[i] = src[i];
        });
}

void luma_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour)
{
    const int64_t w = render_size.width, last = (int64_t{render_size.height} - 1) * w - 2;
    const __m128i tv = _mm_set1_epi32(t), cv = _mm_set1_epi32(static_cast<int32_t>(colour));
    over(
        w + 1, last,
        [&](int64_t i) {
            const __m128i m = _mm_or_si128(
                _mm_or_si128(sum_passes(load(src + i - 1), tv, above), sum_passes(load(src + i + 1), tv, above)),
                _mm_or_si128(sum_passes(load(src + i - w), tv, above), sum_passes(load(src + i + w), tv, above)));
            store(dst + i, select(m, load(dst + i), cv));
        },
        [&](int64_t i) {
            auto at = [&](int64_t j) { return passes(key_sum(src[j]), t, above); };
            if (at(i - 1) || at(i + 1) || at(i - w) || at(i + w))
                dst[i] = colour;
        });
}

void channel_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above)
{
    const __m128i tv = flipped_bytes(t), colours = _mm_set1_epi32(0x00FFFFFF);
    over(
        0, frame_pixels() - 1,
        [&](int64_t i) {
            const __m128i s = load(src + i);
            store(dst + i, select(_mm_and_si128(byte_passes(s, tv, above), colours), load(dst + i), s));
        },
        [&](int64_t i) {
            const uint32_t m = channel_mask(src[i], t, above);
            dst[i] = (dst[i] & ~m) | (src[i] & m);
        });
}

void channel_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour)
{
    const int64_t w = render_size.width, last = (int64_t{render_size.height} - 1) * w - 2;
    const __m128i tv = flipped_bytes(t), colours = _mm_set1_epi32(0x00FFFFFF);
    const __m128i cv = _mm_set1_epi32(static_cast<int32_t>(colour));
    over(
        w + 1, last,
        [&](int64_t i) {
            const __m128i m = _mm_or_si128(
                _mm_or_si128(byte_passes(load(src + i - 1), tv, above), byte_passes(load(src + i + 1), tv, above)),
                _mm_or_si128(byte_passes(load(src + i - w), tv, above), byte_passes(load(src + i + w), tv, above)));
            store(dst + i, select(_mm_and_si128(m, colours), load(dst + i), cv));
        },
        [&](int64_t i) {
            const uint32_t m = channel_mask(src[i - 1], t, above) | channel_mask(src[i + 1], t, above) |
                               channel_mask(src[i - w], t, above) | channel_mask(src[i + w], t, above);
            dst[i] = (dst[i] & ~m) | (colour & m);
        });
}
