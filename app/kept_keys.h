// kept_keys.h: the keys the keyboard hook keeps from the desktop, and the Caps Lock light.
//
// The keys the program keeps while one of its windows holds the keyboard, by mode: the setup
// launcher F12 and Alt+F4; a run with the GUI in a desktop window also the two Windows keys;
// a full-screen run every key, or with the configuration key "app_switch_on" only Alt+Tab,
// Alt+Esc and the two Windows keys. The window system keeps them from the rest of the
// desktop as far as it can (platform/platform.h, sys_keyboard_keep).
//
// Installing the hook also puts Caps Lock into the control-off flag's state, so that its light
// shows the flag; this sets the keyboard's lock directly, so no key event toggles the flag.
//
// Threads: the main thread, which pumps the window system.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct kept_keys_rule {
    sys_kept_key keys[4];
    int32_t count;
    bool every_key;
};

// The keys kept in a mode.
kept_keys_rule kept_keys_for_mode(bool setup_mode, bool gui_windowed, bool app_switch_on);

// The hook's installation: Caps Lock to the control-off flag, then the keys of the mode as
// the shell and the engine settings tell it now.
void keyboard_hook_install();

// Keeps the keys of the mode as the engine settings tell it now (once the engine has read
// "app_switch_on" and the GUI's kind is settled).
void keyboard_hook_refresh();

// The hook's removal: every key goes back to the desktop.
void keyboard_hook_remove();
