// The text grid: its planes, colour tables, font and glyph pictures, the rectangle
// operations and the cursor.
#include "gui/draw_internal.h"

#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Holds the one grid that the GUI prints into and turns rectangle requests into changes of its
// byte planes. No cell is drawn here: a pending change is a difference between the cell_ and
// drawn_ planes, or a count in cell_flags, which the renderer picks up later. The rectangle
// operations run through each_cell, which clips first and so does nothing while there are no
// planes. grid_init has to come first.
text_grid_block text_grid = {};

uint32_t gui_fg_colours[16] = {0xFFFFFF, 0xFFA000, 0xA0E0FF, 0xA0FFCD, 0xCFE477, 0xD0D0D0, 0xFFECAB, 0x000000,
                               0xD1FDFB, 0xFF0BC8, 0xF1C44B, 0xBAFF00, 0x729370, 0xFFFFFF, 0xFFE0E0, 0x808080};
uint32_t gui_bg_colours[16] = {0x000000, 0xC08000, 0x808080, 0xFFA000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                               0xC00000, 0x008000, 0x0000C0, 0x00A0FF, 0xC600FF, 0x000000, 0xC0C0C0, 0xE8E8E8};

picture grid_glyph_pictures[256] = {};

namespace {

constexpr int32_t font_bytes = 256 * 8;

uint8_t *loaded_font = nullptr; // the font buffer grid_init loaded (text_grid.font may differ)

// The font: the file's first 2048 bytes, or blank glyphs when the file is missing or short
// (the screens then still work, without visible text).
uint8_t *font_load()
{
    uint8_t *data = nullptr;
    const int32_t size = file_load(gui_font_name, &data, 0);
    if (size >= font_bytes)
        return data;
    if (size >= 0)
        log_format("GUI font too short: %s", gui_font_name);
    // free also accepts the null that a failed load leaves.
    std::free(data);
    uint8_t *blank = nullptr;
    alloc_mem(&blank, font_bytes, 1);
    return blank;
}

void glyph_picture_build(picture &pic, const uint8_t *glyph)
{
    if (!img_alloc_grey(&pic, 10, 10))
        return;
    uint8_t *p = pic.pixels;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            if (glyph && (glyph[y] >> (7 - x)) & 1)
                p[(1 + y) * 10 + 1 + x] = 255;
    // The outline: above, left, above-left, right, below and below-right of the ink.
    static const int32_t neighbours[6] = {-10, -1, -11, 1, 10, 11};
    // Ink lies at rows and columns 1..8, so i is 11..88 here and i + d stays within 0..99. The
    // test for 0 keeps the ink, and an outline value of 1 is not taken for ink later in the same
    // pass.
    for (int32_t i = 0; i < 100; ++i)
        if (p[i] == 255)
            for (int32_t d : neighbours)
                if (p[i + d] == 0)
                    p[i + d] = 1;
}

// The part of the rectangle inside the grid, as cell ranges; false when none is.
struct cell_rect {
    int32_t col0, row0, col1, row1; // inclusive start, exclusive end
};

// Example: col -2 with w 5 gives col0 0 and col1 3. After a failed grid_init cols and rows are 0,
// so every rectangle comes out empty.
bool grid_cut(int32_t col, int32_t row, int32_t w, int32_t h, cell_rect &r)
{
    r.col0 = std::max(col, 0);
    r.row0 = std::max(row, 0);
    r.col1 = std::min(col + w, text_grid.cols);
    r.row1 = std::min(row + h, text_grid.rows);
    return text_grid.cell_chars && r.col0 < r.col1 && r.row0 < r.row1;
}

template <typename Cell>
void each_cell(int32_t col, int32_t row, int32_t w, int32_t h, bool report, Cell cell)
{
    cell_rect r;
    if (!grid_cut(col, row, w, h, r))
        return;
    for (int32_t y = r.row0; y < r.row1; ++y)
        for (int32_t x = r.col0; x < r.col1; ++x)
            cell(y * text_grid.cols + x);
    if (report)
        gui_report(r.col0 * 8, r.row0 * 8, (r.col1 - r.col0) * 8, (r.row1 - r.row0) * 8);
}

} // namespace

void grid_init(int32_t width, int32_t height)
{
    // A second start replaces the first grid (the program starts the GUI once; tests more).
    text_grid_block &g = text_grid;
    for (uint8_t *plane : {g.cell_chars, g.cell_attrs, g.drawn_chars, g.drawn_attrs, g.cell_flags})
        std::free(plane);
    // The loaded font is freed through its own pointer because g.font may point to a caller's
    // buffer.
    std::free(loaded_font);
    g = {};
    loaded_font = font_load();
    g.font = loaded_font;
    g.cols = width / 8;
    g.rows = height / 8;
    const int32_t cells = g.cols * g.rows;
    alloc_mem(&g.cell_chars, cells, 1);
    alloc_mem(&g.cell_attrs, cells, 1);
    alloc_mem(&g.drawn_chars, cells, 1);
    alloc_mem(&g.drawn_attrs, cells, 1);
    alloc_mem(&g.cell_flags, cells, 1);
    // Planes that did get memory stay in g, and the next grid_init frees them.
    if (!g.cell_chars || !g.cell_attrs || !g.drawn_chars || !g.drawn_attrs || !g.cell_flags) {
        g.cols = g.rows = 0; // nothing to print into
        return;
    }
    // Both character planes start equal, so no cell counts as changed before the first print.
    std::memset(g.cell_chars, 255, static_cast<size_t>(cells));
    std::memset(g.drawn_chars, 255, static_cast<size_t>(cells));
    grid_font_set(g.font);
}

void grid_font_set(const uint8_t *font)
{
    text_grid.font = font;
    for (int32_t c = 0; c < 256; ++c)
        glyph_picture_build(grid_glyph_pictures[c], font ? font + c * 8 : nullptr);
}

void grid_fill(int32_t col, int32_t row, int32_t w, int32_t h, uint8_t character, uint8_t attr)
{
    text_grid_block &g = text_grid;
    each_cell(col, row, w, h, true, [&](int32_t i) {
        g.cell_chars[i] = character;
        g.cell_attrs[i] = attr;
        // The drawn planes get values that differ from the new ones: character 65 is paired with
        // 0, character 0 with 255, attribute 0x05 with 0xFA. The renderer therefore sees a change
        // even where the cell already held this text.
        g.drawn_chars[i] = character == 0 ? 255 : 0;
        g.drawn_attrs[i] = static_cast<uint8_t>(~attr);
        g.cell_flags[i] = 0;
    });
}

void grid_clear(int32_t col, int32_t row, int32_t w, int32_t h)
{
    text_grid_block &g = text_grid;
    each_cell(col, row, w, h, true, [&](int32_t i) {
        // Both planes get the same value, so unlike after grid_fill the renderer finds no change
        // and leaves the surface alone.
        g.cell_chars[i] = g.drawn_chars[i] = 255;
        g.cell_attrs[i] = g.drawn_attrs[i] = 0;
    });
}

void grid_invalidate(int32_t col, int32_t row, int32_t w, int32_t h)
{
    text_grid_block &g = text_grid;
    each_cell(col, row, w, h, true, [&](int32_t i) { g.drawn_attrs[i] = 255; });
}

void grid_redraw_texts(int32_t col, int32_t row, int32_t w, int32_t h)
{
    text_grid_block &g = text_grid;
    each_cell(col, row, w, h, false, [&](int32_t i) {
        // Bit 7 survives, so ink-only cells stay ink only; bit 6 and the old count are replaced.
        if (g.cell_chars[i] != 255)
            g.cell_flags[i] = static_cast<uint8_t>((g.cell_flags[i] & 0x80) | gui_state.redraw_count);
    });
}

void grid_mark_translucent(int32_t col, int32_t row, int32_t w, int32_t h)
{
    text_grid_block &g = text_grid;
    // The count shares the byte with bits 6 and 7, so it has to stay below 64; a count of 2 gives
    // 0xC2.
    const uint8_t marked = static_cast<uint8_t>(0xC0 | gui_state.redraw_count);
    each_cell(col, row, w, h, false,
              [&](int32_t i) { g.cell_flags[i] = g.cell_chars[i] != 255 ? marked : 0; });
}

void gui_fg_colour_set(int32_t index, uint32_t colour)
{
    if (index >= 0 && index < 16)
        gui_fg_colours[index] = colour;
}

void gui_bg_colour_set(int32_t index, uint32_t colour)
{
    if (index >= 0 && index < 16)
        gui_bg_colours[index] = colour;
}

void grid_cursor_set(int32_t col, int32_t row)
{
    text_grid.cursor_col = col;
    text_grid.cursor_row = row;
}

void grid_cursor_show()
{
    text_grid.cursor_shown = 1;
    text_grid.cursor_phase = 0;
}

void grid_cursor_hide()
{
    text_grid.cursor_shown = 0;
    // In phase 0 no bar is on the surface, so there is nothing to erase.
    if (text_grid.cursor_phase != 0)
        text_grid.cursor_phase = 2;
}

void gui_cursor_set(int32_t x, int32_t y)
{
    grid_cursor_set(gui_state.origin_col + x, gui_state.origin_row + y);
}

void gui_cursor_show()
{
    grid_cursor_show();
}

void gui_cursor_hide()
{
    grid_cursor_hide();
}
