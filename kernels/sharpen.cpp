// The sharpening filter: scalar at the frame's left and right columns, four pixels at a
// time with SSE2 between them.
#include "kernels/sharpen.h"

#include "gfx/picture.h"

#include <emmintrin.h>

#include <algorithm>

namespace {

// Each of the shifts 0, 8 and 16 isolates one colour byte, and alpha is seeded from c so the loop
// never touches it. The arithmetic is signed because the sum can go negative: c = 10 among
// neighbours of 50 gives 50 - 200 = -150, held to 0.
uint32_t sharpen_pixel(uint32_t c, uint32_t l, uint32_t r, uint32_t u, uint32_t d)
{
    uint32_t out = c & 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
        auto at = [sh](uint32_t p) { return static_cast<int32_t>((p >> sh) & 255); };
        const int32_t v = 5 * at(c) - at(l) - at(r) - at(u) - at(d);
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << sh;
    }
    return out;
}

// 5 c - (l + r + u + d) in 16-bit lanes (-1020..1275).
inline __m128i sharpen16(__m128i c, __m128i l, __m128i r, __m128i u, __m128i d)
{
    const __m128i five_c = _mm_add_epi16(_mm_slli_epi16(c, 2), c);
    return _mm_sub_epi16(five_c, _mm_add_epi16(_mm_add_epi16(l, r), _mm_add_epi16(u, d)));
}

// Reads s[-1] to s[4], so the caller must leave a pixel of the row on both sides of the four.
__m128i sharpen4(const uint32_t *s, const uint32_t *up, const uint32_t *down)
{
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    const __m128i c = load(s), l = load(s - 1), r = load(s + 1), u = load(up), d = load(down);
    // Interleaving with zero widens bytes to 16-bit lanes, pixels 0 and 1 in lo, 2 and 3 in hi.
    const __m128i lo = sharpen16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(l, zero), _mm_unpacklo_epi8(r, zero),
                                 _mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = sharpen16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(l, zero), _mm_unpackhi_epi8(r, zero),
                                 _mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // The unsigned pack saturates to 0..255, which matches the clamp in sharpen_pixel. The alpha
    // lanes were filtered too, so they are masked out and taken from c.
    return _mm_or_si128(_mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi)), _mm_and_si128(alpha, c));
}

} // namespace

void frame_sharpen(uint32_t *dst, const uint32_t *src)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t *s = src + static_cast<size_t>(y) * w;
        const uint32_t *up = src + static_cast<size_t>(std::max(y - 1, 0)) * w;
        const uint32_t *down = src + static_cast<size_t>(std::min(y + 1, h - 1)) * w;
        uint32_t *out = dst + static_cast<size_t>(y) * w;
        auto one = [&](int32_t x) {
            out[x] = sharpen_pixel(s[x], s[std::max(x - 1, 0)], s[std::min(x + 1, w - 1)], up[x], down[x]);
        };
        one(0);
        int32_t x = 1;
        // The bound keeps the right-neighbour load inside the row. With w = 10 the vector steps
        // start at x = 1 and 5, and x = 9 is left to the scalar loop.
        for (; x + 4 <= w - 1; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), sharpen4(s + x, up + x, down + x));
        for (; x < w; ++x)
            one(x);
    }
}
