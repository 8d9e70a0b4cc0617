// The splash and the loader thread.
#include "app/splash.h"

#include "app/shell.h"

#include "core/config.h"
#include "core/memory.h"
#include "gfx/picture_load.h"

#include <cstdlib>
#include <cstring>

splash_block splash_state;

namespace {

bool picture_fits(const picture &p, uint8_t type)
{
    return p.type == type && p.pixels && p.width == splash_width && p.height == splash_height;
}

void forget_pictures()
{
    splash_block &s = splash_state;
    if (s.splash.pixels)
        picture_free(&s.splash);
    if (s.mask.pixels)
        picture_free(&s.mask);
    s.splash = {};
    s.mask = {};
}

constexpr int32_t splash_rows_bytes = splash_top_pixels * 3;

// Frees the counted background and rows.
void release_buffers()
{
    splash_block &s = splash_state;
    if (s.background)
        mem_usage -= splash_bytes;
    if (s.rows)
        mem_usage -= splash_rows_bytes;
    std::free(s.background);
    std::free(s.rows);
    s.background = nullptr;
    s.rows = nullptr;
}

// The desktop under the splash at (x, y) as 24-bit pixels, rows bottom-up; black where the
// window system cannot give the desktop's picture.
std::vector<uint8_t> desktop_capture(int32_t x, int32_t y)
{
    std::vector<uint32_t> desktop(splash_pixel_count);
    sys_desktop_read(x, y, splash_width, splash_height, desktop.data());
    std::vector<uint8_t> capture(splash_bytes);
    for (int32_t i = 0; i < splash_pixel_count; ++i) {
        const int32_t row = splash_height - 1 - i / splash_width; // counted from the top
        const uint32_t p = desktop[static_cast<size_t>(row) * splash_width + i % splash_width];
        capture[3 * i] = static_cast<uint8_t>(p);
        capture[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        capture[3 * i + 2] = static_cast<uint8_t>(p >> 16);
    }
    return capture;
}

// Paints the picture: the bottom-up 24-bit rows into the screen's top-down 32-bit rows.
void paint()
{
    splash_block &s = splash_state;
    uint8_t *pixels = nullptr;
    int pitch = 0;
    if (!sys_screen_lock(s.screen, &pixels, &pitch))
        return;
    for (int32_t y = 0; y < splash_height; ++y) {
        const uint8_t *from = s.dib.data() + static_cast<size_t>(splash_height - 1 - y) * splash_width * 3;
        uint8_t *to = pixels + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < splash_width; ++x) {
            to[4 * x] = from[3 * x];
            to[4 * x + 1] = from[3 * x + 1];
            to[4 * x + 2] = from[3 * x + 2];
            to[4 * x + 3] = 255;
        }
    }
    sys_screen_unlock(s.screen);
    sys_screen_present(s.screen);
}

// Frees what the splash holds while it is up (the background, the rows and the pictures
// stay until the program ends). Only the one who cleared the shown flag calls it.
void take_down()
{
    splash_block &s = splash_state;
    sys_screen_destroy(s.screen);
    sys_window_destroy(s.window);
    s.screen = 0;
    s.window = 0;
    s.dib = {};
}

// Stops the loader thread and waits until it has finished its last paint. The loader may
// wait for the main thread to paint: on the main thread the wait keeps serving it.
void stop_loader()
{
    splash_block &s = splash_state;
    s.stop = 1;
    while (!s.done) {
        if (sys_on_main_thread())
            sys_main_thread_idle(1);
        else
            sys_sleep_ms(20);
    }
}

} // namespace

void splash_mask_background(uint8_t *background, const uint8_t *capture, const uint8_t *mask)
{
    for (int32_t i = 0; i < splash_pixel_count; ++i)
        for (int c = 0; c < 3; ++c)
            background[3 * i + c] = static_cast<uint8_t>(capture[3 * i + c] * mask[i] / 256);
}

void splash_compose(uint8_t *dib, const uint8_t *background, const uint8_t *splash_bgra,
                    const uint8_t *mask, uint8_t *rows)
{
    std::memcpy(dib, background, splash_bytes);
    for (int32_t i = 0; i < splash_pixel_count; ++i)
        for (int c = 0; c < 3; ++c)
            dib[3 * i + c] = static_cast<uint8_t>(splash_fold(dib[3 * i + c] + splash_bgra[4 * i + c]));
    for (int32_t i = 0; i < splash_top_pixels; ++i)
        for (int c = 0; c < 3; ++c)
            rows[3 * i + c] = splash_bgra[4 * i + c];
    for (int32_t i = 0; i < splash_top_pixels; ++i)
        for (int c = 0; c < 3; ++c)
            dib[3 * i + c] = static_cast<uint8_t>(splash_fold(dib[3 * i + c] + rows[3 * i + c] * mask[i] / 256));
}

uint32_t loader_frame_delay()
{
    if (!config_has("loader_priority"))
        return 26;
    return static_cast<uint32_t>(25 * config_get_int_clamped("loader_priority", 0, 20) + 1);
}

void splash_start()
{
    splash_block &s = splash_state;
    // A second start (tests) replaces what the first kept.
    forget_pictures();
    release_buffers();
    picture_load("wendarolith\\splash.tga", &s.splash, -1, -1);
    picture_load("wendarolith\\splash_mask.tga", &s.mask, -1, -1);
    // Every paint reads 98,304 pixels of each picture: other pictures have no splash.
    if (!picture_fits(s.splash, 2) || !picture_fits(s.mask, 1)) {
        forget_pictures();
        return;
    }
    s.stop = 0;
    s.done = 0;
    s.background_reset = 0;
    s.x = (shell_state.desktop_width - splash_width) / 2;
    s.y = (shell_state.desktop_height - splash_height) / 2;
    if (!alloc_mem(&s.background, splash_bytes, 1) || !alloc_mem(&s.rows, splash_rows_bytes, 1)) {
        release_buffers();
        forget_pictures();
        return;
    }
    // What lies under the splash, read before its window covers it.
    const std::vector<uint8_t> capture = desktop_capture(s.x, s.y);
    s.window = sys_window_create("", s.x, s.y, splash_width, splash_height,
                                 sys_window_borderless | sys_window_topmost);
    s.screen = s.window ? sys_screen_create(s.window, splash_width, splash_height) : 0;
    if (!s.screen) {
        take_down();
        return;
    }
    s.dib.assign(splash_bytes, 0);
    splash_mask_background(s.background, capture.data(), s.mask.pixels);
    s.loader = sys_thread(loader_thread_proc);
    s.shown = 1;
}

void loader_thread_proc()
{
    splash_block &s = splash_state;
    const uint32_t delay = loader_frame_delay();
    while (!s.stop) {
        if (s.background_reset) {
            std::memset(s.background, 0, splash_bytes);
            s.background_reset = 0;
        }
        splash_compose(s.dib.data(), s.background, s.splash.pixels, s.mask.pixels, s.rows);
        paint();
        sys_sleep_ms(delay);
    }
    s.done = 1;
}

void splash_background_reset()
{
    if (splash_state.shown)
        ++splash_state.background_reset;
}

void splash_stop()
{
    splash_block &s = splash_state;
    if (!s.loader.joinable())
        return;
    stop_loader();
    s.loader.join();
    if (s.shown.exchange(0))
        take_down();
}

void splash_abort_cleanup()
{
    splash_block &s = splash_state;
    if (!s.shown)
        return;
    stop_loader();
    if (s.shown.exchange(0))
        take_down();
}
