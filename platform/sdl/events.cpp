// Reading SDL's events on the main thread and handing them over as keyboard-hook records and
// window events; the tests' way of putting events into SDL's queue.
#include "platform/sdl/keyboard_keep.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/main_thread.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/video.h"
#include "platform/sdl/x11_display.h"

#include <SDL.h>

namespace {

// The mouse as the events read so far left it: buttons held (sys_mouse_* bits) and position.
uint32_t held_buttons = 0;
// Kept between events because a wheel event is handed over with the last known position and
// buttons.
int32_t mouse_x = 0, mouse_y = 0;

// Maps the three buttons that are passed on; 0 marks the others, which translate then skips.
uint32_t button_bit(int sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return sys_mouse_left;
    case SDL_BUTTON_RIGHT: return sys_mouse_right;
    case SDL_BUTTON_MIDDLE: return sys_mouse_middle;
    default: return 0;
    }
}

// Starts from a zeroed event, so fields that a kind does not use read as zero.
sys_event blank(sys_event_kind kind, sys_window window)
{
    sys_event ev{};
    ev.kind = kind;
    ev.window = window;
    return ev;
}

// Hands one window event over unless the sink has no room; false when it had none.
bool hand_over(const sys_event_sink &sink, const sys_event &ev)
{
    // A sink without has_room is taken to have room at all times.
    if (sink.has_room && !sink.has_room(sink.context))
        return false;
    if (sink.on_window)
        sink.on_window(ev, sink.context);
    // Also true when the sink has no on_window: the event counts as dealt with and the pass goes
    // on.
    return true;
}

// Translates one SDL event; false when the pump pass must end.
bool translate(const SDL_Event &e, const sys_event_sink &sink)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym &k = e.key.keysym;
        sys_key_record rec = key_record_of(k.scancode, (k.mod & KMOD_NUM) != 0);
        // A key without a virtual-key code is dropped here, before its app command is looked up.
        if (rec.vk == 0)
            return true;
        // KMOD_ALT covers both the left and the right Alt key.
        if (k.mod & KMOD_ALT)
            rec.flags |= sys_key_alt_down;
        if (e.type == SDL_KEYUP)
            rec.flags |= sys_key_up;
        sys_event ev = blank(sys_event_kind::key, e.key.windowID);
        ev.key = rec;
        // Keys are handed over without asking has_room, so a full window-event queue does not hold
        // back a press or release.
        if (sink.on_key)
            sink.on_key(ev, sink.context);
        int32_t command = app_command_of(k.scancode);
        // Sent for the press only, since the release would otherwise give the command a second
        // time. It follows the key record and, unlike it, can end the pass.
        if (command != 0 && e.type == SDL_KEYDOWN) {
            sys_event app = blank(sys_event_kind::app_command, e.key.windowID);
            app.app_command = command;
            return hand_over(sink, app);
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        mouse_x = e.motion.x;
        mouse_y = e.motion.y;
        sys_event ev = blank(sys_event_kind::mouse_move, e.motion.windowID);
        ev.x = mouse_x;
        ev.y = mouse_y;
        ev.buttons = held_buttons;
        return hand_over(sink, ev);
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        uint32_t bit = button_bit(e.button.button);
        if (bit == 0)
            return true;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The state handed over already includes this change: with left held, pressing right gives
        // both bits, and releasing left then leaves right alone.
        held_buttons = down ? held_buttons | bit : held_buttons & ~bit;
        mouse_x = e.button.x;
        mouse_y = e.button.y;
        sys_event ev = blank(sys_event_kind::mouse_button, e.button.windowID);
        ev.x = mouse_x;
        ev.y = mouse_y;
        ev.buttons = held_buttons;
        // Numbers the buttons 1 left, 2 right and 3 middle, the same as sys_test_push_mouse_button
        // takes them.
        ev.button = bit == sys_mouse_left ? 1 : bit == sys_mouse_right ? 2 : 3;
        ev.down = down;
        // SDL counts clicks in a row, so the second press is the double click, while a third press
        // or any release is not.
        ev.double_click = down && e.button.clicks == 2;
        return hand_over(sink, ev);
    }
    case SDL_MOUSEWHEEL: {
        int32_t notches = e.wheel.y;
        // A flipped wheel reports the opposite sign; negating it gives the same direction as a
        // normal one.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // A purely sideways scroll has y = 0 and is skipped.
        if (notches == 0)
            return true;
        sys_event ev = blank(sys_event_kind::mouse_wheel, e.wheel.windowID);
        ev.x = mouse_x;
        ev.y = mouse_y;
        ev.buttons = held_buttons;
        // One notch counts as 120, as in Windows wheel messages, so -2 notches give -240.
        ev.wheel_delta = notches * 120;
        return hand_over(sink, ev);
    }
    case SDL_WINDOWEVENT: {
        sys_window window = e.window.windowID;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Set before the event is handed over, so focused_window is right even when the sink
            // has no room.
            focused_window = window;
            return hand_over(sink, blank(sys_event_kind::focus_gained, window));
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // When focus passes from A to B and B's gain is read first, A's loss must not clear B.
            if (focused_window == window)
                focused_window = 0;
            return hand_over(sink, blank(sys_event_kind::focus_lost, window));
        case SDL_WINDOWEVENT_MOVED: return hand_over(sink, blank(sys_event_kind::moved, window));
        case SDL_WINDOWEVENT_EXPOSED: return hand_over(sink, blank(sys_event_kind::exposed, window));
        case SDL_WINDOWEVENT_RESTORED: return hand_over(sink, blank(sys_event_kind::restored, window));
        case SDL_WINDOWEVENT_CLOSE: return hand_over(sink, blank(sys_event_kind::close, window));
        default: return true;
        }
    }
    case SDL_QUIT:
        // Quitting concerns the whole program, so the close event carries window 0.
        return hand_over(sink, blank(sys_event_kind::close, 0));
    case SDL_RENDER_DEVICE_RESET:
        // After a device reset the renderer's textures must be made anew. The screens are marked
        // for that and the sink is told nothing.
        screens_mark_lost();
        return true;
    case SDL_DROPFILE: {
        sys_event ev = blank(sys_event_kind::drop_file, e.drop.windowID);
        ev.path = e.drop.file;
        // The string belongs to the receiver of the event, so it is freed below whether or not the
        // sink had room. The result waits in a variable because returning at once would leak it.
        bool more = e.drop.file ? hand_over(sink, ev) : true;
        SDL_free(e.drop.file);
        return more;
    }
    default:
        return true;
    }
}

void push(SDL_Event &e)
{
    // SDL copies the event into its queue, so the caller's local one may go out of scope.
    SDL_PushEvent(&e);
}

} // namespace

// Runs the work queued for the main thread first, then translates events until SDL's queue is
// empty or the sink is full. Events not yet polled by then stay in SDL's queue for the next pass.
void sys_events_pump(const sys_event_sink &sink)
{
    if (!video_started)
        return;
    main_thread_serve_queue();
    if (video_lost()) {
        // No window can show anything any more: the program is asked to end, as by an
        // interrupt, until it does.
        hand_over(sink, blank(sys_event_kind::close, 0));
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (!translate(e, sink))
            break;
    }
    // Reached after a pass cut short by a full sink too, but not when video is off or lost.
    keyboard_keep_apply();
}

// Queues a made-up key event, which reaches a sink only when sys_events_pump next polls it,
// through the same translation as a real one. SDL's scancodes follow the USB keyboard usage
// numbers, so usage 4, the letter A, needs no table.
void sys_test_push_key(uint32_t usb_usage, bool down, bool numlock, bool alt, sys_window window)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(usb_usage);
    // Left Alt alone is enough, since translate tests for either.
    e.key.keysym.mod = static_cast<uint16_t>((numlock ? KMOD_NUM : 0) | (alt ? KMOD_LALT : 0));
    push(e);
}

void sys_test_push_mouse_move(sys_window window, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    // These become the position that later wheel events report.
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

void sys_test_push_mouse_button(sys_window window, int button, bool down, int clicks, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    // Any number other than 1 and 2 gives the middle button.
    e.button.button = static_cast<uint8_t>(button == 1 ? SDL_BUTTON_LEFT
                                           : button == 2 ? SDL_BUTTON_RIGHT
                                                         : SDL_BUTTON_MIDDLE);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // With down set, a value of 2 arrives at the sink as a double click.
    e.button.clicks = static_cast<uint8_t>(clicks);
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void sys_test_push_mouse_wheel(sys_window window, int notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = notches;
    // The normal direction keeps the sign, so 1 notch arrives as a wheel_delta of 120.
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
}

// Reverses translate's mapping for the window kinds. Any other kind returns before the push and
// queues nothing.
void sys_test_push_window_event(sys_window window, sys_event_kind kind)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    switch (kind) {
    case sys_event_kind::focus_gained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case sys_event_kind::focus_lost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case sys_event_kind::moved: e.window.event = SDL_WINDOWEVENT_MOVED; break;
    case sys_event_kind::exposed: e.window.event = SDL_WINDOWEVENT_EXPOSED; break;
    case sys_event_kind::restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case sys_event_kind::close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
    default: return;
    }
    push(e);
}

void sys_test_push_drop(sys_window window, const char *path)
{
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = window;
    // translate releases the string with SDL_free, so it must come from SDL's allocator; the
    // caller keeps its own path.
    e.drop.file = SDL_strdup(path);
    push(e);
}
