// The GUI shown in a desktop window: the main window made anew with a frame and a title bar,
// whose client area of the render size is the GUI window, and the picture shown in it.
#include "app/display.h"
#include "app/shell.h"
#include "app/window_icon.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/log.h"
#include "gui/gui.h"

namespace {

constexpr char failed_caption[] = "Failed to start windowed GUI! Running full-screen..";

// The full-screen fall-back: a borderless main window at the desktop's corner.
void fall_back()
{
    shell_state.main_window = sys_window_create(shell_title, 0, 0, 1, 1, sys_window_borderless);
    window_icon_give(shell_state.main_window);
    sys_window_set_title(shell_state.main_window, shell_title);
    sys_window_show(shell_state.main_window, true);
    shell_state.gui_window = 0;
    engine_settings.gui_windowed = 0;
}

} // namespace

void windowed_gui_create()
{
    sys_window old = shell_state.main_window;
    sys_window_show(old, false);
    sys_window_destroy(old);

    // Placed and given its size by the main thread once the frame loop runs.
    const sys_window main = sys_window_create(shell_title, 0, -100, 1, 1, 0);
    shell_state.main_window = main;
    if (main == 0) {
        fall_back();
        return;
    }
    window_icon_give(main);
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    gui_window_surface = {};
    gui_window_surface.width = w;
    gui_window_surface.height = h;
    gui_state.width = w;
    gui_state.height = h;
    gui_window_surface.screen = sys_screen_create(main, w, h);
    if (gui_window_surface.screen != 0) {
        gui_window_surface.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        gui_window_surface.active = 1;
        shell_state.gui_window = main;
        log_printf("> gui windowed <");
        sys_cursor_show(true);
        sys_window_set_title(main, shell_title);
        sys_window_show(main, true);
        return;
    }
    sys_message_box(failed_caption, shell_title);
    sys_window_destroy(main);
    gui_window_surface = {};
    fall_back();
}

void windowed_gui_present()
{
    gui_window_surface_block &s = gui_window_surface;
    frame_copy_pitched(reinterpret_cast<uint8_t *>(s.pixels.data()), output_frame, render_size.width * 4);
    sys_screen_show(s.screen, reinterpret_cast<const uint8_t *>(s.pixels.data()), s.width * 4, s.width, s.height);
}

void windowed_gui_release()
{
    if (!gui_window_surface.active)
        return;
    sys_screen_destroy(gui_window_surface.screen);
    gui_window_surface = {};
}
