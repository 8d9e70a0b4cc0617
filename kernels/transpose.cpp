// Pixel block transposition in SSE2 registers.
#include "kernels/transpose.h"

#include <emmintrin.h>

#include <algorithm>

namespace {

// Writes whole pixels, or, with a keep mask, the bytes of src outside it over the bytes of
// dst inside it.
struct whole {
    void operator()(uint32_t *at, __m128i v) const { _mm_storeu_si128(reinterpret_cast<__m128i *>(at), v); }
    void operator()(uint32_t *at, uint32_t p) const { *at = p; }
};
// Merges instead of overwriting, so it has to read dst first. A keep of 0xFF000000 leaves the
// alpha in dst and takes the three colour bytes from src.
struct keeping {
    uint32_t keep;
    void operator()(uint32_t *at, __m128i v) const
    {
        const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i merged = _mm_or_si128(_mm_and_si128(old, mask), _mm_andnot_si128(mask, v));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at), merged);
    }
    void operator()(uint32_t *at, uint32_t p) const { *at = (*at & keep) | (p & ~keep); }
};

// The traversal is shared by both public functions; store decides how a pixel lands, and needs one
// overload for four pixels and one for a single pixel.
template <typename Store>
void transpose(uint32_t *dst, size_t dst_stride, const uint32_t *src, size_t src_stride, int w, int h, Store store)
{
    // A multiple of 4, so the 4 x 4 blocks never straddle a tile boundary.
    constexpr int tile = 32;
    const int w4 = w & ~3, h4 = h & ~3;
    auto at = [](auto *p, int x, int y, size_t stride) { return p + static_cast<size_t>(y) * stride + x; };
    for (int y0 = 0; y0 < h4; y0 += tile)
        for (int x0 = 0; x0 < w4; x0 += tile)
            for (int y = y0; y < std::min(y0 + tile, h4); y += 4)
                for (int x = x0; x < std::min(x0 + tile, w4); x += 4) {
                    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at(src, x, y, src_stride)));
                    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at(src, x, y + 1, src_stride)));
                    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at(src, x, y + 2, src_stride)));
                    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at(src, x, y + 3, src_stride)));
                    // Name the rows a, b, c and d. Then t0 = a0 b0 a1 b1 and t2 = c0 d0 c1 d1, and
                    // joining their low halves gives a0 b0 c0 d0, which is column 0; the high
                    // halves give column 1. t1 and t3 yield columns 2 and 3 likewise.
                    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpackhi_epi32(r0, r1);
                    const __m128i t2 = _mm_unpacklo_epi32(r2, r3), t3 = _mm_unpackhi_epi32(r2, r3);
                    // The coordinates are swapped here: source column x becomes dst row x,
                    // starting at pixel y.
                    store(at(dst, y, x, dst_stride), _mm_unpacklo_epi64(t0, t2));
                    store(at(dst, y, x + 1, dst_stride), _mm_unpackhi_epi64(t0, t2));
                    store(at(dst, y, x + 2, dst_stride), _mm_unpacklo_epi64(t1, t3));
                    store(at(dst, y, x + 3, dst_stride), _mm_unpackhi_epi64(t1, t3));
                }
    for (int y = 0; y < h; ++y)
        for (int x = y < h4 ? w4 : 0; x < w; ++x)
            store(dst + static_cast<size_t>(x) * dst_stride + y, src[static_cast<size_t>(y) * src_stride + x]);
}

} // namespace

void transpose_pixels(uint32_t *dst, size_t dst_stride, const uint32_t *src, size_t src_stride, int w, int h)
{
    transpose(dst, dst_stride, src, src_stride, w, h, whole{});
}

void transpose_pixels_keeping(uint32_t *dst, size_t dst_stride, const uint32_t *src, size_t src_stride, int w, int h,
                              uint32_t keep)
{
    transpose(dst, dst_stride, src, src_stride, w, h, keeping{keep});
}
