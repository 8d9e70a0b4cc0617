// Contrast-driven ring blur.
#include "kernels/emboss_blur.h"

#include "gfx/picture.h"
#include "kernels/channel_frames.h"
#include "kernels/ring_lanes.h"
#include "kernels/ring_samples.h"

#include <cstddef>
#include <cstring>

using kernel_detail::ring;
using kernel_detail::ring_plane;

namespace {

__attribute__((target("avx2"))) inline __m256i load32(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// e = a - b where a >= b, b - a - 1 otherwise, for 32 bytes.
__attribute__((target("avx2"))) inline __m256i contrast_step(__m256i a, __m256i b)
{
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(_mm256_subs_epu8(b, a), _mm256_set1_epi8(1)));
}

// (f(e) >> 1) with f(e) = (e L) / 255 for e in 16-bit lanes: x / 255 = ((x + 1) x 257) >> 16
// for x = 0 .. 255 x 255.
__attribute__((target("avx2"))) inline __m256i half_contrast(__m256i e, __m256i level)
{
    const __m256i x_plus_one = _mm256_add_epi16(_mm256_mullo_epi16(e, level), _mm256_set1_epi16(1));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x_plus_one, _mm256_set1_epi16(257)), 1);
}

// B, G and R of n pixels into value planes and planes of their eighths.
__attribute__((target("avx2"))) void split_with_eighths(const uint32_t *pixels, size_t n, uint8_t *const values[3],
                                                        uint8_t *const q[3])
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const kernel_detail::bgr32 bgr = kernel_detail::split32(pixels + i);
        const __m256i v[3] = {bgr.b, bgr.g, bgr.r};
        for (int c = 0; c < 3; ++c) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(values[c] + i), v[c]);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(q[c] + i), kernel_detail::eighths(v[c]));
        }
    }
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            values[c][i] = static_cast<uint8_t>(pixels[i] >> (8 * c));
            q[c][i] = static_cast<uint8_t>(values[c][i] >> 3);
        }
}

// The radii (f(dh) >> 1) + (f(dv) >> 1) of the interior bytes of a value plane v. Thirty-two
// bytes a step; the last step of a row writes only the row's interior. The first and last
// bytes of those rows get radius 0: their sums are never merged, and the plane may still hold
// sums there from the last frame, large radii that would cost their runs more sweeps.
__attribute__((target("avx2"))) void contrast_radii(const uint8_t *v, int32_t w, int32_t h, int level, uint8_t *radius)
{
    const __m256i zero = _mm256_setzero_si256(), l = _mm256_set1_epi16(static_cast<int16_t>(level));
    for (int32_t y = 1; y < h - 1; ++y) {
        radius[static_cast<size_t>(y) * w] = 0;
        radius[static_cast<size_t>(y) * w + w - 1] = 0;
        for (int32_t x = 1; x < w - 1; x += 32) {
            const uint8_t *at = v + static_cast<size_t>(y) * w + x;
            const __m256i across = contrast_step(load32(at - 1), load32(at + 1));
            const __m256i down = contrast_step(load32(at - w), load32(at + w));
            const __m256i lo = _mm256_add_epi16(half_contrast(_mm256_unpacklo_epi8(across, zero), l),
                                                half_contrast(_mm256_unpacklo_epi8(down, zero), l));
            const __m256i hi = _mm256_add_epi16(half_contrast(_mm256_unpackhi_epi8(across, zero), l),
                                                half_contrast(_mm256_unpackhi_epi8(down, zero), l));
            const __m256i r = _mm256_packus_epi16(lo, hi);
            uint8_t *to = radius + static_cast<size_t>(y) * w + x;
            if (x + 32 <= w - 1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), r);
            } else {
                alignas(32) uint8_t last[32];
                _mm256_store_si256(reinterpret_cast<__m256i *>(last), r);
                std::memcpy(to, last, static_cast<size_t>(w - 1 - x));
            }
        }
    }
}

} // namespace

void emboss_blur(uint32_t **frame_ref, uint32_t **work_ref, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const int l = level & 0xFF;
    // contrast[d + 256] for d = -255..255 (entries 0..255 descend, 256..511 ascend).
    int contrast[512];
    for (int i = 0; i < 256; ++i) {
        contrast[i] = (255 - i) * l / 255;
        contrast[511 - i] = contrast[i];
    }
    if (kernel_detail::ring_lanes_available() && w > 2 && h > 2) {
        // Each byte in planes of its own: values, eighths and radii, then interior sums in
        // place of the radii.
        const size_t n = static_cast<size_t>(w) * h;
        thread_local ring_plane values[3], q[3], radii[3];
        for (int c = 0; c < 3; ++c) {
            values[c].resize(w, h);
            q[c].resize(w, h);
            radii[c].resize(w, h);
        }
        uint8_t *const value_planes[3] = {values[0].data(), values[1].data(), values[2].data()};
        uint8_t *const q_planes[3] = {q[0].data(), q[1].data(), q[2].data()};
        split_with_eighths(*frame_ref, n, value_planes, q_planes);
        for (int c = 0; c < 3; ++c) {
            contrast_radii(values[c].data(), w, h, l, radii[c].data());
            // Whole rows, so that runs start on the plane's cache lines; the sums of the first
            // and last columns (radius 0) are not merged.
            kernel_detail::ring_sums({&q[c], &radii[c], radii[c].data(), w, h, 0, w, 1, h - 1});
        }
        for (int32_t y = 1; y < h - 1; ++y) {
            const size_t at = static_cast<size_t>(y) * w + 1;
            kernel_detail::merge_bytes(*work_ref + at, static_cast<size_t>(w) - 2, radii[0].data() + at,
                                       radii[1].data() + at, radii[2].data() + at);
        }
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    const size_t stride = 4 * static_cast<size_t>(w);
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) {
                int dh = src[at - 4 + c] - src[at + 4 + c];
                int dv = src[at - stride + c] - src[at + stride + c];
                const int32_t r = (contrast[dh + 256] >> 1) + (contrast[dv + 256] >> 1);
                const ring g(x, y, r, w, h, static_cast<ptrdiff_t>(stride), 4);
                const int sum = g.sum(src + at + c, [](uint8_t v) { return v >> 3; });
                dst[at + c] = static_cast<uint8_t>(sum);
            }
        }
    kernel_exchange_frames(frame_ref, work_ref);
}
