// Starting the window system, windows, the desktop, the cursor and message boxes over SDL2.
#include "platform/sdl/video.h"

#include "platform/sdl/gl_context.h"
#include "platform/sdl/keyboard_keep.h"
#include "platform/sdl/main_thread.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/x11_display.h"

#include <SDL.h>

#include <cstdio>
#include <string>

// Hands window, cursor and message box work to the main thread and keeps the reason of the last
// failure for callers. Windows are known by SDL's ids, with 0 for none, and an id is looked up
// anew when its work runs. Most calls without a result are queued through on_main and return at
// once; most with one wait for the main thread and read the locals it filled. The flag below gates
// this: sys_video_init sets it last, and sys_video_quit clears it after serving the queue.
std::atomic<bool> video_started{false};
sys_window focused_window = 0;

namespace {

// Holds the reason of the latest failure; a later success does not clear it.
std::string last_error;

// Null for 0 and for a window closed since the work was queued, so each piece of work tests the
// result before using it.
SDL_Window *window_of(sys_window window)
{
    return window ? SDL_GetWindowFromID(window) : nullptr;
}

// Runs work on the main thread without waiting; nothing before the window system runs.
void on_main(std::function<void()> work)
{
    // The caller has usually moved on when the work runs, so what it needs must be captured by
    // value.
    if (video_started)
        main_thread_run(std::move(work), false);
}

} // namespace

bool sys_video_init()
{
    if (video_started)
        return true;
    // SDL turns SIGINT and SIGTERM into its quit event, which the pump hands over as the
    // close request of no window: the program then ends as when its window is closed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        last_error = SDL_GetError();
        return false;
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // Clears the mark of a broken connection left by an earlier run, before any window exists to
    // be watched.
    video_watch_start();
    main_thread_mark();
    focused_window = 0;
    // Set last, because the other calls test this flag before they hand work to the main thread.
    video_started = true;
    return true;
}

void video_set_error(const char *reason)
{
    last_error = reason ? reason : "";
}

// The pointer is into last_error and holds only until the next failure is stored.
const char *sys_video_error()
{
    return last_error.c_str();
}

void sys_video_quit()
{
    if (!video_started)
        return;
    // Work already queued is done while its windows still exist and the flag still lets on_main
    // through.
    main_thread_serve_queue();
    video_started = false;
    focused_window = 0;
    // Must come before the return below: the new count tells a waiting end_if_stuck that the
    // system was stopped. If the connection broke at count 1, that thread wakes to find 2 and
    // leaves the process running.
    video_watch_stop();
    // With its X server gone the window system cannot be closed (closing a window waits for
    // the server's answer); what it holds goes with the process.
    if (video_lost())
        return;
    keyboard_keep_forget();
    // Textures and renderers are SDL's objects, so they go before SDL itself shuts down.
    screens_close_all();
    SDL_Quit();
}

void fullscreen_place(SDL_Window *w)
{
    // SDL's desktop full screen flag contains the bit tested here, so both kinds of full screen
    // pass.
    if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) || x11_window_manager_runs(w))
        return;
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(w);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0)
        x11_cover(w, bounds);
}

sys_window sys_window_create(const char *title, int x, int y, int width, int height, uint32_t flags)
{
    if (!video_started)
        return 0;
    sys_window made = 0;
    std::string text = title ? title : "";
    main_thread_run(
        [&] {
            uint32_t sdl_flags = (flags & sys_window_hidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
            if (flags & sys_window_borderless)
                sdl_flags |= SDL_WINDOW_BORDERLESS;
            // This kind of full screen keeps the desktop's mode, unlike
            // sys_window_enter_fullscreen, which switches the display to another one.
            if (flags & sys_window_fullscreen)
                sdl_flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (flags & sys_window_topmost)
                sdl_flags |= SDL_WINDOW_ALWAYS_ON_TOP;
            if (flags & sys_window_opengl) {
                sdl_flags |= SDL_WINDOW_OPENGL;
                // The attributes must be set before the window is made, since SDL chooses the
                // pixel format while creating it.
                gl_window_attributes(true);
            }
            auto create = [&] {
                return SDL_CreateWindow(text.c_str(), x, y, width < 1 ? 1 : width,
                                        height < 1 ? 1 : height, sdl_flags);
            };
            SDL_Window *w = create();
            if (!w && (flags & sys_window_opengl)) {
                // As a pixel-format choice would, take the closest format: one without alpha.
                gl_window_attributes(false);
                w = create();
            }
            if (!w) {
                last_error = SDL_GetError();
                return;
            }
            // The X display is reached through a window, so watching can begin only once one
            // exists.
            x11_watch(w);
            made = SDL_GetWindowID(w);
        },
        true);
    return made;
}

// Does not wait: the window may still exist for a moment after the return.
void sys_window_destroy(sys_window window)
{
    on_main([window] {
        if (SDL_Window *w = window_of(window)) {
            // The window's screens go first, as their renderers draw into it.
            screens_close_window(window);
            SDL_DestroyWindow(w);
            if (focused_window == window)
                focused_window = 0;
        }
    });
}

bool sys_window_exists(sys_window window)
{
    if (!video_started || window == 0)
        return false;
    bool exists = false;
    main_thread_run([&] { exists = window_of(window) != nullptr; }, true);
    return exists;
}

void sys_window_set_title(sys_window window, const char *title)
{
    // The title is copied into the work, as the caller's string may be gone when it runs.
    on_main([window, text = std::string(title ? title : "")] {
        if (SDL_Window *w = window_of(window))
            SDL_SetWindowTitle(w, text.c_str());
    });
}

void sys_window_show(sys_window window, bool shown)
{
    on_main([window, shown] {
        if (SDL_Window *w = window_of(window)) {
            if (shown)
                SDL_ShowWindow(w);
            else
                SDL_HideWindow(w);
        }
    });
}

bool sys_test_window_shown(sys_window window)
{
    if (!video_started || window == 0)
        return false;
    bool shown = false;
    main_thread_run(
        [&] {
            if (SDL_Window *w = window_of(window))
                shown = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
        },
        true);
    return shown;
}

void sys_window_place(sys_window window, int x, int y, int width, int height)
{
    on_main([=] {
        if (SDL_Window *w = window_of(window)) {
            // Sizes below 1 become 1, as in sys_window_create.
            SDL_SetWindowSize(w, width < 1 ? 1 : width, height < 1 ? 1 : height);
            SDL_SetWindowPosition(w, x, y);
        }
    });
}

void sys_window_set_topmost(sys_window window, bool topmost)
{
    on_main([=] {
        if (SDL_Window *w = window_of(window))
            SDL_SetWindowAlwaysOnTop(w, topmost ? SDL_TRUE : SDL_FALSE);
    });
}

void sys_window_raise(sys_window window)
{
    on_main([=] {
        if (SDL_Window *w = window_of(window))
            SDL_RaiseWindow(w);
    });
}

sys_window sys_window_focused()
{
    return focused_window;
}

// Measures display 0 and gives 0 by 0 when the size cannot be had.
void sys_desktop_size(int *width, int *height)
{
    SDL_DisplayMode mode{};
    if (!video_started || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        mode.w = 0;
        mode.h = 0;
    }
    *width = mode.w;
    *height = mode.h;
}

int sys_display_count()
{
    if (!video_started)
        return -1;
    const int n = SDL_GetNumVideoDisplays();
    return n < 0 ? -1 : n;
}

bool sys_window_enter_fullscreen(sys_window window, int display, int width, int height)
{
    if (!video_started)
        return false;
    bool done = false;
    main_thread_run(
        [&] {
            SDL_Window *w = window_of(window);
            if (!w || display < 0 || display >= SDL_GetNumVideoDisplays())
                return;
            // The zeroed format and refresh rate leave those to SDL, which picks the closest mode
            // at least this large. With modes of 640x480 and 1024x768, a wish for 800x600 gets
            // 1024x768; a wish larger than every mode fails.
            SDL_DisplayMode want{};
            want.w = width;
            want.h = height;
            SDL_DisplayMode mode{};
            if (!SDL_GetClosestDisplayMode(display, &want, &mode)) {
                last_error = SDL_GetError();
                return;
            }
            SDL_Rect bounds{};
            SDL_GetDisplayBounds(display, &bounds);
            // SDL goes full screen on the display the window is on, so the window is moved there
            // first.
            SDL_SetWindowPosition(w, bounds.x, bounds.y);
            if (SDL_SetWindowDisplayMode(w, &mode) != 0 ||
                SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
                last_error = SDL_GetError();
                return;
            }
            SDL_ShowWindow(w);
            // Comes after the mode switch, because the display's bounds are read again there and
            // must be those of the new mode.
            fullscreen_place(w);
            done = true;
        },
        true);
    return done;
}

void sys_window_leave_fullscreen(sys_window window)
{
    if (!video_started)
        return;
    // Waits although there is no result, so the window has been asked to leave full screen by the
    // return.
    main_thread_run(
        [&] {
            if (SDL_Window *w = window_of(window))
                SDL_SetWindowFullscreen(w, 0);
        },
        true);
}

void sys_cursor_show(bool shown)
{
    on_main([shown] { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); });
}

bool sys_cursor_in_window(sys_window window, int *x, int *y)
{
    if (!video_started || window == 0)
        return false;
    bool found = false;
    main_thread_run(
        [&] {
            SDL_Window *w = window_of(window);
            if (!w)
                return;
            // Both positions are in desktop coordinates: a cursor at 500,300 over a window at
            // 120,80 gives 380,220. Nothing is clipped, so a cursor left of or above the window
            // gives negative values. When the window is not found, *x and *y stay untouched.
            int desktop_x = 0, desktop_y = 0, window_x = 0, window_y = 0;
            SDL_GetGlobalMouseState(&desktop_x, &desktop_y);
            SDL_GetWindowPosition(w, &window_x, &window_y);
            *x = desktop_x - window_x;
            *y = desktop_y - window_y;
            found = true;
        },
        true);
    return found;
}

void sys_mouse_capture(bool captured)
{
    on_main([captured] { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); });
}

void sys_message_box(const char *caption, const char *text)
{
    // SDL can show a box before the window system is started; it fails without a display.
    auto show = [&] {
        // The text still reaches stderr when no box can be shown.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) != 0)
            std::fprintf(stderr, "%s: %s\n", caption, text);
    };
    // With the X server gone SDL is not called at all, and the text goes straight to stderr.
    if (video_lost())
        std::fprintf(stderr, "%s: %s\n", caption, text);
    else if (video_started)
        main_thread_run(show, true);
    else
        show();
}
