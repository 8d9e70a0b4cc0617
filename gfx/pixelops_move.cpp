// Pixel moves: table remap, luma displacement and deinterlacing.
#include "gfx/pixelops.h"
#include "gfx/pixelops_lanes.h"

#include <algorithm>
#include <cstring>

using namespace pixel_lanes;

namespace {

// floor(a / 2) + floor(b / 2) for every byte of n pixels (no carry crosses a byte).
void half_sum_row(uint32_t *out, const uint32_t *a, const uint32_t *b, int32_t n)
{
    const __m128i low7 = _mm_set1_epi8(0x7F);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i x = _mm_and_si128(_mm_srli_epi16(load(a + i), 1), low7);
        __m128i y = _mm_and_si128(_mm_srli_epi16(load(b + i), 1), low7);
        store(out + i, _mm_add_epi8(x, y));
    }
    for (; i < n; ++i)
        out[i] = ((a[i] >> 1) & 0x7F7F7F7Fu) + ((b[i] >> 1) & 0x7F7F7F7Fu);
}

// Copies rows first, first + 2, ... and fills the row between each pair of copied rows.
void deinterlace(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int32_t first)
{
    if (w < 1 || h < 1)
        return;
    const int64_t pairs = int64_t{h} / 2 - 1;
    auto row = [w](auto *base, int64_t y) { return base + y * w; };
    for (int64_t k = 0; k < pairs; ++k) {
        const int64_t top = 2 * k + first, bottom = top + 2;
        if (dst != src) {
            std::memcpy(row(dst, top), row(src, top), size_t(w) * 4);
            std::memcpy(row(dst, bottom), row(src, bottom), size_t(w) * 4);
        }
        half_sum_row(row(dst, top + 1), row(dst, top), row(dst, bottom), w);
    }
}

} // namespace

void pix_remap(const uint32_t *src, uint32_t *dst, const int32_t *table)
{
    const int64_t n = frame_pixels();
    const auto *base = reinterpret_cast<const uint8_t *>(src);
    for (int64_t i = 0; i < n; ++i)
        std::memcpy(dst + i, base + table[i], 4);
}

void pix_displace_luma(uint32_t *dst, const uint32_t *src, const uint32_t *displacement, int32_t amount)
{
    const int32_t w = render_size.width, h = render_size.height;
    const uint32_t a = static_cast<uint32_t>(amount) & 0xFF;
    const auto a16 = static_cast<int16_t>(a);
    // Four fetch offsets at a time: the offsets from the displacement bytes, then the
    // position held to the frame and turned into sy * w + sx by one multiply-add of the
    // 16-bit pair (sx, sy) with (1, w), which needs w and h below 32768.
    const bool vector_offsets = w < 32768 && h < 32768;
    const __m128i for_dx = _mm_setr_epi16(a16, a16, 0, 0, a16, a16, 0, 0);
    const __m128i for_dy = _mm_setr_epi16(0, a16, a16, 0, 0, a16, a16, 0);
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    const __m128i last_x = _mm_set1_epi32(w - 1), last_y = _mm_set1_epi32(h - 1);
    const __m128i row_weights = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(w) << 16) | 1u));
    auto held = [](__m128i v, __m128i last) {
        __m128i over = _mm_cmpgt_epi32(v, last);
        return _mm_or_si128(_mm_and_si128(over, last), _mm_andnot_si128(over, v));
    };
    for (int32_t y = 0; y < h; ++y) {
        const int64_t at = int64_t{y} * w;
        const uint32_t *p = displacement + at;
        uint32_t *out = dst + at;
        int32_t x = 0;
        if (vector_offsets) {
            const __m128i yv = _mm_set1_epi32(y);
            for (; x + 4 <= w; x += 4) {
                const __m128i px = load(p + x);
                __m128i bg, unused, g, r;
                pixel_sums(px, for_dx, bg, unused);
                pixel_sums(px, for_dy, g, r);
                const __m128i dx = _mm_srli_epi32(_mm_and_si128(bg, low16), 9);
                const __m128i dy = _mm_srli_epi32(_mm_and_si128(_mm_add_epi32(g, r), low16), 9);
                const __m128i sx = held(_mm_add_epi32(dx, _mm_setr_epi32(x, x + 1, x + 2, x + 3)), last_x);
                const __m128i sy = held(_mm_add_epi32(dy, yv), last_y);
                alignas(16) int32_t offset[4];
                _mm_store_si128(reinterpret_cast<__m128i *>(offset),
                                _mm_madd_epi16(_mm_or_si128(sx, _mm_slli_epi32(sy, 16)), row_weights));
                out[x] = src[offset[0]];
                out[x + 1] = src[offset[1]];
                out[x + 2] = src[offset[2]];
                out[x + 3] = src[offset[3]];
            }
        }
        for (; x < w; ++x) {
            const uint32_t v = p[x];
            const uint32_t b = v & 0xFF, g = (v >> 8) & 0xFF, r = (v >> 16) & 0xFF;
            const int32_t dx = static_cast<int32_t>((((b + g) * a) & 0xFFFF) >> 9);
            const int32_t dy = static_cast<int32_t>((((g + r) * a) & 0xFFFF) >> 9);
            const int32_t sx = std::min(x + dx, w - 1), sy = std::min(y + dy, h - 1);
            out[x] = src[int64_t{sy} * w + sx];
        }
    }
}

void pix_deinterlace_even(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h)
{
    deinterlace(src, dst, w, h, 0);
}

void pix_deinterlace_odd(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h)
{
    deinterlace(src, dst, w, h, 1);
}
