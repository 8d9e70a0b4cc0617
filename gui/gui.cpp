#include "gui/gui.h"

// The operator screens are not part of this build yet.
uint8_t gui_snap_icon_flash = 0;
uint8_t gui_state_icon_flash = 0;
gui_event_block gui_event = {};
gui_state_block gui_state = {};
