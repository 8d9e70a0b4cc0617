// Quadtree flattening per colour byte.
#include "kernels/pixelate.h"

#include "gfx/picture.h"

#include <algorithm>
#include <cstddef>

#include <emmintrin.h>

void pixelate_quad_block(uint8_t *byte_ref, int32_t w, int32_t h, int level)
{
    if (w <= 0 || h <= 0)
        return;
    const size_t stride = 4 * static_cast<size_t>(render_size.width);
    int lo = 255, hi = 0;
    uint32_t sum = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t *row = byte_ref + y * stride;
        for (int32_t x = 0; x < w; ++x) {
            int v = row[4 * x];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
            sum += static_cast<uint32_t>(v);
        }
    }
    const int range = hi - lo;
    const bool fill = w >= 3 ? range <= (level & 0xFF) : w == 2 ? range <= 64 : true;
    if (fill) {
        const uint8_t mean = static_cast<uint8_t>(sum / (static_cast<uint32_t>(w) * static_cast<uint32_t>(h)));
        for (int32_t y = 0; y < h; ++y) {
            uint8_t *row = byte_ref + y * stride;
            for (int32_t x = 0; x < w; ++x)
                row[4 * x] = mean;
        }
        return;
    }
    if (w < 3)
        return; // a 2-pixel block of wide range is kept as it is
    const int32_t qw = w >> 1, qh = h >> 1;
    pixelate_quad_block(byte_ref, qw, qh, level);
    pixelate_quad_block(byte_ref + 4 * qw, qw, qh, level);
    pixelate_quad_block(byte_ref + qh * stride, qw, qh, level);
    pixelate_quad_block(byte_ref + qh * stride + 4 * qw, qw, qh, level);
}

namespace {

struct byte_stats {
    int lo[3], hi[3];
    uint32_t sum[3];
};

// Minimum, maximum and sum of B, G and R over a w x h block, four pixels a step in SSE2
// registers and the rest of each row one pixel at a time; both give the same numbers.
byte_stats block_stats(const uint32_t *block, int32_t w, int32_t h, int32_t stride)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_set1_epi8(static_cast<char>(0xFF)), hi = zero, sum = zero;
    byte_stats st = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}};
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t *row = block + static_cast<size_t>(y) * stride;
        int32_t x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
            lo = _mm_min_epu8(lo, v);
            hi = _mm_max_epu8(hi, v);
            const __m128i pairs = _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero));
            sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_unpacklo_epi16(pairs, zero), _mm_unpackhi_epi16(pairs, zero)));
        }
        for (; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = row[x] >> (8 * c) & 0xFF;
                st.lo[c] = std::min(st.lo[c], v);
                st.hi[c] = std::max(st.hi[c], v);
                st.sum[c] += static_cast<uint32_t>(v);
            }
    }
    if (w < 4)
        return st; // no step went through the registers
    alignas(16) uint8_t lo_bytes[16], hi_bytes[16];
    alignas(16) uint32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lo_bytes), lo);
    _mm_store_si128(reinterpret_cast<__m128i *>(hi_bytes), hi);
    _mm_store_si128(reinterpret_cast<__m128i *>(sums), sum);
    for (int c = 0; c < 3; ++c) {
        for (int k = c; k < 16; k += 4) {
            st.lo[c] = std::min<int>(st.lo[c], lo_bytes[k]);
            st.hi[c] = std::max<int>(st.hi[c], hi_bytes[k]);
        }
        st.sum[c] += sums[c];
    }
    return st;
}

// The block step for the colour bytes in mask (bit c = byte c) at once: one pass of
// statistics, fills for the bytes that are flat enough, and the quadrants for the others.
// The bytes are independent, so this equals pixelate_quad_block run on each byte alone.
void quad_block_bytes(uint32_t *block, int32_t w, int32_t h, int level, unsigned mask)
{
    if (w <= 0 || h <= 0 || mask == 0)
        return;
    const int32_t stride = render_size.width;
    const byte_stats st = block_stats(block, w, h, stride);
    uint32_t keep = 0xFFFFFFFFu, put = 0;
    unsigned split = 0;
    for (int c = 0; c < 3; ++c) {
        if (!(mask & 1u << c))
            continue;
        const int range = st.hi[c] - st.lo[c];
        if (w >= 3 ? range <= level : w == 1 || range <= 64) {
            keep &= ~(0xFFu << 8 * c);
            put |= st.sum[c] / (static_cast<uint32_t>(w) * static_cast<uint32_t>(h)) << 8 * c;
        } else if (w >= 3) {
            split |= 1u << c;
        }
    }
    if (put != 0 || keep != 0xFFFFFFFFu)
        for (int32_t y = 0; y < h; ++y) {
            uint32_t *row = block + static_cast<size_t>(y) * stride;
            for (int32_t x = 0; x < w; ++x)
                row[x] = (row[x] & keep) | put;
        }
    if (split == 0)
        return;
    const int32_t qw = w >> 1, qh = h >> 1;
    quad_block_bytes(block, qw, qh, level, split);
    quad_block_bytes(block + qw, qw, qh, level, split);
    quad_block_bytes(block + static_cast<size_t>(qh) * stride, qw, qh, level, split);
    quad_block_bytes(block + static_cast<size_t>(qh) * stride + qw, qw, qh, level, split);
}

} // namespace

void pixelate_interpolate(uint32_t *pixels, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    const int32_t tw = w >> 2, th = h >> 2;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            quad_block_bytes(pixels + static_cast<size_t>(j * th) * w + static_cast<size_t>(i) * tw, tw, th, level & 0xFF,
                             0x7);
}
