// Switches and choices: the option list (type 2), text cycle (4), toggle (16), the choices
// (19, 24, 28, 34), the generator selector (30) and the axis selector (18).
#include "gui/items/items.h"

// Not built yet: these types do nothing in any mode.
void item_option_rows_handle(uint8_t, void *) {}
void item_cycle_handle(uint8_t, void *) {}
void item_toggle_handle(uint8_t, void *) {}
void item_choice_handle(uint8_t, void *) {}
void item_choice_cb_handle(uint8_t, void *) {}
void item_choice_name_cb_handle(uint8_t, void *) {}
void item_choice_records_handle(uint8_t, void *) {}
void item_generator_selector_handle(uint8_t, void *) {}
void item_axis_selector_handle(uint8_t, void *) {}
