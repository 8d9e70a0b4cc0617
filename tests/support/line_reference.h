// line_reference.h: the antialiased line as its rule reads, for the tests of the lines' bodies.
#pragma once

#include "tests/support/frame_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

// line_aa as the rule reads, one position and one byte at a time, on a line that lies where
// neither the clipper nor the limit moves its ends (columns 0..W-2, rows 0..H-2).
inline void reference_line_aa(test_frame &fr, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
                       uint8_t alpha, uint8_t skip_first)
{
    const bool x_major = std::abs(x1 - x0) > std::abs(y1 - y0);
    int32_t a0 = x_major ? x0 : y0, a1 = x_major ? x1 : y1, b0 = x_major ? y0 : x0, b1 = x_major ? y1 : x1;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t d = a1 - a0, m0 = int64_t{b0} << 16, step = d == 0 ? 0 : ((int64_t{b1} << 16) - m0) / d;
    const uint32_t a = 255u - alpha, colour[3] = {rgb[2], rgb[1], rgb[0]};
    for (int64_t p = skip_first ? 1 : 0; p <= d; ++p) {
        const int64_t m = m0 + p * step;
        const uint32_t f = static_cast<uint32_t>(m & 0xFFFF), g = 0xFFFFu - f;
        const auto i = static_cast<int32_t>(m >> 16), major = static_cast<int32_t>(a0 + p);
        const uint32_t keep[2] = {f + ((a * g) >> 8), g + ((a * f) >> 8)};
        for (int k = 0; k < 2; ++k) {
            uint32_t &px = x_major ? fr.at(major, i + k) : fr.at(i + k, major);
            uint32_t out = px & 0xFF000000u;
            for (int byte = 0; byte < 3; ++byte) {
                const uint32_t old = (px >> (8 * byte)) & 0xFF;
                out |= (((colour[byte] * (0xFFFFu - keep[k])) >> 16) + ((old * keep[k]) >> 16)) << (8 * byte);
            }
            px = out;
        }
    }
}
