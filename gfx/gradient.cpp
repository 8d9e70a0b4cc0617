// gradient.cpp: solid runs and brightness ramps.
#include "gfx/gradient.h"

#include "gfx/picture.h"

#include <cstring>

namespace {

// Each of the four bytes of p times factor (0..255), shifted right by 8.
uint32_t scale_pixel(uint32_t p, uint32_t factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((p >> shift) & 255u) * factor) >> 8) << shift;
    return out;
}

// The ramp's level before step k of n (k = 0 .. n-1), for modes 1 and 2.
uint32_t ramp_level(int mode, uint32_t step, int32_t k)
{
    const uint32_t moved = step * static_cast<uint32_t>(k);
    return mode == 1 ? moved : 0xFF00u - moved;
}

} // namespace

uint32_t gradient_factor(int mode, int32_t n, int32_t k)
{
    return ramp_level(mode, 0xFF00u / static_cast<uint32_t>(n), k) >> 8;
}

void draw_gradient_row(uint32_t *dst, uint32_t colour, int32_t n, int mode)
{
    mode &= 255;
    if (n < 1 || mode > 2)
        return;
    if (mode == 0) {
        for (int32_t j = 0; j < n; ++j)
            dst[j] = colour;
        return;
    }
    const uint32_t step = 0xFF00u / static_cast<uint32_t>(n);
    for (int32_t j = 0; j < n; ++j)
        dst[j] = scale_pixel(colour, ramp_level(mode, step, j) >> 8);
}

void draw_gradient_rows(uint32_t *dst, const uint32_t *src, int32_t n, int mode)
{
    mode &= 255;
    const int32_t w = render_size.width;
    if (n < 1 || mode > 2 || w < 1)
        return;
    for (int32_t k = 0; k < n; ++k) {
        uint32_t *row = dst + static_cast<int64_t>(k) * w;
        if (mode == 0) {
            std::memcpy(row, src, static_cast<size_t>(w) * sizeof *row);
            continue;
        }
        const uint32_t factor = gradient_factor(mode, n, k);
        for (int32_t x = 0; x < w; ++x)
            row[x] = scale_pixel(src[x], factor);
    }
}
