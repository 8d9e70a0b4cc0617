// screen.h: the screens' shared state (internal).
#pragma once

#include "platform/platform.h"

// Marks every screen's picture as lost (the graphics device was reset). Main thread.
void screens_mark_lost();

// Closes every screen (the window system stops). Main thread.
void screens_close_all();

// Closes the screen of a window that is about to close. Main thread.
void screens_close_window(sys_window window);
