// gui_screen: the GUI on a memory surface for tests, and dumps of its text grid.
//
// A gui_screen sets the GUI size, starts the GUI (gui_start) with the synthetic test font,
// points the GUI at its own surface and gives the grid a clock that the test sets. On
// destruction it empties the active panel list and puts the colour tables back. Panels that a test builds go into a
// gui_test_panel, which releases their items and copies afterwards.
//
// The cell dump writes a row of cells the way markup would write it: codes 32..126 as the
// character ('~' and '#' doubled), other codes as "~n~", an empty cell (255) as a blank;
// trailing blanks are dropped. So printing "~133~WATCH~134~" dumps as "~133~WATCH~134~".
// Attributes dump as two hex digits per cell, "--" for an empty cell.
#pragma once

#include "gui/gui.h"
#include "tests/support/log_capture.h"

#include <cstdint>
#include <string>
#include <vector>

// Glyph c, row r of the test font: (c + r) modulo 256, so every glyph differs and row r of
// glyph 0 is r.
inline uint8_t gui_test_font_row(int c, int r)
{
    return static_cast<uint8_t>(c + r);
}
const uint8_t *gui_test_font();

class gui_screen {
public:
    explicit gui_screen(int32_t width = 320, int32_t height = 240);
    ~gui_screen();
    gui_screen(const gui_screen &) = delete;
    gui_screen &operator=(const gui_screen &) = delete;

    uint32_t pixel(int32_t x, int32_t y) const { return surface[static_cast<size_t>(y) * width + x]; }
    void set_pixel(int32_t x, int32_t y, uint32_t v) { surface[static_cast<size_t>(y) * width + x] = v; }
    // The text grid drawn onto the surface (grid_render).
    void render();

    int32_t width, height;
    std::vector<uint32_t> surface;
    static inline int32_t now_ms = 0; // the engine time the grid reads
    log_capture log;

private:
    int32_t (*previous_clock_)();
    uint32_t fg_[16], bg_[16]; // the colour tables, put back afterwards
};

// Owns a panel for a test: releases its name, items and descriptor copies afterwards.
struct gui_test_panel {
    gui_test_panel() = default;
    ~gui_test_panel();
    gui_test_panel(const gui_test_panel &) = delete;
    gui_test_panel &operator=(const gui_test_panel &) = delete;
    panel p = {};
};

// Releases a panel's name, items and descriptor copies and empties the record, for panels
// that code under test builds into its own records.
void gui_panel_release(panel &p);

std::string gui_row_text(int32_t col, int32_t row, int32_t w);
std::string gui_row_attrs(int32_t col, int32_t row, int32_t w);

// Rows row..row+h-1: "text|attrs" for each row that holds a non-empty cell, prefixed with
// its row number ("20: ~133~WATCH~134~|0b0b0b0b0b0b0b").
std::string gui_cells_dump(int32_t col, int32_t row, int32_t w, int32_t h);

// For writing expected dumps: the text n times; n blank cells of text; n empty cells of
// attributes.
std::string gui_repeat(const std::string &text, int n);
std::string gui_blanks(int n);
std::string gui_empties(int n);

// Routes a mouse event (kind 0) at GUI pixel (x, y) with button 1 held and pressed as given
// and the wheel steps; afterwards the pressed flag and the wheel are cleared, as the shell
// does.
void gui_route_mouse(int32_t x, int32_t y, uint8_t held, uint8_t pressed, int32_t wheel = 0);
