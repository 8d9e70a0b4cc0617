// overlay_windows.h: the three windows that lie over the run-mode screen's output preview,
// each 80 x 60 cells at column 20 x gui_wide, row 0: "MENU" (runtime settings), "STRUCTURE"
// (the render pipeline) and "ABOUT" (engine information). At most one is shown: the
// toolbar's buttons open and close them and keep them exclusive through the three flags.
#pragma once

#include "gui/panel.h"

#include <cstdint>

extern panel menu_panel;
extern panel structure_panel;
extern panel about_panel;

// Set while the window is shown; the run-mode compositor gives its cells a translucent
// background, and draws the diagram every frame while STRUCTURE is shown.
extern uint8_t menu_shown;
extern uint8_t structure_shown;
extern uint8_t about_shown;
