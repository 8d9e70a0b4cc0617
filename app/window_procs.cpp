// The queues, the window procedures and the keyboard hook: they run on the pumping thread
// and only note what happened; the frame loop handles it.
#include "app/shell.h"
#include "app/shell_links.h"

#include "core/config.h"
#include "engine/clock.h"

#include <cstring>

shell_queue_block shell_queue = {};
gui_window_surface_block gui_window_surface = {};

namespace {

constexpr uint32_t vk_tab = 0x09, vk_escape = 0x1B, vk_snapshot = 0x2C;

// The hook saw Print Screen pressed and not yet released (the pumping thread's alone).
bool print_screen_down = false;

uint32_t mouse_wparam(const sys_event &ev)
{
    return ev.buttons & (sys_mouse_left | sys_mouse_right | sys_mouse_middle);
}

uint32_t mouse_lparam(const sys_event &ev)
{
    return (static_cast<uint32_t>(ev.x) & 0xFFFF) | (static_cast<uint32_t>(ev.y) & 0xFFFF) << 16;
}

// The button message of a mouse_button event (double clicks have messages of their own).
uint32_t button_message(const sys_event &ev)
{
    uint32_t base = ev.button == 1 ? wm_lbuttondown : ev.button == 2 ? wm_rbuttondown : wm_mbuttondown;
    if (!ev.down)
        return base + 1;
    return ev.double_click ? base + 2 : base;
}

// Queues the mouse messages that both procedures queue: moves, buttons up to the middle
// button's press, and the wheel.
void queue_mouse(const sys_event &ev)
{
    switch (ev.kind) {
    case sys_event_kind::mouse_move:
        window_queue_append(ev.window, wm_mousemove, mouse_wparam(ev), mouse_lparam(ev));
        break;
    case sys_event_kind::mouse_button: {
        uint32_t message = button_message(ev);
        if (message <= wm_mbuttondown)
            window_queue_append(ev.window, message, mouse_wparam(ev), mouse_lparam(ev));
        break;
    }
    case sys_event_kind::mouse_wheel:
        window_queue_append(ev.window, wm_mousewheel,
                            static_cast<uint32_t>(ev.wheel_delta) << 16 | mouse_wparam(ev),
                            mouse_lparam(ev));
        break;
    default:
        break;
    }
}

// Ends the program while it is still loading: the splash comes down, the displays are
// released, the single instance is let go and the process ends with 1.
void loading_abort()
{
    if (shell_state.esc_abort_count == 5)
        sys_exit_now(1);
    ++shell_state.esc_abort_count;
    if (shell_links.loading_abort_cleanup)
        shell_links.loading_abort_cleanup();
    if (shell_state.displays_ready && shell_links.display_release_all)
        shell_links.display_release_all();
    sys_single_instance_release();
    sys_exit_now(1);
}

} // namespace

std::recursive_mutex &message_queue_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

void shell_queues_clear()
{
    std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
    shell_queue.message_count = 0;
    shell_queue.key_count = 0;
    shell_queue.held_keys_clear_asked = 0;
    print_screen_down = false;
}

void window_queue_append(uint32_t window, uint32_t message, uint32_t wparam, uint32_t lparam)
{
    std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
    if (shell_queue.message_count < window_queue_size)
        shell_queue.messages[shell_queue.message_count++] = {window, message, wparam, lparam};
}

int window_queue_take(window_message *out)
{
    std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
    int n = shell_queue.message_count;
    std::memcpy(out, shell_queue.messages, sizeof(window_message) * static_cast<size_t>(n));
    shell_queue.message_count = 0;
    return n;
}

// Window events as the messages of the main and output windows. Focus gained is the
// activation (WA_ACTIVE), focus lost the loss of the keyboard focus to no window of the
// program; moves and uncovering ask for a full copy of a windowed GUI.
void main_wnd_proc(const sys_event &ev)
{
    if (!shell_state.engine_running) {
        // The system asks the program to end (an interrupt, or its display has gone) while
        // it loads: it ends as with Esc, which the frame loop would only see after loading.
        if (ev.kind == sys_event_kind::close && ev.window == 0)
            loading_abort();
        return;
    }
    switch (ev.kind) {
    case sys_event_kind::moved:
    case sys_event_kind::exposed:
        gui_window_surface.full_redraw = 1;
        break;
    case sys_event_kind::focus_gained:
        window_queue_append(ev.window, wm_activate, wa_active, 0);
        break;
    case sys_event_kind::focus_lost:
        window_queue_append(ev.window, wm_killfocus, 0, 0);
        break;
    case sys_event_kind::restored:
        window_queue_append(ev.window, wm_syscommand, sc_restore, 0);
        break;
    case sys_event_kind::close:
        shell_state.run_state = config_has("fastquit") ? 2 : 1;
        break;
    case sys_event_kind::drop_file:
        if (ev.path && ev.path[0] && shell_links.preset_drop_file)
            shell_links.preset_drop_file(ev.path);
        break;
    case sys_event_kind::app_command:
        window_queue_append(ev.window, wm_appcommand, ev.window,
                            static_cast<uint32_t>(ev.app_command) << 16);
        break;
    default:
        queue_mouse(ev);
        break;
    }
}

void setup_wnd_proc(const sys_event &ev)
{
    switch (ev.kind) {
    case sys_event_kind::close:
        shell_state.run_state = 2;
        break;
    case sys_event_kind::moved:
    case sys_event_kind::exposed:
        gui_window_surface.full_redraw = 1;
        break;
    default:
        queue_mouse(ev);
        break;
    }
}

void keyboard_hook_proc(const sys_key_record &key)
{
    bool alt_tab = key.vk == vk_tab && (key.flags & sys_key_alt_down);
    if (!alt_tab) {
        std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
        if (shell_queue.key_count < key_queue_size && !shell_state.in_background)
            shell_queue.keys[shell_queue.key_count++] = {
                static_cast<uint8_t>((key.flags & sys_key_up) ? 0 : 1),
                static_cast<uint8_t>(key.scan & 0xFF), static_cast<uint8_t>(key.flags & 0x0F),
                static_cast<uint8_t>(key.vk & 0xFF)};
    }

    if (key.vk == vk_escape) {
        if (shell_state.engine_running)
            shell_state.run_state = 2;
        else
            loading_abort(); // Esc while loading aborts the program
    }

    // A screenshot a press: the release asks for none, unless its press never reached the
    // hook (a desktop that keeps Print Screen's press for itself may still pass on its
    // release).
    if (key.vk == vk_snapshot) {
        const bool up = key.flags & sys_key_up;
        if (!up || !print_screen_down)
            print_request = 1;
        print_screen_down = !up;
    }

    last_key_codes[0] = key.vk;
    last_key_codes[1] = key.scan;
}
