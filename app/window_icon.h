// window_icon.h: the program's icon on its windows.
//
// The icon is the picture "wendarolith\icon.tga" (32-bit with alpha) of the data pack or the
// data folder. It serves as the main window's large and small icon alike: the window system
// scales it to the size it shows.
#pragma once

#include "platform/platform.h"

// Gives the window the program's icon; nothing when the picture cannot be loaded. Any thread
// (the window system's work runs on the main thread).
void window_icon_give(sys_window window);
