// Pixel moves: table remap, luma displacement and deinterlacing.
#include "gfx/pixelops.h"
#include "gfx/pixelops_lanes.h"
#include "gfx/pixelops_avx2.h"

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
    // Four fetch offsets at a time in 16-bit lanes. A pixel widened to lanes B G R A plus
    // the same lanes moved down by one gives B + G and G + R side by side; their low 16-bit
    // products with the amount, shifted by 9, are dx and dy. The position is held to the
    // frame and becomes sy * w + sx in one multiply-add with (1, w), which needs sizes
    // below 32640 (x + dx stays a signed 16-bit value).
    const bool vector_offsets = w < 32640 && h < 32640;
    // Sixteen or eight at a time in 16-bit lanes where the sizes fit in them.
    const bool sizes16 = w < 32768 && h < 32768;
    const bool sixteen = sizes16 && w >= 16 && pixel_avx::available512();
    const bool eight = !sixteen && sizes16 && w >= 8 && pixel_avx::available();
    const __m128i av = _mm_set1_epi16(static_cast<int16_t>(a));
    const __m128i last = _mm_setr_epi16(int16_t(w - 1), int16_t(h - 1), 0, 0, int16_t(w - 1), int16_t(h - 1), 0, 0);
    const __m128i weights = _mm_setr_epi16(1, int16_t(w), 0, 0, 1, int16_t(w), 0, 0);
    const __m128i step = _mm_setr_epi16(4, 0, 0, 0, 4, 0, 0, 0);
    auto offsets2 = [&](__m128i px16, __m128i pos) {
        __m128i sums = _mm_add_epi16(px16, _mm_srli_si128(px16, 2));
        __m128i d = _mm_srli_epi16(_mm_mullo_epi16(sums, av), 9);
        return _mm_madd_epi16(_mm_min_epi16(_mm_add_epi16(d, pos), last), weights);
    };
    for (int32_t y = 0; y < h; ++y) {
        const int64_t at = int64_t{y} * w;
        const uint32_t *p = displacement + at;
        uint32_t *out = dst + at;
        int32_t x = 0;
        if (sixteen)
            x = pixel_avx::displace_luma_row16(out, p, src, y, w, h, a);
        else if (eight)
            x = pixel_avx::displace_luma_row(out, p, src, y, w, h, a);
        if (vector_offsets) {
            const auto y16 = static_cast<int16_t>(y);
            const auto x16 = static_cast<int16_t>(x);
            __m128i pos_lo = _mm_setr_epi16(x16, y16, 0, 0, int16_t(x16 + 1), y16, 0, 0);
            __m128i pos_hi = _mm_setr_epi16(int16_t(x16 + 2), y16, 0, 0, int16_t(x16 + 3), y16, 0, 0);
            for (; x + 4 <= w; x += 4) {
                const __m128i px = load(p + x);
                const __m128 lo = _mm_castsi128_ps(offsets2(lo16(px), pos_lo));
                const __m128 hi = _mm_castsi128_ps(offsets2(hi16(px), pos_hi));
                alignas(16) int32_t offset[4];
                _mm_store_si128(reinterpret_cast<__m128i *>(offset),
                                _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))));
                out[x] = src[offset[0]];
                out[x + 1] = src[offset[1]];
                out[x + 2] = src[offset[2]];
                out[x + 3] = src[offset[3]];
                pos_lo = _mm_add_epi16(pos_lo, step);
                pos_hi = _mm_add_epi16(pos_hi, step);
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
