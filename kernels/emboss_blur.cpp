// Contrast-driven ring blur.
#include "kernels/emboss_blur.h"

#include "gfx/picture.h"
#include "kernels/channel_frames.h"
#include "kernels/ring_samples.h"

#include <cstddef>

using kernel_detail::ring;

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
