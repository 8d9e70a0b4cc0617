// The GUI's global state and input event, and the mouse operations on them.
#include "gui/gui.h"

#include <algorithm>

uint8_t gui_snap_icon_flash = 0;
uint8_t gui_state_icon_flash = 0;
gui_event_block gui_event = {};
gui_state_block gui_state = {};

void gui_mouse_set(int32_t x, int32_t y)
{
    const int32_t right = gui_state.mouse_clamp_width - 1;
    const int32_t bottom = gui_state.mouse_clamp_height - 1;
    gui_state.mouse_x = std::max(std::min(x, right), 0);
    gui_state.mouse_y = std::max(std::min(y, bottom), 0);
}

int gui_mouse_in(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return x0 <= gui_event.x && gui_event.x <= x1 && y0 <= gui_event.y && gui_event.y <= y1;
}
