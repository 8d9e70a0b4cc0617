// Quadtree flattening per colour byte.
#include "kernels/pixelate.h"

#include "gfx/picture.h"

#include <cstddef>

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

void pixelate_interpolate(uint32_t *pixels, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    const int32_t tw = w >> 2, th = h >> 2;
    auto *bytes = reinterpret_cast<uint8_t *>(pixels);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                pixelate_quad_block(bytes + 4 * (static_cast<size_t>(j * th) * w + static_cast<size_t>(i) * tw) + c, tw,
                                    th, level);
}
