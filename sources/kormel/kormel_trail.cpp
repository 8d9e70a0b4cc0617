// The about screen's fire trail and composite: the feedback image faded by the zoomed lines
// and blurred upwards, the glow and both logos added into the frame, and the final key of
// the scaled layer. Each is a pass over rows of plain byte or pixel loops, which the compiler
// turns into vector code (AVX2 where the processor has it: run_vectorised); the composite's
// chain of four held additions is written out for AVX2, whose saturating byte addition is one
// step. The rows a step needs stay in the cache between the steps.
#include "sources/kormel/kormel_internal.h"

#include "gfx/gradient.h"
#include "gfx/vector_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace {

using vector_lanes::run_vectorised;

const uint8_t *bytes_of(const uint32_t *p)
{
    return reinterpret_cast<const uint8_t *>(p);
}

uint8_t *bytes_of(uint32_t *p)
{
    return reinterpret_cast<uint8_t *>(p);
}

// The feedback image's row faded by the lines' row, n bytes: pix_add_sat_fade at level 130,
// the smaller of 255 and line + feedback x 125 / 128, rounded down.
[[gnu::always_inline]] inline void fade_row(const uint8_t *feedback, const uint8_t *lines, uint8_t *out, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = lines[i] + (feedback[i] * 125u >> 7);
        out[i] = static_cast<uint8_t>(s > 255 ? 255 : s);
    }
}

// The blur's bytes 4 .. n - 5 (pixels 1 .. width - 2) of out from a row and the row below
// it, each byte on its own; the sum is at most 8 x 255, so the eighth fits a byte.
[[gnu::always_inline]] inline void blur_row(const uint8_t *row, const uint8_t *below, uint8_t *out, size_t n)
{
    for (size_t i = 4; i + 4 < n; ++i)
        out[i] = static_cast<uint8_t>((row[i - 4] + row[i + 4] + 2 * (below[i - 4] + below[i] + below[i + 4])) >> 3);
}

// Each byte times factor / 256, rounded down.
[[gnu::always_inline]] inline void scale_row(const uint8_t *src, uint32_t factor, uint8_t *out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(src[i] * factor >> 8);
}

// v x 127 / 128 rounded down, in byte arithmetic, which vector code does 32 bytes at a time:
// v less 1 from 1 on and less 2 from 129 on (each less taken as a minimum, which the vector
// code has for bytes).
[[gnu::always_inline]] inline uint8_t times_127_128(uint8_t v)
{
    const auto above_128 = static_cast<uint8_t>(std::max<uint8_t>(v, 128) - 128);
    return static_cast<uint8_t>(v - std::min<uint8_t>(v, 1) - std::min<uint8_t>(above_128, 1));
}

// a + b held to 255.
[[gnu::always_inline]] inline uint8_t add_held(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>(std::min<uint8_t>(a, static_cast<uint8_t>(255 - b)) + b);
}

// The composite's byte: the feedback image's, faded twice by the glow, then by the blurred
// and the sharp logo (pix_add_sat_fade at level 128 each: the smaller of 255 and that byte
// + v x 127 / 128). The blurred logo's alpha bytes are the glow's: alpha holds 255 at the
// alpha bytes and 0 at the others.
[[gnu::always_inline]] inline void compose_row(const uint8_t *feedback, const uint8_t *glow, const uint8_t *blurred,
                                               const uint8_t *alpha, const uint8_t *sharp, uint8_t *out, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t g = glow[i], b = static_cast<uint8_t>((glow[i] & alpha[i]) | (blurred[i] & ~alpha[i]));
        uint8_t v = add_held(g, times_127_128(feedback[i]));
        v = add_held(g, times_127_128(v));
        v = add_held(b, times_127_128(v));
        out[i] = add_held(sharp[i], times_127_128(v));
    }
}

// times_127_128 of 32 bytes: v less 1 from 1 on and less 1 more from 129 on.
__attribute__((target("avx2"))) inline __m256i times_127_128_lanes(__m256i v)
{
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i above_128 = _mm256_subs_epu8(v, _mm256_set1_epi8(static_cast<char>(128)));
    return _mm256_sub_epi8(v, _mm256_add_epi8(_mm256_min_epu8(v, one), _mm256_min_epu8(above_128, one)));
}

__attribute__((target("avx2"))) inline __m256i lanes_at(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// compose_row 32 bytes a step with AVX2's saturating byte additions, the rest as above; the
// alpha bytes are every fourth from the first (rows start at a pixel).
__attribute__((target("avx2"))) void compose_row_avx2(const uint8_t *feedback, const uint8_t *glow,
                                                      const uint8_t *blurred, const uint8_t *alpha,
                                                      const uint8_t *sharp, uint8_t *out, size_t n)
{
    const __m256i alpha_bytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i g = lanes_at(glow + i), b = _mm256_blendv_epi8(lanes_at(blurred + i), g, alpha_bytes);
        __m256i v = _mm256_adds_epu8(g, times_127_128_lanes(lanes_at(feedback + i)));
        v = _mm256_adds_epu8(g, times_127_128_lanes(v));
        v = _mm256_adds_epu8(b, times_127_128_lanes(v));
        v = _mm256_adds_epu8(lanes_at(sharp + i), times_127_128_lanes(v));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), v);
    }
    compose_row(feedback + i, glow + i, blurred + i, alpha + i, sharp + i, out + i, n - i);
}

// The key's threshold: B + G + R above T(250) = 765 - 3 x 250.
constexpr uint32_t key_threshold = 765 - 3 * 250;

[[gnu::always_inline]] inline bool bright(uint32_t p)
{
    return (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) > key_threshold;
}

// All ones where the layer's pixel is bright, else 0.
[[gnu::always_inline]] inline void bright_row(const uint32_t *layer, uint32_t *mask, int32_t w)
{
    for (int32_t i = 0; i < w; ++i)
        mask[i] = bright(layer[i]) ? 0xFFFFFFFFu : 0;
}

// A bright layer pixel replaces the frame's; without outline (the first and last rows).
[[gnu::always_inline]] inline void key_copy_row(uint32_t *z, const uint32_t *layer, const uint32_t *own, int32_t w)
{
    for (int32_t i = 0; i < w; ++i)
        z[i] = (layer[i] & own[i]) | (z[i] & ~own[i]);
}

// The same with the outline, for the columns 1 .. w - 2 of a row between others.
[[gnu::always_inline]] inline void key_outline_row(uint32_t *z, const uint32_t *layer, const uint32_t *up,
                                                   const uint32_t *own, const uint32_t *down, int32_t w)
{
    for (int32_t i = 1; i + 1 < w; ++i) {
        const uint32_t near = up[i] | down[i] | own[i - 1] | own[i + 1];
        z[i] = (layer[i] & own[i]) | (z[i] & ~near & ~own[i]);
    }
}

} // namespace

void kormel_feedback_blur(uint32_t *pixels, int32_t width, int32_t height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const size_t w = static_cast<size_t>(width), n = w * 4;
    // Row y - 1 is written from rows y and y + 1, which later steps still read unchanged.
    for (int32_t y = 1; y + 1 < height; ++y) {
        uint32_t *row = pixels + static_cast<size_t>(y) * w;
        run_vectorised<blur_row>(bytes_of(row), bytes_of(row + w), bytes_of(row - w), n);
    }
    std::memset(pixels, 0, n);
    std::memset(pixels + static_cast<size_t>(height - 1) * w, 0, n);
    for (int32_t y = 0; y < height; ++y) {
        pixels[static_cast<size_t>(y) * w] = 0;
        pixels[static_cast<size_t>(y) * w + w - 1] = 0;
    }
}

void kormel_trail_compose(uint32_t *z, const uint32_t *sharp, const uint32_t *blurred, const uint32_t *old_glow)
{
    const int32_t w = kormel_buffers.width, h = kormel_buffers.height;
    const size_t width = static_cast<size_t>(w), n = width * 4;
    uint32_t *feedback = kormel_buffers.feedback;
    uint32_t *const scratch = kormel_buffers.rows;
    const auto scratch_row = [&](int32_t k) { return scratch + static_cast<size_t>(k) * width; };

    // Faded row k in scratch row k mod 3, made when first asked for: the blur of row r reads
    // the faded rows r + 1 and r + 2, both still untouched in the feedback image and in z.
    int32_t faded_rows[3] = {-1, -1, -1};
    const auto faded = [&](int32_t k) {
        uint32_t *slot = scratch_row(kormel_row_faded + k % 3);
        if (faded_rows[k % 3] != k) {
            const size_t at = static_cast<size_t>(k) * width;
            run_vectorised<fade_row>(bytes_of(feedback + at), bytes_of(z + at), bytes_of(slot), n);
            faded_rows[k % 3] = k;
        }
        return bytes_of(slot);
    };

    const int32_t half = h / 2;
    const uint32_t *middle = sharp + static_cast<size_t>(half > 0 ? half - 1 : 0) * width;
    uint32_t *glow = scratch_row(kormel_row_glow);
    uint32_t *alpha = scratch_row(kormel_row_alpha);
    std::fill(alpha, alpha + width, 0xFF000000u);
    for (int32_t r = 0; r < h; ++r) {
        const size_t at = static_cast<size_t>(r) * width;
        // The feedback image's row as the blur leaves it: the outer rows and columns 0, row
        // h - 2 faded only.
        uint32_t *f = feedback + at;
        if (r == 0 || r == h - 1) {
            std::memset(f, 0, n);
        } else {
            if (r == h - 2)
                std::memcpy(f, faded(r), n);
            else
                run_vectorised<blur_row>(faded(r + 1), faded(r + 2), bytes_of(f), n);
            f[0] = 0;
            f[width - 1] = 0;
        }

        const uint32_t *g = old_glow;
        if (r < 2 * half) {
            const bool rising = r < half;
            run_vectorised<scale_row>(bytes_of(middle), gradient_factor(rising ? 1 : 2, half, rising ? r : r - half),
                                      bytes_of(glow), n);
            g = glow;
        }
        if (vector_lanes::avx2_lanes())
            compose_row_avx2(bytes_of(f), bytes_of(g), bytes_of(blurred + at), bytes_of(alpha), bytes_of(sharp + at),
                             bytes_of(z + at), n);
        else
            compose_row(bytes_of(f), bytes_of(g), bytes_of(blurred + at), bytes_of(alpha), bytes_of(sharp + at),
                        bytes_of(z + at), n);
    }
}

void kormel_key_over(uint32_t *z, const uint32_t *scaled)
{
    const int32_t w = kormel_buffers.width, h = kormel_buffers.height;
    const size_t width = static_cast<size_t>(w);
    uint32_t *const scratch = kormel_buffers.rows;

    // The bright mask of row k in scratch row k mod 3, made when first asked for.
    int32_t mask_rows[3] = {-1, -1, -1};
    const auto mask = [&](int32_t k) {
        uint32_t *slot = scratch + static_cast<size_t>(kormel_row_bright + k % 3) * width;
        if (mask_rows[k % 3] != k) {
            run_vectorised<bright_row>(scaled + static_cast<size_t>(k) * width, slot, w);
            mask_rows[k % 3] = k;
        }
        return slot;
    };

    // The outline's pixels by linear index, and the key of one pixel by it, for the columns
    // whose neighbours run across the row ends.
    const int64_t first = int64_t{w} + 1, last = int64_t{h - 1} * w - 2;
    const auto key_pixel = [&](int64_t i) {
        if (bright(scaled[i]))
            z[i] = scaled[i];
        else if (i >= first && i <= last &&
                 (bright(scaled[i - 1]) || bright(scaled[i + 1]) || bright(scaled[i - w]) || bright(scaled[i + w])))
            z[i] = 0;
    };

    for (int32_t r = 0; r < h; ++r) {
        const size_t at = static_cast<size_t>(r) * width;
        if (r == 0 || r == h - 1) {
            run_vectorised<key_copy_row>(z + at, scaled + at, mask(r), w);
            continue;
        }
        run_vectorised<key_outline_row>(z + at, scaled + at, mask(r - 1), mask(r), mask(r + 1), w);
        key_pixel(static_cast<int64_t>(at));
        if (w > 1)
            key_pixel(static_cast<int64_t>(at + width - 1));
    }
}
