// video.h: the window system's state shared by the SDL files (internal).
#pragma once

#include "platform/platform.h"

#include <SDL.h>

#include <atomic>

// True between sys_video_init and sys_video_quit.
extern std::atomic<bool> video_started;

// The window that holds the keyboard as the events read so far tell (0: none). Main thread.
extern sys_window focused_window;

// Keeps the reason of a failure for sys_video_error. Main thread.
void video_set_error(const char *reason);

// Places a full-screen window over its display (in the display's current mode) when no
// window manager does: SDL's full screen is a request to the window manager. Needed again
// whenever SDL makes the window anew (it does so for a renderer that draws with OpenGL).
// Nothing for a window that is not full screen or that a window manager looks after.
// Main thread.
void fullscreen_place(SDL_Window *w);
