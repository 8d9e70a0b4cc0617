// Pictures, pads and grids: picture areas (type 8), picture (11), colour picker (13),
// scope (14), XY pads (17, 27), cell grid (22), picture buttons (25), position handle (26).
#include "gui/items/items.h"

// Not built yet: these types do nothing in any mode.
void item_picture_areas_handle(uint8_t, void *) {}
void item_picture_handle(uint8_t, void *) {}
void item_colour_picker_handle(uint8_t, void *) {}
void item_scope_handle(uint8_t, void *) {}
void item_xy_pad_handle(uint8_t, void *) {}
void item_xy_pad_cb_handle(uint8_t, void *) {}
void item_cell_grid_handle(uint8_t, void *) {}
void item_picture_buttons_handle(uint8_t, void *) {}
void item_position_handle_handle(uint8_t, void *) {}
