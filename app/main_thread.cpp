// Run mode's main thread: the pump every 5 ms, the core thread's start and end.
#include "app/kept_keys.h"
#include "app/shell.h"
#include "app/shell_links.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"

#include <atomic>

namespace {

void pump_key(const sys_event &ev, void *)
{
    keyboard_hook_proc(ev.key);
}

void pump_window(const sys_event &ev, void *)
{
    if (shell_state.setup_mode) {
        setup_wnd_proc(ev);
        return;
    }
    // The main, output and GUI windows share the main procedure; other windows (the
    // OpenGL window) handle nothing.
    if (ev.window == 0 || ev.window == shell_state.main_window ||
        ev.window == shell_state.output_window || ev.window == shell_state.gui_window)
        main_wnd_proc(ev);
}

bool pump_room(void *)
{
    return shell_queue.message_count < window_queue_size;
}

// Gives the windowed GUI's main window the render size as its client area, centred on the
// desktop, and brings it to the front.
void place_windowed_main()
{
    sys_window main = shell_state.main_window;
    sys_window_set_topmost(main, config_has("gui_windowed_topmost") != 0);
    int x = (shell_state.desktop_width - render_size.width) >> 1;
    int y = (shell_state.desktop_height - render_size.height) >> 1;
    sys_window_place(main, x, y, render_size.width, render_size.height);
    sys_window_raise(main);
}

} // namespace

void shell_pump()
{
    sys_events_pump({pump_key, pump_window, pump_room, nullptr});
}

void main_thread_run(void (*core_proc)())
{
    keyboard_hook_install();
    shell_state.core_may_start = 0;
    shell_state.core_running = 0;
    std::atomic<bool> core_done{false};
    sys_thread core([core_proc, &core_done] {
        core_proc();
        sys_thread_release();
        core_done = true;
    });

    // Loading: until the core thread's first frame.
    while (shell_state.run_state != 2 && shell_state.core_running == 0) {
        shell_state.core_may_start = 1;
        {
            std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
            shell_pump();
        }
        sys_main_thread_idle(5);
    }

    // The engine has read "app_switch_on", and the GUI's kind is settled.
    keyboard_hook_refresh();
    if (engine_settings.gui_windowed) {
        // The frame loop runs: the core thread owns the input state and clears the held
        // keys at its next keyboard update.
        held_keys_clear_request();
        if (shell_state.displays_released)
            gui_display_recreate();
        place_windowed_main();
    }

    while (shell_state.run_state != 2) {
        {
            std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
            shell_pump();
        }
        sys_window ours = engine_settings.gui_windowed ? shell_state.main_window.load()
                                                       : shell_state.output_window.load();
        shell_state.in_background = sys_window_focused() != ours;
        sys_main_thread_idle(5);
        if (shell_links.launchpad_refresh_pending && shell_links.launchpad_refresh_pending() &&
            shell_links.launchpad_leds_update)
            shell_links.launchpad_leds_update();
    }

    // Wait for the core thread's end; it may still hand window work over meanwhile.
    while (shell_state.core_running != 0 || !core_done) {
        sys_main_thread_serve();
        sys_main_thread_idle(5);
    }
    core.join();
    sys_main_thread_serve();
    keyboard_hook_remove();
}
