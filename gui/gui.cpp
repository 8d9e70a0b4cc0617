#include "gui/gui.h"

// The operator screens are not part of this build yet: no panel edits a deck.
uint8_t gui_snap_icon_flash = 0;
int32_t gui_source_panel_rows[2] = {-1, -1};
