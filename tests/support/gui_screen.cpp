/*
 * Sets up the GUI's shared state around a memory surface, and turns grid cells and mouse input
 * into short calls for tests. The constructor saves the colour tables and the clock before
 * gui_start, and the destructor puts them back. The dump functions read the text grid directly, so
 * they need no render first, while pixel checks of the text do.
 */
#include "tests/support/gui_screen.h"

#include "records/records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const uint8_t *gui_test_font()
{
    static uint8_t font[256 * 8];
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 8; ++r)
            font[c * 8 + r] = gui_test_font_row(c, r);
    return font;
}

gui_screen::gui_screen(int32_t w, int32_t h)
    : width(w), height(h), surface(static_cast<size_t>(w) * h, 0), previous_clock_(records_links.clock_now_ms)
{
    std::copy(gui_fg_colours, gui_fg_colours + 16, fg_);
    std::copy(gui_bg_colours, gui_bg_colours + 16, bg_);
    now_ms = 0;
    // A plain function pointer cannot capture this object, so the time it returns is a static
    // member that all screens share.
    records_links.clock_now_ms = [] { return gui_screen::now_ms; };
    gui_state.width = w;
    gui_state.height = h;
    gui_start();
    grid_font_set(gui_test_font());
    gui_state.surface_pixels = surface.data();
    gui_state.surface_pitch = w * 4;
    gui_dirty_list.full_redraw_pending = 0;
    gui_dirty_list.dirty_count = 0;
}

gui_screen::~gui_screen()
{
    for (panel_node *n = gui_state.active_panels; n;) {
        // The link is read before its node is freed; only the nodes go here, not what they point
        // to.
        panel_node *next = n->next;
        std::free(n);
        n = next;
    }
    gui_state.active_panels = nullptr;
    // The surface goes away with this object, so the GUI must not keep its address.
    gui_state.surface_pixels = nullptr;
    gui_state.capture_active = 0;
    records_links.clock_now_ms = previous_clock_;
    std::copy(fg_, fg_ + 16, gui_fg_colours);
    std::copy(bg_, bg_ + 16, gui_bg_colours);
}

void gui_screen::render()
{
    grid_render(surface.data(), width * 4);
}

gui_test_panel::~gui_test_panel()
{
    gui_panel_release(p);
}

void gui_panel_release(panel &p)
{
    for (panel_item *item = p.first_item; item;) {
        panel_item *next = item->next;
        std::free(item->descriptor_copy);
        std::free(item);
        item = next;
    }
    std::free(p.name);
    // Once emptied, the record can be released again with no effect, as when gui_test_panel's
    // destructor follows an explicit call.
    p = {};
}

std::string gui_row_text(int32_t col, int32_t row, int32_t w)
{
    std::string text;
    for (int32_t x = col; x < col + w; ++x) {
        const int c = text_grid.cell_chars[row * text_grid.cols + x];
        if (c == 255)
            text += ' ';
        else if (c == '~' || c == '#')
            text += std::string(2, static_cast<char>(c));
        else if (c >= 32 && c <= 126)
            text += static_cast<char>(c);
        else
            text += "~" + std::to_string(c) + "~";
    }
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string gui_row_attrs(int32_t col, int32_t row, int32_t w)
{
    std::string attrs;
    for (int32_t x = col; x < col + w; ++x) {
        const int i = row * text_grid.cols + x;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", text_grid.cell_attrs[i]);
        attrs += text_grid.cell_chars[i] == 255 ? "--" : hex;
    }
    return attrs;
}

std::string gui_cells_dump(int32_t col, int32_t row, int32_t w, int32_t h)
{
    std::string dump;
    for (int32_t y = row; y < row + h; ++y) {
        bool filled = false;
        // Only code 255 counts as empty: a row of printed spaces (32) is still dumped, with blank
        // text and its attributes.
        for (int32_t x = col; x < col + w; ++x)
            filled = filled || text_grid.cell_chars[y * text_grid.cols + x] != 255;
        if (filled)
            dump += std::to_string(y) + ": " + gui_row_text(col, y, w) + "|" + gui_row_attrs(col, y, w) + "\n";
    }
    return dump;
}

std::string gui_repeat(const std::string &text, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += text;
    return s;
}

std::string gui_blanks(int n)
{
    // A negative n is raised to 0 first, since the cast would turn it into a huge length.
    return std::string(static_cast<size_t>(std::max(n, 0)), ' ');
}

std::string gui_empties(int n)
{
    return gui_repeat("--", n);
}

void gui_route_mouse(int32_t x, int32_t y, uint8_t held, uint8_t pressed, int32_t wheel)
{
    gui_event.kind = 0;
    gui_event.x = x;
    gui_event.y = y;
    gui_event.button1_held = held;
    gui_event.button1_pressed = pressed;
    gui_event.wheel = wheel;
    gui_input();
    // A press and a wheel step last for one event; the position and the held flag are not cleared
    // here.
    gui_event.button1_pressed = 0;
    gui_event.wheel = 0;
}
