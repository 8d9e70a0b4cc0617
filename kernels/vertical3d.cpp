// Vertical 3D extrusions.
#include "kernels/vertical3d.h"

#include "gfx/picture.h"
#include "gfx/tables.h"
#include "kernels/channel_frames.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

struct heights {
    int luma[768];
    int byte[256];
    explicit heights(int s)
    {
        for (int i = 0; i < 768; ++i)
            luma[i] = (i / 3) * s / 255;
        for (int v = 0; v < 256; ++v)
            byte[v] = v * s / 255;
    }
    int of(uint32_t p) const { return luma[(p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)]; }
};

constexpr int32_t strip = 64;

void clear_frame(uint32_t *f)
{
    std::memset(f, 0, static_cast<size_t>(render_size.width) * render_size.height * 4);
}

} // namespace

void vertical3d_bars(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    // Each column is swept on its own; strips of columns go row by row to stay in the cache.
    int32_t fill[strip];
    for (int32_t x0 = 0; x0 < w; x0 += strip) {
        const int32_t n = std::min(strip, w - x0);
        std::fill(fill, fill + n, h - 1);
        for (int32_t y = h - 1; y >= 0; --y) {
            const uint32_t *row = src + static_cast<size_t>(y) * w + x0;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t top = std::max(y - ht.of(row[i]), 0);
                for (int32_t &f = fill[i]; f >= top; --f)
                    dst[static_cast<size_t>(f) * w + x0 + i] = row[i];
            }
        }
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

void vertical3d_bars_rgb(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    int32_t fill[strip * 3];
    for (int32_t x0 = 0; x0 < w; x0 += strip) {
        const int32_t n = std::min(strip, w - x0);
        std::fill(fill, fill + 3 * n, h - 1);
        for (int32_t y = h - 1; y >= 0; --y) {
            const uint8_t *row = src + 4 * (static_cast<size_t>(y) * w + x0);
            for (int c = 0; c < 3; ++c) {
                int32_t *fill_c = fill + c * n;
                uint8_t *out = dst + 4 * static_cast<size_t>(x0) + c;
                for (int32_t i = 0; i < n; ++i) {
                    const uint8_t v = row[4 * i + c];
                    const int32_t top = std::max(y - ht.byte[v], 0);
                    for (int32_t &f = fill_c[i]; f >= top; --f)
                        out[4 * (static_cast<size_t>(f) * w + i)] = v;
                }
            }
        }
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

void vertical3d_points(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    clear_frame(dst);
    for (int32_t y = 0; y < h; y += 4)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = src[static_cast<size_t>(y) * w + x];
            const int32_t r = y - ht.of(p) - 1;
            if (r >= 0)
                dst[static_cast<size_t>(r) * w + x] = p;
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void vertical3d_points_rgb(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    clear_frame(*work_ref);
    for (int32_t y = 0; y < h; y += 4)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = src[4 * (static_cast<size_t>(y) * w + x) + c];
                const int32_t r = y - ht.byte[v] - 1;
                if (r >= 0)
                    dst[4 * (static_cast<size_t>(r) * w + x) + c] = v;
            }
    kernel_exchange_frames(frame_ref, work_ref);
}

void vertical3d_bars_fade(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    const int s = size & 0xFF;
    if (s == 0)
        return;
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const heights ht(s);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    clear_frame(dst);
    // Columns are independent: going row by row over all of them keeps each column's order.
    for (int32_t k = 0; k < h; ++k) {
        const uint32_t *row = src + static_cast<size_t>(h - 1 - k) * w;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const int n = ht.of(p) + 1;
            const int step = 127 / n;
            for (int j = 0; j <= n && k - j >= 0; ++j) {
                const int a = 127 - j * step, b = j * step;
                uint32_t &out = dst[static_cast<size_t>(k - j) * w + x];
                uint32_t v = 0;
                for (int sh = 0; sh < 24; sh += 8) // a byte sum, as the blend table's pairs expect
                    v |= static_cast<uint32_t>(static_cast<uint8_t>(coltab[a][p >> sh & 0xFF] + coltab[b][out >> sh & 0xFF]))
                         << sh;
                out = v;
            }
        }
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

vertical3d_kernel vertical3d_kernel_for_type(int type)
{
    switch (type) {
    case 0: return vertical3d_bars;
    case 1: return vertical3d_bars_rgb;
    case 2: return vertical3d_points;
    case 3: return vertical3d_points_rgb;
    case 4: return vertical3d_bars_fade;
    default: return nullptr;
    }
}
