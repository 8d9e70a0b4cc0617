// test_picture.h: a picture-like frame for benchmarks: gradients across, down and along
// the diagonal with a little noise (so cells, triangles and sorts see varied pixels),
// alpha 255, the same every time.
#pragma once

#include <cstddef>
#include <cstdint>

inline void fill_test_picture(uint32_t *pixels, int w, int h)
{
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const uint32_t n = s >> 27;
            pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | ((x + y) / 8 + n) % 256 << 16 |
                                                     (y * 255 / h + n) % 256 << 8 | (x * 255 / w + n) % 256;
        }
}
