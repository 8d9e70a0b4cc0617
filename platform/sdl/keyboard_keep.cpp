// Keys kept from the desktop while a window of the program holds the keyboard, and the Caps
// Lock state.
//
// Every key: SDL's keyboard grab on the window holding the keyboard (SDL itself lets it go
// while the window has lost the keyboard). Listed keys: grabs on X11's root window, taken
// while one of the program's windows holds the keyboard. Both follow the focus as the pump
// reads it, so they go when the keyboard goes to another program.
#include "platform/sdl/keyboard_keep.h"

#include "platform/sdl/main_thread.h"
#include "platform/sdl/video.h"
#include "platform/x11/x11.h"

#include <SDL.h>

#include <vector>

namespace {

// What is asked (main thread).
std::vector<sys_kept_key> wanted_keys;
bool wanted_every_key = false;
bool wanted_keys_changed = false;

// What is held (main thread).
sys_window grabbing_window = 0; // the window holding SDL's keyboard grab
bool root_keys_held = false;

void set_keyboard_grab(sys_window window, bool grabbed)
{
    if (SDL_Window *w = window ? SDL_GetWindowFromID(window) : nullptr)
        SDL_SetWindowKeyboardGrab(w, grabbed ? SDL_TRUE : SDL_FALSE);
}

} // namespace

void keyboard_keep_apply()
{
    const sys_window focus = focused_window;
    const sys_window grab_wanted = wanted_every_key ? focus : 0;
    if (grabbing_window != grab_wanted) {
        set_keyboard_grab(grabbing_window, false);
        set_keyboard_grab(grab_wanted, true);
        grabbing_window = grab_wanted;
    }
    const bool keys_wanted = !wanted_every_key && focus != 0 && !wanted_keys.empty();
    if (keys_wanted != root_keys_held || (keys_wanted && wanted_keys_changed)) {
        x11_root_keys_grab(keys_wanted ? SDL_GetWindowFromID(focus) : nullptr, wanted_keys.data(),
                           keys_wanted ? static_cast<int>(wanted_keys.size()) : 0);
        root_keys_held = keys_wanted;
    }
    wanted_keys_changed = false;
}

void keyboard_keep_forget()
{
    set_keyboard_grab(grabbing_window, false);
    grabbing_window = 0;
    x11_root_keys_forget();
    root_keys_held = false;
    wanted_keys.clear();
    wanted_every_key = false;
    wanted_keys_changed = false;
}

void sys_keyboard_keep(const sys_kept_key *keys, int count, bool every_key)
{
    if (!video_started)
        return;
    std::vector<sys_kept_key> listed(keys, keys + (keys && count > 0 ? count : 0));
    main_thread_run(
        [&] {
            wanted_keys = std::move(listed);
            wanted_every_key = every_key;
            wanted_keys_changed = true;
            keyboard_keep_apply();
        },
        true);
}

bool sys_keyboard_caps_lock(bool on)
{
    if (!video_started)
        return false;
    bool done = false;
    main_thread_run([&] { done = x11_driver_active() && x11_caps_lock_set(on); }, true);
    return done;
}
