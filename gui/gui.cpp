#include "gui/gui.h"

// The operator screens are not part of this build yet.
uint8_t gui_snap_icon_flash = 0;
