// The GUI's global state and input event, and the mouse operations on them.
#include "gui/gui.h"

#include "gui/items/items.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

uint8_t gui_snap_icon_flash = 0;
uint8_t gui_state_icon_flash = 0;
gui_event_block gui_event = {};
gui_state_block gui_state = {};

void gui_mouse_set(int32_t x, int32_t y)
{
    const int32_t right = gui_state.mouse_clamp_width - 1;
    const int32_t bottom = gui_state.mouse_clamp_height - 1;
    // The outer maximum wins, so a clamp size of 0, where right is -1, still gives 0. With a width
    // of 800, x = 900 becomes 799.
    gui_state.mouse_x = std::max(std::min(x, right), 0);
    gui_state.mouse_y = std::max(std::min(y, bottom), 0);
}

int gui_mouse_in(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Tests the position held in the input event, not gui_state.mouse_x and mouse_y; all four
    // edges count as inside.
    return x0 <= gui_event.x && gui_event.x <= x1 && y0 <= gui_event.y && gui_event.y <= y1;
}

void gui_start()
{
    gui_state_block &s = gui_state;
    gui_event = {};
    uint32_t *const surface = s.surface_pixels;
    const int32_t pitch = s.surface_pitch;
    panel_node *const panels = s.active_panels;
    // A full copy is needed because the next line wipes the state. Any field that must outlive a
    // restart has to be restored below, or it returns to zero.
    const gui_state_block shell = s;
    s = {};
    // The shell's own fields keep their values.
    s.width = shell.width;
    s.height = shell.height;
    s.display_width = shell.display_width;
    s.display_height = shell.display_height;
    s.full_redraw_countdown = shell.full_redraw_countdown;
    s.main_view_column = shell.main_view_column;
    s.mouse_area = shell.mouse_area;
    s.mouse_slot = shell.mouse_slot;
    s.overlay_panels[0] = shell.overlay_panels[0];
    s.overlay_panels[1] = shell.overlay_panels[1];
    s.key_capture = shell.key_capture;
    s.surface_pixels = surface;
    s.surface_pitch = pitch;
    s.active_panels = panels;

    s.dirty_mode = 1;
    s.mouse_clamp_width = s.width;
    s.mouse_clamp_height = s.height;
    // Needs the restored width and height, so it cannot move above them.
    grid_init(s.width, s.height);
    // Division drops a partial cell: 1023 pixels give 127 columns.
    s.panel_cols = s.width / 8;
    s.panel_rows = s.height / 8;
    s.mouse_x = 512;
    s.mouse_y = 384;
    // Inclusive limits; clip_x0 and clip_y0 stay 0 from the wipe, so clipping starts as the whole
    // surface.
    s.clip_x1 = s.width - 1;
    s.clip_y1 = s.height - 1;
    // The number of renders in which grid_render draws a changed cell.
    s.redraw_count = 2;
    gui_pattern_picture_make();
    gui_items_start();
}

void gui_printf(int32_t dx, int32_t dy, const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1023 characters and still ends in a zero byte.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    grid_print_text(gui_state.origin_col + dx, gui_state.origin_row + dy, text);
}
