// Setup mode: the launcher's window, which shows the top left of a GUI surface of the render
// size, and the loop that feeds the GUI and copies what it changed to the window.
#include "app/setup_launcher.h"

#include "app/kept_keys.h"
#include "app/shell.h"
#include "core/config.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/frames.h"
#include "core/log.h"
#include "engine/clock.h"
#include "gui/gui.h"
#include "midi/midi.h"
#include "records/records.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char failed_caption[] = "Failed to start windowed GUI! Running full-screen..";

int32_t clock_now()
{
    return engine_clock.now_ms;
}

// Copies a rectangle of the GUI surface into the window's picture, cut to the part the window
// shows; *context becomes true when something was copied.
void copy_rect(int32_t x, int32_t y, int32_t w, int32_t h, void *context)
{
    const gui_window_surface_block &s = gui_window_surface;
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min({x + w, s.width, setup_window_width});
    const int32_t y1 = std::min({y + h, s.height, setup_window_height});
    if (x1 <= x0 || y1 <= y0)
        return;
    const uint32_t *from = s.pixels.data() + static_cast<size_t>(y0) * s.width + x0;
    sys_screen_update(s.screen, x0, y0, x1 - x0, y1 - y0, reinterpret_cast<const uint8_t *>(from), s.width * 4);
    *static_cast<bool *>(context) = true;
}

} // namespace

bool setup_window_open()
{
    engine_settings_block &e = engine_settings;
    e.display_primary = 1;    // the GUI
    e.display_secondary = -1; // none
    e.interactive = 1;
    e.gui_shown = 1;
    e.gui_windowed = 1;

    sys_desktop_size(&shell_state.desktop_width, &shell_state.desktop_height);
    const int x = (shell_state.desktop_width - setup_window_width) >> 1;
    const int y = (shell_state.desktop_height - setup_window_height) >> 1;
    const sys_window window = sys_window_create(shell_title, x, y, setup_window_width, setup_window_height, 0);
    if (window == 0)
        return false;
    shell_state.main_window = window;
    shell_state.gui_window = window;

    gui_window_surface_block &s = gui_window_surface;
    s = {};
    s.width = render_size.width;
    s.height = render_size.height;
    s.screen = sys_screen_create(window, setup_window_width, setup_window_height);
    if (s.screen == 0) {
        sys_message_box(failed_caption, shell_title);
        s = {};
        return false;
    }
    s.pixels.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 0);
    s.active = 1;
    s.full_redraw = 1; // the window's picture holds nothing yet
    log_printf("> gui windowed <");
    sys_cursor_show(true);
    sys_window_set_title(window, shell_title);
    sys_window_show(window, true);

    // The keys the launcher keeps from the desktop (F12, Alt+F4), and the Caps Lock light,
    // as run mode's main thread sets them.
    keyboard_hook_install();

    // The configuration file the launcher would write.
    str_format(config_table.file_name, "%s", shell_config_name);

    shell_state.engine_running = 1;
    records_links.clock_now_ms = clock_now; // the text cursor blinks by it
    gui_state.width = s.width;
    gui_state.height = s.height;
    gui_links.setup_screen_build = setup_screen_build;
    gui_setup_init(0);
    held_keys_clear();
    sys_window_raise(window);
    return true;
}

void setup_loop_pass()
{
    engine_clock.now_ms = static_cast<int32_t>(sys_milliseconds());
    {
        std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
        shell_pump();
    }
    {
        std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
        static window_message messages[window_queue_size];
        const int count = window_queue_take(messages);
        for (int i = 0; i < count; ++i)
            deferred_message_handle(messages[i]);
        keyboard_frame_update();
    }
    if (!shell_state.displays_released)
        mouse_frame_update();

    gui_window_surface_block &s = gui_window_surface;
    gui_render_frame(s.pixels.data(), 0, s.width * 4);
    bool copied = false;
    gui_dirty_rects_copy(copy_rect, &copied);
    if (s.full_redraw) {
        copy_rect(0, 0, s.width, s.height, &copied);
        s.full_redraw = 0;
    }
    if (copied)
        sys_screen_present(s.screen);

    // MIDI input is dropped while the launcher runs: the ring is emptied as its consumer
    // empties it, so that the input's thread keeps the only hand on the write index.
    uint8_t controller = 0, value = 0;
    while (midi_in_ring_take(&controller, &value)) {
    }

    shell_state.in_background = sys_window_focused() != shell_state.main_window;
}

int setup_mode_run()
{
    if (!sys_video_init()) {
        std::fprintf(stderr, "quillevante: no window can be opened for the setup launcher: %s\n", sys_video_error());
        return 0;
    }
    if (!setup_window_open())
        return 0;
    while (shell_state.run_state != 2) {
        setup_loop_pass();
        sys_sleep_ms(5);
    }
    keyboard_hook_remove();
    return 0;
}
