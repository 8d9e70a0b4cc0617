// x11.h: what the window system's files do through Xlib itself where SDL runs on X11: key
// grabs on the root window, the keyboard's lock state and the desktop's picture (internal).
//
// Every call runs on the main thread. No X11 header is included here, so that Xlib's
// macros stay inside the files below this folder.
#pragma once

#include "platform/platform.h"

#include <SDL.h>

#include <cstdint>

// True when the window system runs on SDL's X11 driver.
bool x11_driver_active();

// Grabs the keys on the root window of the window's X display, for this program's connection
// (so the key events come to the window that holds the keyboard), in place of the keys
// grabbed before. A key another program has grabbed there already is left to it. A null
// window or no keys releases every grab; nothing happens unless the window is an X11 window.
void x11_root_keys_grab(SDL_Window *window, const sys_kept_key *keys, int count);

// Forgets the grabs without asking the display (its connection is about to close, which
// ends them).
void x11_root_keys_forget();

// Sets the keyboard's Caps Lock modifier lock (and so its light) on or off; false when the
// display cannot be reached or has no keyboard extension.
bool x11_caps_lock_set(bool on);

// What the root window shows in the rectangle, as sys_desktop_read describes; false (pixels
// untouched) when the display cannot be reached or read.
bool x11_desktop_read(int x, int y, int width, int height, uint32_t *pixels);
