// The text grid's renderer: the change scan, the pending cells and the blinking cursor.
#include "gui/draw_internal.h"

#include "core/frames.h"
#include "gfx/glyph_cells.h"
#include "records/records.h"

namespace {

int32_t clock_ms()
{
    // Without a clock the time stays 0, which grid_render treats as the visible half of the blink.
    return records_links.clock_now_ms ? records_links.clock_now_ms() : 0;
}

bool cell_inside(int32_t col, int32_t row)
{
    // Cursor positions may lie outside the grid; this test keeps them from indexing the cell
    // arrays.
    return col >= 0 && row >= 0 && col < text_grid.cols && row < text_grid.rows;
}

// The cell is drawn again by the next redraw_count renders (its ink-only bit kept).
void mark_cell(int32_t col, int32_t row)
{
    if (!cell_inside(col, row))
        return;
    uint8_t &flags = text_grid.cell_flags[row * text_grid.cols + col];
    // The count is replaced, not added to, so repeated marks do not pile up.
    flags = static_cast<uint8_t>((flags & 0x80) | gui_state.redraw_count);
}

// R, G and B each times 192 / 256: the background of a translucent cell.
uint32_t dimmed(uint32_t colour)
{
    // Each channel is scaled apart so none spills into its neighbour; 255 becomes 191.
    return (((colour >> 16) & 0xFF) * 192 / 256) << 16 | (((colour >> 8) & 0xFF) * 192 / 256) << 8 |
           (colour & 0xFF) * 192 / 256;
}

void draw_cell(uint8_t *pixels, int32_t pitch, int32_t col, int32_t row, uint8_t flags)
{
    const text_grid_block &g = text_grid;
    const int32_t i = row * g.cols + col;
    const int32_t glyph = g.drawn_chars[i] * 8;
    // A byte offset: a cell is 8 rows high and 8 pixels of 4 bytes wide, so column 3, row 2 starts
    // at 16 * pitch + 96.
    const int32_t cell = row * 8 * pitch + col * 32;
    // The low four bits of the attribute choose the ink, the high four the paper: 0x1F is ink 15
    // on paper 1.
    const uint32_t ink = gui_fg_colours[g.drawn_attrs[i] & 0x0F];
    const uint32_t paper = gui_bg_colours[g.drawn_attrs[i] >> 4];
    // Without bit 0x80 ink and paper are both drawn; 0x80 without 0x40 draws the ink only; both
    // together put the ink over a dimmed background.
    if (!(flags & 0x80)) {
        draw_glyph8_opaque(g.font, glyph, pixels, pitch, cell, ink, paper);
    } else if (!(flags & 0x40)) {
        draw_glyph8_transparent(g.font, glyph, pixels, pitch, cell, ink);
    } else if (output_frame && (col + 1) * 8 <= render_size.width && (row + 1) * 8 <= render_size.height) {
        // Bytes into the output frame, whose rows are render_size.width pixels of 4 bytes. The
        // condition admits only cells wholly inside it: a frame 100 pixels wide serves columns 0
        // to 11.
        const int32_t frame_offset = (row * 8 * render_size.width + col * 8) * 4;
        draw_glyph8_dimmed(g.font, glyph, pixels, pitch, cell, frame_offset, ink, dimmed(paper));
    } else {
        // No output frame under the cell: the dimmed background alone.
        draw_glyph8_opaque(g.font, glyph, pixels, pitch, cell, ink, dimmed(paper));
    }
}

// Inverts the six middle pixels of the bottom row of the cursor's cell.
void cursor_bar(uint8_t *pixels, int32_t pitch)
{
    const text_grid_block &g = text_grid;
    const int32_t y = g.cursor_row * 8 + 7;
    uint32_t *row = reinterpret_cast<uint32_t *>(pixels + static_cast<intptr_t>(y) * pitch);
    // Inverting depends on what is already on the surface, so this runs after the cells are drawn.
    // Cursor column 2 changes pixels 17 to 22; the top byte is left alone.
    for (int32_t x = g.cursor_col * 8 + 1; x <= g.cursor_col * 8 + 6; ++x)
        row[x] ^= 0xFFFFFF;
    if (gui_state.dirty_mode)
        gui_dirty_rect_add(g.cursor_col * 8, y, 8, 1);
}

int32_t blink_time()
{
    const int32_t t = clock_ms() % 1000;
    // The remainder keeps the sign of a negative clock value: -300 becomes 700, so the result
    // stays within 0 to 999.
    return t < 0 ? t + 1000 : t;
}

} // namespace

void grid_render(uint32_t *surface, int32_t pitch)
{
    text_grid_block &g = text_grid;
    if (!g.cell_chars || !g.font || !surface)
        return;
    uint8_t *pixels = reinterpret_cast<uint8_t *>(surface);
    const int32_t cells = g.cols * g.rows;

    for (int32_t i = 0; i < cells; ++i)
        if (g.cell_chars[i] != g.drawn_chars[i] || g.cell_attrs[i] != g.drawn_attrs[i]) {
            // From a count of zero, a redraw_count of 2 draws the cell in this render and the
            // next.
            g.cell_flags[i] = static_cast<uint8_t>(g.cell_flags[i] + gui_state.redraw_count);
            // draw_cell reads the drawn arrays, so they are updated before the drawing loop; once
            // equal, the cell no longer counts as changed.
            g.drawn_chars[i] = g.cell_chars[i];
            g.drawn_attrs[i] = g.cell_attrs[i];
        }

    // Redrawing the cell the cursor left removes a bar still showing there. In phase 2 this
    // happens even if the cursor has not moved or is hidden.
    if (g.cursor_phase == 2)
        mark_cell(g.cursor_prev_col, g.cursor_prev_row);
    else if (g.cursor_shown && (g.cursor_col != g.cursor_prev_col || g.cursor_row != g.cursor_prev_row))
        mark_cell(g.cursor_prev_col, g.cursor_prev_row);

    // Going left to right within each row lets neighbouring cells merge into one dirty rectangle.
    for (int32_t row = 0; row < g.rows; ++row)
        for (int32_t col = 0; col < g.cols; ++col) {
            uint8_t &flags = g.cell_flags[row * g.cols + col];
            // Bit 0x80 is masked out because it is a drawing mode; alone it must not cause a
            // redraw.
            if ((flags & 0x7F) == 0)
                continue;
            if (gui_state.dirty_mode)
                gui_dirty_rect_add_merged(col * 8, row * 8, 8, 8);
            // Lowered before drawing, so draw_cell sees the remaining count: 0x81 is drawn as
            // 0x80, ink only.
            --flags;
            draw_cell(pixels, pitch, col, row, flags);
        }

    if (g.cursor_shown && cell_inside(g.cursor_col, g.cursor_row)) {
        // The cell loop has already run, so the marked cell is redrawn, without its bar, in the
        // next render.
        if (blink_time() > 500 && g.cursor_phase != 0) {
            mark_cell(g.cursor_col, g.cursor_row);
            g.cursor_phase = 0;
        }
        // The phase lets the bar be inverted once per blink; a second inversion would erase it. At
        // exactly 500 neither branch acts.
        if (blink_time() < 500 && g.cursor_phase == 0) {
            cursor_bar(pixels, pitch);
            g.cursor_phase = 1;
        }
    }
    // Stored last, so the next render can tell whether the cursor moved.
    g.cursor_prev_col = g.cursor_col;
    g.cursor_prev_row = g.cursor_row;
}
