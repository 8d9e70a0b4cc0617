// fontstrip.cpp: font-strip text.
#include "gfx/fontstrip.h"

#include "gfx/picture.h"

namespace {

// Draws a string by finding each glyph between the marker bytes of the strip's row 0 and storing
// one colour wherever the glyph has ink. The glyph height is measured once per call, while each
// character scans row 0 again from column 0; nothing is kept between calls.
constexpr uint8_t strip_marker = 127;
constexpr uint8_t strip_ink = 255;

int32_t strip_height(const picture &strip)
{
    for (int32_t r = 0; r < strip.height; ++r)
        if (strip.pixels[static_cast<int64_t>(r) * strip.width] == strip_marker)
            return r;
    return strip.height;
}

// The start column and width of glyph g in row 0; false when row 0 holds no such glyph
// (fewer than g markers before it, or no marker closing it).
bool strip_glyph(const picture &strip, int g, int32_t *start, int32_t *width)
{
    int32_t col = 0;
    // The loop leaves col just past the g-th marker, or at 0 for glyph 0. With row 0 holding 1,
    // 127, 1, 1, 127, glyph 1 starts at column 2 and the marker at 4 gives it width 2.
    for (int passed = 0; passed < g; ++col) {
        if (col >= strip.width)
            return false;
        if (strip.pixels[col] == strip_marker)
            ++passed;
    }
    for (int32_t end = col; end < strip.width; ++end)
        if (strip.pixels[end] == strip_marker) {
            *start = col;
            *width = end - col;
            return true;
        }
    return false;
}

} // namespace

void text_fontstrip_draw(uint32_t *frame, const picture *font, int32_t x, int32_t y, const char *text,
                         const uint8_t *rgb)
{
    if (!font || !font->pixels || font->width < 1 || font->height < 1)
        return;
    const uint32_t colour = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
    const int32_t height = strip_height(*font);
    const int32_t w = render_size.width, h = render_size.height;
    // The pen is 64-bit, so long text can run far past the frame without overflowing before the
    // clip tests.
    int64_t px = x, py = y;
    for (const char *p = text; *p; ++p) {
        // The cast makes bytes from 128 up negative whether or not plain char is signed, so the c
        // < 32 test below drops them.
        const int c = static_cast<signed char>(*p);
        if (c == 10 || c == 13) {
            py += height;
            px = x;
            continue;
        }
        int32_t start = 0, g = 0;
        if (c < 32 || !strip_glyph(*font, c - 32, &start, &g))
            continue;
        for (int32_t r = 0; r < height; ++r) {
            const int64_t fy = py + r;
            if (fy < 0 || fy >= h)
                continue;
            const uint8_t *row = font->pixels + static_cast<int64_t>(r) * font->width + start;
            for (int32_t k = 0; k < g; ++k) {
                const int64_t fx = px + k;
                if (row[k] == strip_ink && fx >= 0 && fx < w)
                    frame[fy * w + fx] = colour;
            }
        }
        px += g + 1;
    }
}
