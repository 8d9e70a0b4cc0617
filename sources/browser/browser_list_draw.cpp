// The browser list in the GUI: two columns of entries under the path line, and the mouse.
#include "sources/browser/browser.h"

#include "gui/gui.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Draws the part of the list that starts at top and maps mouse presses back to entries. Both
// directions count 19 lines down a column before going to the next, so a layout change in one
// needs the matching change in the other. A press moves the cursor first, because opening and
// marking act on the cursor entry.
constexpr int32_t name_room = 21; // characters of a name shown whole

// The entry's name as shown: whole up to 21 characters, else its first and last 10 around
// "..". Folders are upper case and at most 21 characters.
void shown_name(const browser_entry &e, char (&out)[24])
{
    if (e.length <= name_room) {
        std::memcpy(out, e.name, static_cast<size_t>(e.length) + 1);
    } else {
        std::memcpy(out, e.name, 10);
        std::memcpy(out + 10, "..", 2);
        std::memcpy(out + 12, e.name + e.length - 10, 10);
        // The pieces of 10, 2 and 10 characters fill indexes 0 to 21.
        out[22] = 0;
    }
    if (e.flags & browser_flag_folder) {
        out[name_room] = 0;
        for (char *c = out; *c; ++c)
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
}

} // namespace

custom_item browser_list_draw_item = {0, nullptr, browser_gui_draw_list, browser_gui_mouse_pick, 0};

void browser_gui_draw_list(int32_t col, int32_t row, custom_item *)
{
    grid_fill(col + 1, row + 2, 45, 20, ' ', 0);
    gui_printf(1, 2, "#04#%.45s", browser_working.path);
    for (int32_t k = 0; k < browser_lines_shown; ++k) {
        const int32_t i = browser_list.top + k;
        if (!browser_list.entries || i >= browser_list.count)
            break;
        const browser_entry &e = browser_list.entries[i];
        char name[24];
        shown_name(e, name);
        char prefix[5] = "#00#";
        if (e.flags & browser_flag_cursor)
            prefix[1] = '1';
        if (e.flags & browser_flag_marked)
            prefix[2] = '1';
        // For k = 20 this gives x 24 and y 4, the second line of the second column.
        const int32_t x = 1 + 23 * (k / browser_column_lines), y = 3 + k % browser_column_lines;
        if (e.flags & browser_flag_folder)
            gui_printf(x, y, "#0a#~16~%s%s", prefix, name);
        else if (e.flags & browser_flag_drive)
            gui_printf(x, y, "#0a#~143~%s%s", prefix, name);
        else
            gui_printf(x, y, "%s%s", prefix, name);
    }
}

void browser_gui_mouse_pick(int32_t, int32_t, custom_item *)
{
    if (!gui_mouse_in(8, 24, 360, 176))
        return;
    if (!gui_event.button1_pressed && !gui_event.button3 && !gui_event.button2_pressed)
        return;
    // A press at x 200, y 40 is 24 cells across and 2 down, so it picks top + 19 + 2.
    const int32_t target = ((gui_event.x - 8) >> 3) / 22 * browser_column_lines + ((gui_event.y - 24) >> 3) +
                           browser_list.top;
    const int32_t c = browser_cursor_index();
    // Going through the relative move clamps a press below the last entry to that entry.
    if (c >= 0)
        browser_cursor_move(target - c);
    if (gui_event.button3)
        browser_load_preview(&browser_working);
    if (gui_event.button2_pressed)
        browser_mark_toggle();
}
