// Time items: the timeline strip (type 37) and the time field (38).
#include "gui/items/items.h"

// Not built yet: these types do nothing in any mode.
void item_timeline_strip_handle(uint8_t, void *) {}
void item_time_field_handle(uint8_t, void *) {}
