// picslicer_photo.h: the photos of picslicer's drawing tests, made pixel by pixel from a rule.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// Allocates photo as w x h pixels, pixel (x, y) being pixel(x, y); false where it cannot.
template <typename Pixel>
bool photo_from(picture &photo, int32_t w, int32_t h, Pixel pixel)
{
    if (img_alloc_rgba(&photo, w, h) != 1)
        return false;
    auto *px = reinterpret_cast<uint32_t *>(photo.pixels);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[y * w + x] = pixel(x, y);
    return true;
}
