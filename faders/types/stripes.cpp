// The stripe and box types: whole rows, columns or a rectangle of input B copied into input
// A's frame, chosen afresh every frame from the engine's random generator (the stripes) or
// around the mouse (movebox). Most of them frame what they copy with lines in the fader's
// outline colour. None keeps state between frames.
#include "faders/types/types.h"

#include "core/fields.h"
#include "core/frames.h"
#include "core/input.h"
#include "gfx/fill.h"
#include "gfx/line.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

int32_t width()
{
    return render_size.width;
}

int32_t height()
{
    return render_size.height;
}

// Copies the pixels x0 .. x1 - 1 of the rows y0 .. y1 - 1 from b into a.
void copy_block(uint32_t *a, const uint32_t *b, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    const int64_t w = width();
    if (x0 == 0 && x1 == w) {
        std::memcpy(a + y0 * w, b + y0 * w, size_t(y1 - y0) * size_t(w) * 4);
        return;
    }
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(a + y * w + x0, b + y * w + x0, size_t(x1 - x0) * 4);
}

void copy_rows(uint32_t *a, const uint32_t *b, int32_t y0, int32_t y1)
{
    copy_block(a, b, 0, width(), y0, y1);
}

void copy_columns(uint32_t *a, const uint32_t *b, int32_t x0, int32_t x1)
{
    copy_block(a, b, x0, x1, 0, height());
}

bool outline_on()
{
    return *fader_current().outline != 0;
}

// Outline lines across the frame at a row, or down it at a column (clipped to the frame).
void row_line(uint32_t *a, int32_t y)
{
    line_solid(a, 0, y, width() - 1, y, fader_current().outline_rgb);
}

void column_line(uint32_t *a, int32_t x)
{
    line_solid(a, x, 0, x, height() - 1, fader_current().outline_rgb);
}

// Rows (across the height) or columns (across the width): what the band types cut.
struct axis {
    int32_t length; // h or w
    // Copies the rows or columns from .. to - 1 of b into a.
    void (*copy)(uint32_t *a, const uint32_t *b, int32_t from, int32_t to);
    // An outline line along the band at a row or column.
    void (*line)(uint32_t *a, int32_t at);
};

axis rows_axis()
{
    return {height(), copy_rows, row_line};
}

axis columns_axis()
{
    return {width(), copy_columns, column_line};
}

// A random start in 0 .. range - 1. A range below 1 (only on a frame one row high or one
// column wide) gives 0, so that the draw never divides by zero.
int32_t random_start(int32_t range)
{
    return sys_rand() % std::max(range, 1);
}

// The band height of "stripe": the parameter's decimal value, 1 when it is below 1.
int32_t band_height(const char *param)
{
    return std::max(str_to_int(param), 1);
}

// Between the ends: fetches A, then B, and hands both to copy; the ends fetch one input.
template <typename Copy>
void render(const fader_msg *msg, Copy copy)
{
    fader_pictures pictures;
    if (fader_fetch_both(msg->position, pictures))
        copy(pictures.a, pictures.b, msg->position);
}

// Copies the band start .. start + size - 1 of the axis and, with the outline on, draws
// lines next to it at start - 1 and start + size.
void band(uint32_t *a, const uint32_t *b, const axis &ax, int32_t start, int32_t size)
{
    ax.copy(a, b, start, start + size);
    if (outline_on()) {
        ax.line(a, start - 1);
        ax.line(a, start + size);
    }
}

// One band of (length - 1) p / 255 at a random place.
void one_band(uint32_t *a, const uint32_t *b, int32_t p, const axis &ax)
{
    const int32_t size = (ax.length - 1) * p / 255;
    band(a, b, ax, random_start(ax.length - size - 1), size);
}

// Random bands of random sizes until (length - 1) p / 255 are used up; bands may overlap.
// Each band draws its size first, then its start.
void random_bands(uint32_t *a, const uint32_t *b, int32_t p, const axis &ax)
{
    for (int32_t remaining = (ax.length - 1) * p / 255; remaining > 0;) {
        const int32_t size = sys_rand() % remaining + 1;
        band(a, b, ax, random_start(ax.length - size - 1), size);
        remaining -= size;
    }
}

} // namespace

// Bands of the parameter's height, each showing B with chance (p + 1) / 256; with the
// outline on and bands higher than one row, lines on A's rows above and below each run of
// drawn bands.
void fader_proc_stripe(uint8_t message, fader_msg *msg)
{
    if (message == fader_edit) {
        switch (fader_key_pressed(msg->input)) {
        case 'Z': std::strcpy(msg->param, "1"); break;
        case 'X': std::strcpy(msg->param, "2"); break;
        case 'C': std::strcpy(msg->param, "4"); break;
        case 'V': std::strcpy(msg->param, "8"); break;
        case 'B': std::strcpy(msg->param, "16"); break;
        case 'N': std::strcpy(msg->param, "32"); break;
        case 'M': std::strcpy(msg->param, "48"); break;
        case 'L': {
            const int32_t n = str_to_int(msg->param), top = height() - 1;
            std::snprintf(msg->param, sizeof msg->param, "%d", n >= top ? top : n + 1);
            break;
        }
        default: break;
        }
        return;
    }
    if (!fader_empty_start(message, msg))
        return;
    const int32_t l = band_height(msg->param);
    render(msg, [l](uint32_t *a, const uint32_t *b, int32_t p) {
        const int32_t h = height();
        const bool lines = outline_on() && l > 1;
        bool previous_drawn = false;
        for (int32_t m = 0; m < h; m += l) {
            const bool drawn = sys_rand() % 256 <= p;
            if (drawn) {
                copy_rows(a, b, m, std::min(m + l, h));
                if (lines) {
                    if (!previous_drawn)
                        row_line(a, m - 1);
                    row_line(a, m + l);
                }
            }
            previous_drawn = drawn;
            if (l > h - m)
                break; // the last band reached the bottom (and m + l could overflow)
        }
    });
}

// Bands of 8 rows, each showing B with chance (p + 1) / 256; the rows after the last whole
// band keep A.
void fader_proc_fatstripe(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    render(msg, [](uint32_t *a, const uint32_t *b, int32_t p) {
        const int32_t bands = height() / 8;
        for (int32_t k = 0; k < bands; ++k)
            if (sys_rand() % 256 <= p)
                copy_rows(a, b, 8 * k, 8 * k + 8);
    });
}

// One band of (h - 1) p / 255 rows at a random row.
void fader_proc_1hstripe(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        render(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { one_band(a, b, p, rows_axis()); });
}

// One band of (w - 1) p / 255 columns at a random column.
void fader_proc_1vstripe(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        render(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { one_band(a, b, p, columns_axis()); });
}

// Random bands of rows until (h - 1) p / 255 rows are used up.
void fader_proc_hstripes(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        render(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { random_bands(a, b, p, rows_axis()); });
}

// The same with columns: (w - 1) p / 255 columns in random bands.
void fader_proc_vstripes(uint8_t message, fader_msg *msg)
{
    if (fader_empty_start(message, msg))
        render(msg, [](uint32_t *a, const uint32_t *b, int32_t p) { random_bands(a, b, p, columns_axis()); });
}

// A box of B around the mouse, growing with the position from the mouse point to (at 254)
// nearly twice the frame, cut to the frame, with an outline box just outside it. A mouse
// outside the frame counts as the nearest point of the frame, so the box is never empty.
void fader_proc_movebox(uint8_t message, fader_msg *msg)
{
    if (!fader_empty_start(message, msg))
        return;
    render(msg, [](uint32_t *a, const uint32_t *b, int32_t p) {
        const int32_t w = width(), h = height();
        const int32_t hw = p * (w - 1) / 255, hh = p * (h - 1) / 255;
        const input_block &in = input_current();
        const int32_t mx = clamp_int(in.mouse_x, 0, w - 1), my = clamp_int(in.mouse_y, 0, h - 1);
        const int32_t x0 = std::max(0, mx - hw), x1 = std::min(w - 1, mx + hw);
        const int32_t y0 = std::max(0, my - hh), y1 = std::min(h - 1, my + hh);
        copy_block(a, b, x0, x1 + 1, y0, y1 + 1);
        if (outline_on())
            draw_rect_outline(a, x0 - 1, y0 - 1, x1 + 1, y1 + 1, fader_current().outline_rgb);
    });
}
