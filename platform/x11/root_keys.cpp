// Keys grabbed on the root window of SDL's X display.
//
// X gives a key press to the client that grabbed the key on the outermost window on the way
// from the root to the focused window, so a grab on the root window wins over any window of
// the desktop and over programs that grab the key later. The grab is asked with owner events:
// a press goes to the program's window that holds the keyboard, as without the grab.
#include "platform/x11/error_trap.h"
#include "platform/x11/x11.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <vector>

namespace {

struct grabbed_key {
    KeyCode code;
    unsigned int modifiers;
};

Display *grab_display = nullptr;
std::vector<grabbed_key> grabbed;

Display *display_of(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// The X key symbol of a Windows virtual-key code, NoSymbol for the codes not kept.
KeySym symbol_of(uint32_t vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87) // VK_F1..VK_F24
        return XK_F1 + (vk - 0x70);
    switch (vk) {
    case 0x09: return XK_Tab;
    case 0x1B: return XK_Escape;
    case 0x5B: return XK_Super_L;
    case 0x5C: return XK_Super_R;
    default: return NoSymbol;
    }
}

// The grabs that keep one key: a key with Alt is grabbed once for each state of Caps Lock and
// Num Lock (X matches the modifiers exactly), a key alone with any modifiers.
void grabs_of(Display *display, const sys_kept_key &key, std::vector<grabbed_key> *out)
{
    const KeySym symbol = symbol_of(key.vk);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0)
        return;
    if (!key.with_alt) {
        out->push_back({code, AnyModifier});
        return;
    }
    const unsigned int num_lock = XkbKeysymToModifiers(display, XK_Num_Lock);
    const unsigned int locks[] = {0, LockMask, num_lock, LockMask | num_lock};
    for (size_t i = 0; i < 4; ++i) {
        if (i >= 2 && num_lock == 0)
            break;
        out->push_back({code, Mod1Mask | locks[i]});
    }
}

void release()
{
    if (grab_display) {
        const Window root = DefaultRootWindow(grab_display);
        for (const grabbed_key &g : grabbed)
            XUngrabKey(grab_display, g.code, g.modifiers, root);
        // Once the pump returns, the keys are free for other programs.
        XSync(grab_display, False);
    }
    grab_display = nullptr;
    grabbed.clear();
}

} // namespace

bool x11_driver_active()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

void x11_root_keys_grab(SDL_Window *window, const sys_kept_key *keys, int count)
{
    release();
    Display *display = display_of(window);
    if (!display || count <= 0)
        return;
    std::vector<grabbed_key> wanted;
    for (int i = 0; i < count; ++i)
        grabs_of(display, keys[i], &wanted);
    const Window root = DefaultRootWindow(display);
    error_trap trap(display);
    for (const grabbed_key &g : wanted) {
        // A key that another client holds already fails alone (BadAccess), and stays that
        // client's; the trap keeps the failure from ending the program.
        XGrabKey(display, g.code, g.modifiers, root, True, GrabModeAsync, GrabModeAsync);
    }
    trap.errors();
    grab_display = display;
    grabbed = std::move(wanted);
}

void x11_root_keys_forget()
{
    grab_display = nullptr;
    grabbed.clear();
}
