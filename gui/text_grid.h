// text_grid.h: the GUI's text grid of 8 x 8 cells and the markup that writes it.
//
// Every GUI text is markup printed into the grid (grid_print, gui_printf); once per frame
// grid_render draws only the cells that changed, or were asked to be drawn again, onto the
// surface. Markup, read left to right:
//   "#bf#"   attribute: background index b, foreground index f, hexadecimal (fewer than two
//            characters change nothing; a non-hex b keeps the foreground as background, a
//            non-hex f gives 0); "##" writes '#'
//   "~nnn~"  the character code nnn modulo 256 (no closing '~' within 8 characters, or the
//            end of the text: code 1); "~~" writes '~'
//   "^+" "^-" force the following cells to be drawn again / stop forcing; "^0" "^1" only
//            the ink of the glyphs / opaque again; "^O" "^o" digits as the font's digit
//            codes 0..9 / as themselves; "^A" "^a" upper case / as written; "^^" writes '^'
// Each print starts in attribute 0 (white on black), opaque, with nothing forced. A text
// stops at the right edge of the grid; a code that the text ends in stops at its end.
//
// Limits: rectangles and positions are cut to the grid (cells outside it are left alone);
// colour indexes are 0..15. One grid for the program; used on the GUI's thread only.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

struct text_grid_block {
    int32_t cols, rows;    // GUI width / 8, height / 8
    // Byte planes of cols * rows cells, index row * cols + col:
    uint8_t *cell_chars;   // character code to show (255: empty)
    uint8_t *cell_attrs;   // high nibble background index, low nibble foreground index
    uint8_t *drawn_chars;  // what the renderer last took over from cell_chars
    uint8_t *drawn_attrs;  // what the renderer last took over from cell_attrs
    uint8_t *cell_flags;   // bits 0-6 renders still to draw the cell; bit 7 ink only;
                           // bits 7 and 6 both: translucent background
    const uint8_t *font;   // 256 glyphs of 8 bytes, bit 7 leftmost
    // The text cursor: cell, shown, blink phase (0 not drawn, 1 drawn, 2 to be erased) and
    // the cell of the previous render.
    int32_t cursor_col, cursor_row;
    uint8_t cursor_shown, cursor_phase;
    int32_t cursor_prev_col, cursor_prev_row;
};
extern text_grid_block text_grid;

// The colour tables, 0x00RRGGBB: foreground by the low nibble, background by the high one.
extern uint32_t gui_fg_colours[16];
extern uint32_t gui_bg_colours[16];

// One 10 x 10 grey picture per character code: 255 ink (the glyph at 1..8, 1..8), 1 its
// outline, 0 empty. Drawn with gui_blit_grey_recolour(..., 0, 255, colour).
extern picture grid_glyph_pictures[256];

// The GUI's font in the data pack.
inline constexpr const char *gui_font_name = "wendarolith\\gui\\guidev6.fnt";

// Loads the font (a missing one is logged and leaves every glyph blank), sizes the planes to
// the GUI size in pixels and fills them empty, and builds the glyph pictures.
void grid_init(int32_t width, int32_t height);

// Draws the grid with another font (2048 bytes, kept by the caller) and builds the glyph
// pictures from it.
void grid_font_set(const uint8_t *font);

// Every cell of the rectangle gets the character and attribute and counts as changed.
void grid_fill(int32_t col, int32_t row, int32_t w, int32_t h, uint8_t character, uint8_t attr);

// Every cell of the rectangle becomes empty; the surface keeps what is drawn there until
// something covers it, and a later print into the cells always counts as a change.
void grid_clear(int32_t col, int32_t row, int32_t w, int32_t h);

// Every cell of the rectangle is drawn again at the next render.
void grid_invalidate(int32_t col, int32_t row, int32_t w, int32_t h);

// Every cell of the rectangle that holds a character is drawn again by the next renders;
// empty cells stay undrawn, so pictures under them stay. For windows whose background
// drawing covers the texts rendered before it.
void grid_redraw_texts(int32_t col, int32_t row, int32_t w, int32_t h);

// Every non-empty cell of the rectangle is drawn translucent over the output frame by the
// next redraw_count renders; empty cells lose their flags.
void grid_mark_translucent(int32_t col, int32_t row, int32_t w, int32_t h);

// Formats (1024-byte buffer, longer output cut) and writes the markup from (col, row) on.
void grid_print(int32_t col, int32_t row, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Writes already formatted markup from (col, row) on.
void grid_print_text(int32_t col, int32_t row, const char *text);

// The number of cells that grid_print fills with the text ('^' codes count as two).
int32_t markup_length(const char *text);

// In place: 'a'..'z' become upper case everywhere, then digits outside "~" codes become the
// font's digit codes ('1'..'9' the bytes 1..9, '0' the byte 10).
void markup_digits_to_codes(char *text);

// Draws the pending cells and the blinking cursor onto the surface (pitch in bytes).
void grid_render(uint32_t *pixels, int32_t pitch);

void gui_fg_colour_set(int32_t index, uint32_t colour);
void gui_bg_colour_set(int32_t index, uint32_t colour);

// The text cursor: a six-pixel bar under its cell, shown in the first half of every second.
void grid_cursor_set(int32_t col, int32_t row);
void grid_cursor_show();
void grid_cursor_hide();

// The cursor relative to the current item's origin cell.
void gui_cursor_set(int32_t x, int32_t y);
void gui_cursor_show();
void gui_cursor_hide();
