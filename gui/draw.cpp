// The dirty-rectangle list, lines, outlines, fills and the shared help-box callbacks.
#include "gui/draw_internal.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

gui_dirty_list_block gui_dirty_list = {};

void gui_dirty_rect_add(int32_t x, int32_t y, int32_t w, int32_t h)
{
    gui_dirty_list_block &d = gui_dirty_list;
    if (d.full_redraw_pending || d.dirty_count >= gui_dirty_capacity)
        return;
    d.dirty_rects[d.dirty_count++] = {x, y, w, h};
}

void gui_dirty_rect_add_merged(int32_t x, int32_t y, int32_t w, int32_t h)
{
    gui_dirty_list_block &d = gui_dirty_list;
    if (d.full_redraw_pending || d.dirty_count >= gui_dirty_capacity)
        return;
    // Without this test an empty list would be read at index -1.
    if (d.dirty_count > 0) {
        gui_dirty_rect &last = d.dirty_rects[d.dirty_count - 1];
        // Only the newest entry is considered, so cells must arrive left to right to merge: x =
        // 16, w = 8 followed by x = 24, w = 8 becomes x = 16, w = 16.
        if (last.x + last.w == x && last.y == y && last.h == h) {
            last.w += w;
            return;
        }
    }
    d.dirty_rects[d.dirty_count++] = {x, y, w, h};
}

void gui_dirty_rects_copy(void (*copy)(int32_t x, int32_t y, int32_t w, int32_t h, void *context), void *context)
{
    gui_dirty_list_block &d = gui_dirty_list;
    if (d.full_redraw_pending)
        copy(0, 0, gui_state.width, gui_state.height, context);
    else
        for (int32_t i = 0; i < d.dirty_count; ++i)
            copy(d.dirty_rects[i].x, d.dirty_rects[i].y, d.dirty_rects[i].w, d.dirty_rects[i].h, context);
    // The flag is cleared whichever branch ran; left set, it would keep the add functions ignoring
    // every rectangle.
    d.full_redraw_pending = 0;
    d.dirty_count = 0;
}

void gui_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t step, const uint8_t *rgb)
{
    // A step of 0 would never advance the loops below.
    if (step < 1 || !gui_state.surface_pixels)
        return;
    const uint32_t colour = gui_rgb(rgb);
    const int32_t dx = x1 - x0, dy = y1 - y0;
    // Each point is tested on its own, so a line may start or end outside the surface and its
    // inside part is still drawn.
    auto plot = [colour](int32_t x, int32_t y) {
        if (gui_surface_holds(x, y))
            *gui_surface_pixel(x, y) = colour;
    };
    // The strict comparison guarantees xb != xa in this branch, so the division is never by zero.
    // Exact diagonals take the other branch.
    if (std::abs(dx) > std::abs(dy)) {
        int32_t xa = x0, ya = y0, xb = x1, yb = y1;
        // Both coordinates are swapped together, keeping the same line while letting the loop run
        // upwards.
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        // The slope is per plotted pixel, not per column. From (0, 0) to (8, 4) with step 2 it is
        // 4 * 65536 / 8 * 2 = 65536, one row per plotted pixel: (0, 0), (2, 1), (4, 2), (6, 3),
        // (8, 4).
        const int64_t slope = (static_cast<int64_t>(yb - ya) * 65536) / (xb - xa) * step;
        int64_t y = static_cast<int64_t>(ya) * 65536;
        // The shift rounds down: at half a row per column, x = 1 still plots on row 0.
        for (int32_t x = xa; x <= xb; x += step, y += slope)
            plot(x, static_cast<int32_t>(y >> 16));
    } else {
        int32_t xa = x0, ya = y0, xb = x1, yb = y1;
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        // A single point has yb == ya and lands here; the zero slope avoids the division, and the
        // loop plots it once.
        const int64_t slope = yb == ya ? 0 : (static_cast<int64_t>(xb - xa) * 65536) / (yb - ya) * step;
        int64_t x = static_cast<int64_t>(xa) * 65536;
        for (int32_t y = ya; y <= yb; y += step, x += slope)
            plot(static_cast<int32_t>(x >> 16), y);
    }
    // The box comes from the end points and is not clipped to the surface.
    gui_report(std::min(x0, x1), std::min(y0, y1), std::abs(dx) + 1, std::abs(dy) + 1);
}

void gui_draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb)
{
    gui_line(x0, y0, x1, y1, 1, rgb);
}

void gui_rect_outline_dotted(int32_t x, int32_t y, int32_t w, int32_t h, int32_t step, const uint8_t *rgb)
{
    // Edges are inclusive: x = 5 with w = 10 ends at column 14.
    const int32_t right = x + w - 1, bottom = y + h - 1;
    gui_line(x, y, right, y, step, rgb);
    gui_line(right, y, right, bottom, step, rgb);
    gui_line(x, bottom, right, bottom, step, rgb);
    gui_line(x, y, x, bottom, step, rgb);
    gui_report(x, y, w - 1, h - 1);
}

void gui_rect_outline(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t *rgb)
{
    gui_rect_outline_dotted(x, y, w, h, 1, rgb);
}

void gui_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t *rgb)
{
    // The fill below writes without testing pixels, so this check is what keeps it inside the
    // surface.
    if (!gui_state.surface_pixels || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > gui_state.width ||
        y + h > gui_state.height)
        return;
    const uint32_t colour = gui_rgb(rgb);
    for (int32_t row = y; row < y + h; ++row)
        std::fill_n(gui_surface_pixel(x, row), w, colour);
    gui_report(x, y, w, h);
}

void gui_help_box_draw(int32_t x, int32_t y, custom_item *)
{
    static const uint8_t black[3] = {0, 0, 0};
    // With y below 4 the top edge would be negative, and gui_fill_rect then draws nothing rather
    // than a part.
    gui_fill_rect(x + 1, y - 4, 374, 187, black);
}

void panel_cb_blank_box(int32_t col, int32_t row, custom_item *)
{
    // Measured in cells, where gui_help_box_draw takes pixels: 45 x 22 cells cover 360 x 176
    // pixels.
    grid_clear(col + 1, row, 45, 22);
}
