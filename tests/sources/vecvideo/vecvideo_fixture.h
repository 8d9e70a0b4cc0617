// Byte strings of vector videos written by hand, for the tests of the format, the recorder
// and geoplay.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vec_test {

using bytes = std::vector<uint8_t>;

inline void add(bytes &out, std::initializer_list<uint8_t> b)
{
    out.insert(out.end(), b);
}

// A line start FF FF x0 y0 x1 y1 R G B A.
inline void line_start(bytes &out, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t r, uint8_t g, uint8_t b,
                       uint8_t a = 255)
{
    add(out, {0xFF, 0xFF, x0, y0, x1, y1, r, g, b, a});
}

inline void continuation(bytes &out, uint8_t x, uint8_t y)
{
    add(out, {x, y});
}

// A frame end with a grid of w x h cells, cell i holding the bytes (B, G, R) = (i, i + 1,
// i + 2) modulo 256 plus shift, unless cells are given.
inline void frame_end(bytes &out, uint8_t w = 30, uint8_t h = 17, uint8_t shift = 0)
{
    out.insert(out.end(), 7, 0xFF);
    add(out, {w, h});
    for (int i = 0; i < w * h; ++i)
        add(out, {static_cast<uint8_t>(i + shift), static_cast<uint8_t>(i + 1 + shift),
                  static_cast<uint8_t>(i + 2 + shift)});
}

} // namespace vec_test
