// x11_display.h: what the SDL files need of the X server beneath SDL's X11 driver (internal).
//
// The X library ends the process when its connection to the X server breaks (the server
// ended): here the break only marks the window system lost, so that the program can end in
// order. A lost window system does no more window work (see video_lost). Without a window
// manager, SDL's full screen (a request to the window manager) leaves the window as it was;
// x11_cover places it over the display itself.
#pragma once

#include <SDL.h>

// Watches the connection of the window's X display (once; nothing under other drivers). Main
// thread.
void x11_watch(SDL_Window *window);

// True once the connection to the X server has broken. Any thread.
bool video_lost();

// The window system starts (the connection is whole again) or stops (a broken connection no
// longer ends the process). Main thread.
void video_watch_start();
void video_watch_stop();

// True when a window manager runs on the window's X display (false under other drivers).
// Main thread.
bool x11_window_manager_runs(SDL_Window *window);

// Moves the X window to the area, gives it that size, raises it and gives it the keyboard.
// Nothing under other drivers. Main thread.
void x11_cover(SDL_Window *window, const SDL_Rect &area);
