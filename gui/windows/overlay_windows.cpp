// The overlay windows' panels and their shown flags.
#include "gui/windows/overlay_windows.h"

panel menu_panel = {};
panel structure_panel = {};
panel about_panel = {};
uint8_t menu_shown = 0;
uint8_t structure_shown = 0;
uint8_t about_shown = 0;
