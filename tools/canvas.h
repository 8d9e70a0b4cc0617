// canvas.h: a 32-bit picture that the picture generators draw into and save as a 24-bit TGA.
#pragma once

#include "gfx/picture.h"
#include "gfx/text.h"
#include "tools/tga_output.h"

#include <cstdint>
#include <vector>

struct rgb {
    uint8_t r, g, b;
};

// Opaque black at first; pixels B, G, R, A.
class canvas {
public:
    canvas(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0)
    {
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    }
    void set(int32_t x, int32_t y, rgb c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t *p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, rgb c)
    {
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i)
                set(i, j, c);
    }
    // The text in a built-in font (gfx/font.h) from (x, y) in the colour; glyphs that do not
    // fit the canvas are left out.
    void text(int32_t x, int32_t y, uint8_t font, const char *text, rgb c)
    {
        picture ink{};
        if (!img_alloc_grey(&ink, width, height))
            return;
        text_printf_image(&ink, 255, x, y, font, "%s", text);
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
                if (ink.pixels[j * width + i])
                    set(i, j, c);
        picture_free(&ink);
    }
    int save(const char *path) const { return tga_save_at(path, pixels.data(), width, height, 2); }

    int32_t width, height;
    std::vector<uint8_t> pixels;
};
