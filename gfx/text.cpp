// text.cpp: printf-style text with the built-in bitmap fonts.
#include "gfx/text.h"

#include "core/frames.h"
#include "gfx/fill.h"
#include "gfx/font.h"
#include "gfx/picture.h"

#include <cstdarg>
#include <cstdio>

constinit thread_local uint32_t text_colour = 0x00FFFFFF;

namespace {

// The formatted text, at most 255 characters.
struct formatted_text {
    char text[256];
};

void format_text(formatted_text &out, const char *format, va_list args)
{
    if (std::vsnprintf(out.text, sizeof out.text, format, args) < 0)
        out.text[0] = 0;
}

// The glyph index of a character, -1 when the font has no glyph for it. Characters are
// read as signed bytes and only the first 128 glyphs are reachable.
int glyph_of(const bitmap_font &f, char c)
{
    const int g = static_cast<signed char>(c) - f.first;
    return g <= 127 && bitmap_font_has_glyph(f, g) ? g : -1;
}

int advance_of(const bitmap_font &f, int g)
{
    return g < 0 ? f.width : bitmap_font_glyph_width(f, g);
}

// Walks the text: calls draw(g, pen_x, pen_y, width) for every glyph that exists. The pen
// is 16-bit and wraps: text started left of 0 comes back in at 65536 pixels further on.
template <typename Draw>
void walk_text(const bitmap_font &f, const char *text, int32_t x, int32_t y, Draw draw)
{
    const uint16_t start_x = static_cast<uint16_t>(x);
    uint16_t pen_x = start_x;
    uint16_t pen_y = static_cast<uint16_t>(y);
    for (const char *p = text; *p; ++p) {
        if (*p == '\n') {
            pen_y = static_cast<uint16_t>(pen_y + f.height);
            pen_x = start_x;
            continue;
        }
        const int g = glyph_of(f, *p);
        const int width = advance_of(f, g);
        if (g >= 0)
            draw(g, pen_x, pen_y, width);
        pen_x = static_cast<uint16_t>(pen_x + width);
    }
}

} // namespace

void text_printf(uint32_t *frame, int32_t x, int32_t y, uint8_t font, const char *format, ...)
{
    const bitmap_font *f = bitmap_font_get(font);
    if (!f)
        return;
    formatted_text t;
    va_list args;
    va_start(args, format);
    format_text(t, format, args);
    va_end(args);
    const uint32_t colour = text_colour;
    walk_text(*f, t.text, x, y, [&](int g, uint32_t px, uint32_t py, int width) {
        for (int r = 0; r < f->height; ++r)
            for (int c = 0; c < width; ++c)
                if (bitmap_font_pixel(*f, g, c, r))
                    draw_pixel(frame, static_cast<int32_t>(px + c), static_cast<int32_t>(py + r), colour);
    });
}

void text_printf_image(picture *pic, uint32_t colour, int32_t x, int32_t y, uint8_t font, const char *format, ...)
{
    const bitmap_font *f = bitmap_font_get(font);
    if (!f || !pic->pixels)
        return;
    formatted_text t;
    va_list args;
    va_start(args, format);
    format_text(t, format, args);
    va_end(args);
    const int64_t pw = pic->width, ph = pic->height;
    walk_text(*f, t.text, x, y, [&](int g, uint32_t px, uint32_t py, int width) {
        if (px + width > pw || py + f->height > ph)
            return;
        for (int r = 0; r < f->height; ++r)
            for (int c = 0; c < width; ++c) {
                if (!bitmap_font_pixel(*f, g, c, r))
                    continue;
                const int64_t at = (py + r) * pw + px + c;
                if (pic->type == 2)
                    reinterpret_cast<uint32_t *>(pic->pixels)[at] = colour;
                else
                    pic->pixels[at] = static_cast<uint8_t>(colour);
            }
    });
}

void text_measure(int32_t *width, int32_t *height, uint8_t font, const char *format, ...)
{
    const bitmap_font *f = bitmap_font_get(font);
    if (!f) {
        *width = 0;
        *height = 0;
        return;
    }
    formatted_text t;
    va_list args;
    va_start(args, format);
    format_text(t, format, args);
    va_end(args);
    int32_t widest = 0, line = 0, lines = 1;
    for (const char *p = t.text; *p; ++p) {
        if (*p == '\n') {
            ++lines;
            line = 0;
            continue;
        }
        line += advance_of(*f, glyph_of(*f, *p));
        if (line > widest)
            widest = line;
    }
    *width = widest;
    *height = lines * f->height;
}

void font_glyph_draw_2x(uint32_t *frame, uint16_t x, uint16_t y, uint8_t font, uint8_t glyph, uint32_t colour)
{
    const bitmap_font *f = bitmap_font_get(font);
    if (!f || !bitmap_font_has_glyph(*f, glyph))
        return;
    const int width = bitmap_font_glyph_width(*f, glyph);
    // A glyph wholly inside the frame is written straight into it; one that reaches past an
    // edge goes through draw_pixel, which drops the pixels off the frame.
    const int64_t w = render_size.width;
    const bool inside = x + 2 * width <= w && y + 2 * f->height <= render_size.height;
    for (int r = 0; r < f->height; ++r)
        for (int c = 0; c < width; ++c) {
            if (!bitmap_font_pixel(*f, glyph, c, r))
                continue;
            const int32_t px = x + 2 * c, py = y + 2 * r;
            if (inside) {
                uint32_t *block = frame + py * w + px;
                block[0] = block[1] = block[w] = block[w + 1] = colour;
                continue;
            }
            draw_pixel(frame, px, py, colour);
            draw_pixel(frame, px + 1, py, colour);
            draw_pixel(frame, px, py + 1, colour);
            draw_pixel(frame, px + 1, py + 1, colour);
        }
}
