// Bars, numbers and knobs: fader bars (types 0, 31), integers (1, 23, 33), the float (35)
// and knobs (15, 29).
#include "gui/items/items.h"

// Not built yet: these types do nothing in any mode.
void item_fader_handle(uint8_t, void *) {}
void item_fader_cb_handle(uint8_t, void *) {}
void item_int_handle(uint8_t, void *) {}
void item_int_cb_handle(uint8_t, void *) {}
void item_int_format_handle(uint8_t, void *) {}
void item_float_handle(uint8_t, void *) {}
void item_knob_handle(uint8_t, void *) {}
void item_knob_cb_handle(uint8_t, void *) {}
