// One row of a stored TGA picture as 32-bit pixels, for callers that convert a picture row by
// row instead of decoding it whole.
#include "gfx/tga.h"

#include "gfx/pixelops_avx2.h"

#include <immintrin.h>

#include <cstring>

namespace {

// Four 24-bit pixels a step, as long as the 16 bytes read stay within the row; returns the
// pixels done.
__attribute__((target("ssse3"))) int32_t row_from_24_bit(const uint8_t *in, uint32_t *out, int32_t w, uint32_t alpha)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i a = _mm_set1_epi32(static_cast<int>(alpha));
    int32_t x = 0;
    for (; 3 * x + 16 <= 3 * w; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_or_si128(_mm_shuffle_epi8(bytes, spread), a));
    }
    return x;
}

} // namespace

void tga_stored_row(const tga_stored &stored, int32_t r, uint32_t *out, bool alpha)
{
    const int32_t w = stored.width;
    // Rows are stored bottom-up.
    const int64_t stored_row = int64_t(stored.height) - 1 - r;
    if (stored.image_type == 2) {
        const int in_bytes = stored.depth / 8;
        const uint8_t *in = stored.body + stored_row * w * in_bytes;
        if (in_bytes == 4) {
            std::memcpy(out, in, static_cast<size_t>(w) * 4);
            if (!alpha)
                for (int32_t x = 0; x < w; ++x)
                    out[x] &= 0x00FFFFFFu;
            return;
        }
        const uint32_t a = alpha ? 0xFF000000u : 0;
        int32_t x = pixel_avx::available() ? row_from_24_bit(in, out, w, a) : 0;
        for (; x < w; ++x)
            out[x] = a | uint32_t(in[3 * x]) | uint32_t(in[3 * x + 1]) << 8 | uint32_t(in[3 * x + 2]) << 16;
        return;
    }
    // Grey values, or colour map indices after the 768-byte map, kept as 255 - index.
    const bool mapped = stored.image_type == 1;
    const uint8_t *in = stored.body + (mapped ? 768 : 0) + stored_row * w;
    const uint8_t flip = mapped ? 255 : 0;
    for (int32_t x = 0; x < w; ++x)
        out[x] = uint8_t(in[x] ^ flip) * 0x010101u;
}
