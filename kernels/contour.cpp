#include "kernels/contour.h"

#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "kernels/channel_frames.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether values straddle the level: at least one at or below it and one above.
inline bool straddles(int lo, int hi, int level)
{
    return lo <= level && hi > level;
}

void finish(uint32_t **frame_ref, uint32_t **work_ref, uint8_t mode)
{
    if (mode == 0)
        kernel_exchange_frames(frame_ref, work_ref);
    else if (mode == 1)
        pix_add_sat(*frame_ref, *work_ref);
    else if (mode == 2)
        pix_sub_sat(*frame_ref, *work_ref);
}

inline int luma_sum(uint32_t p)
{
    return static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
}

} // namespace

void contour_luma(uint32_t **frame_ref, uint32_t **work_ref, uint8_t step, uint8_t mode)
{
    const int w = render_size.width, h = render_size.height;
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    std::memset(dst, 0, static_cast<size_t>(w) * h * 4);
    if (w >= 2 && h >= 3 && step > 0) {
        const int64_t first = w + 1, last = static_cast<int64_t>(h - 2) * w + (w - 2);
        // A pixel is kept when some level lies in [min, max) of its three neighbours' sums:
        // the same as testing level by level, in one pass.
        for (int64_t q = first; q <= last; ++q) {
            const int a = luma_sum(src[q + 1]), b = luma_sum(src[q - w]), c = luma_sum(src[q + w]);
            const int lo = std::min({a, b, c}), hi = std::max({a, b, c});
            const int spacing = 3 * step;
            // The smallest level at or above lo.
            const int level = lo <= spacing ? spacing : (lo + spacing - 1) / spacing * spacing;
            if (level < 768 && straddles(lo, hi, level))
                dst[q] = src[q];
        }
    }
    finish(frame_ref, work_ref, mode);
}

void contour_rgb(uint32_t **frame_ref, uint32_t **work_ref, uint8_t step, uint8_t mode)
{
    const int w = render_size.width, h = render_size.height;
    const uint8_t *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    uint8_t *dst = reinterpret_cast<uint8_t *>(*work_ref);
    std::memset(dst, 0, static_cast<size_t>(w) * h * 4);
    if (w >= 2 && h >= 3 && step > 0) {
        const int64_t first = w + 1, last = static_cast<int64_t>(h - 2) * w + (w - 2);
        const int64_t row = 4 * static_cast<int64_t>(w);
        for (int64_t q = first; q <= last; ++q)
            for (int c = 0; c < 3; ++c) {
                const int64_t at = 4 * q + c;
                const int v[4] = {src[at - 4], src[at + 4], src[at - row], src[at + row]};
                const int lo = std::min({v[0], v[1], v[2], v[3]}), hi = std::max({v[0], v[1], v[2], v[3]});
                const int level = lo <= step ? step : (lo + step - 1) / step * step;
                if (level < 256 && straddles(lo, hi, level))
                    dst[at] = src[at];
            }
    }
    finish(frame_ref, work_ref, mode);
}

void anaglyph_luma_depth(uint32_t **frame_ref, uint32_t **work_ref, uint32_t *aux, int32_t level)
{
    const int w = render_size.width, h = render_size.height;
    level = std::clamp(level, 0, 320);
    const uint8_t *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    int32_t *luma = reinterpret_cast<int32_t *>(aux);
    const size_t pixels = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < pixels; ++i)
        luma[i] = (src[4 * i] + src[4 * i + 1] + src[4 * i + 2]) / 3;
    uint8_t *dst = reinterpret_cast<uint8_t *>(*work_ref);
    std::memset(dst, 0, pixels * 4);
    for (int y = 0; y < h; ++y) {
        const int32_t *e_row = luma + static_cast<size_t>(y) * w;
        uint8_t *out = dst + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const int e = e_row[x], f = level * e / 255;
            const int left = x - f <= 0 ? 0 : x - f;
            const int right = x + f > w - 1 ? w - 1 : x + f;
            for (int k = left; k < right; ++k)
                out[4 * k + (k <= x ? 0 : 2)] = static_cast<uint8_t>(e);
        }
    }
    kernel_exchange_frames(frame_ref, work_ref);
}
