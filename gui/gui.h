// gui.h: what the engine needs of the operator screens.
#pragma once

#include <cstdint>

// Set to 1 to flash the GUI's screenshot icon (the frame step does so for every screenshot
// while the GUI is shown).
extern uint8_t gui_snap_icon_flash;

// The deck rows that the GUI's two source panels edit are gui_source_panel_rows
// (core/decks.h), which the deck renders read.
