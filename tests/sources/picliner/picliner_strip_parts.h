// A frame row's strips written as parts (photo row, source shift, alpha, count) over a test
// photo, and the row blends the strips' finishing code takes for them.
#pragma once

#include "sources/picliner/picliner_strip_suffix.h"

#include <cstdint>
#include <vector>

// One strip's part of the row: photo row, source shift (frame column x reads photo column
// x + shift), alpha and count.
struct strip_part {
    int32_t photo_row, shift;
    uint8_t alpha;
    int32_t count = 1;
};

// The row blends of the parts over a photo photo_width wide whose pixels photo_pixel gives: a
// blend is opaque where its photo row is opaque all along.
template <class PhotoPixel>
std::vector<picliner_row_blend> row_blends_of(const std::vector<strip_part> &parts, int32_t photo_width,
                                              PhotoPixel photo_pixel)
{
    std::vector<picliner_row_blend> out;
    for (const strip_part &s : parts) {
        uint32_t all = 0xFF000000u;
        for (int32_t x = 0; x < photo_width; ++x)
            all &= photo_pixel(x, s.photo_row);
        out.push_back({int64_t{s.photo_row} * photo_width + s.shift, s.count, s.alpha,
                       static_cast<uint8_t>(all == 0xFF000000u)});
    }
    return out;
}
