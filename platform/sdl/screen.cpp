// Screens: a renderer and a streaming texture per window, over SDL2's 2D renderer.
#include "platform/sdl/screen.h"

#include "platform/sdl/gl_driver_pin.h"
#include "platform/sdl/main_thread.h"
#include "platform/sdl/video.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct screen_record {
    sys_window window;
    SDL_Renderer *renderer;
    SDL_Texture *texture;
    int width, height;
    bool lost;
    bool vsync; // present waits for the vertical blank
};

// Main thread only (every call below runs there).
std::map<sys_screen, screen_record> screens;
sys_screen next_screen = 1;

screen_record *find(sys_screen screen)
{
    auto it = screens.find(screen);
    return it == screens.end() ? nullptr : &it->second;
}

// The renderer and its texture for the record's window and size; false when either fails.
bool make(screen_record &s)
{
    SDL_Window *w = SDL_GetWindowFromID(s.window);
    if (!w)
        return false;
    s.renderer = SDL_CreateRenderer(w, -1, s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!s.renderer)
        return false;
    gl_driver_pin();
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  s.width, s.height);
    if (!s.texture) {
        SDL_DestroyRenderer(s.renderer);
        s.renderer = nullptr;
        return false;
    }
    s.lost = false;
    // The renderer may have made the window anew, back in its windowed size and place.
    fullscreen_place(w);
    return true;
}

void unmake(screen_record &s)
{
    if (s.texture)
        SDL_DestroyTexture(s.texture);
    if (s.renderer)
        SDL_DestroyRenderer(s.renderer);
    s.texture = nullptr;
    s.renderer = nullptr;
}

template <typename Work>
void on_main(Work &&work)
{
    if (video_started)
        main_thread_run(std::forward<Work>(work), true);
}

} // namespace

void screens_mark_lost()
{
    for (auto &entry : screens)
        entry.second.lost = true;
}

void screens_close_all()
{
    for (auto &entry : screens)
        unmake(entry.second);
    screens.clear();
}

void screens_close_window(sys_window window)
{
    for (auto it = screens.begin(); it != screens.end();) {
        if (it->second.window == window) {
            unmake(it->second);
            it = screens.erase(it);
        } else {
            ++it;
        }
    }
}

sys_screen sys_screen_create(sys_window window, int width, int height)
{
    sys_screen made = 0;
    on_main([&] {
        if (width < 1 || height < 1)
            return;
        screen_record s{window, nullptr, nullptr, width, height, false, false};
        if (!make(s)) {
            video_set_error(SDL_GetError());
            return;
        }
        made = next_screen++;
        screens[made] = s;
    });
    return made;
}

bool sys_screen_lock(sys_screen screen, uint8_t **pixels, int *pitch)
{
    bool locked = false;
    *pixels = nullptr;
    *pitch = 0;
    on_main([&] {
        screen_record *s = find(screen);
        void *memory = nullptr;
        if (!s || !s->texture || SDL_LockTexture(s->texture, nullptr, &memory, pitch) != 0)
            return;
        *pixels = static_cast<uint8_t *>(memory);
        locked = true;
    });
    return locked;
}

void sys_screen_unlock(sys_screen screen)
{
    on_main([&] {
        if (screen_record *s = find(screen); s && s->texture)
            SDL_UnlockTexture(s->texture);
    });
}

void sys_screen_present(sys_screen screen)
{
    on_main([&] {
        screen_record *s = find(screen);
        if (!s || !s->renderer)
            return;
        SDL_RenderClear(s->renderer);
        SDL_RenderCopy(s->renderer, s->texture, nullptr, nullptr);
        SDL_RenderPresent(s->renderer);
    });
}

bool sys_screen_show(sys_screen screen, const uint8_t *pixels, int pitch, int width, int height)
{
    bool shown = false;
    if (!pixels || width < 1 || height < 1)
        return false;
    // One piece of main-thread work for the copy and the present, where lock, unlock and
    // present would each wait for the main thread.
    on_main([&] {
        screen_record *s = find(screen);
        if (!s || !s->texture || !s->renderer)
            return;
        // Rows and columns past the screen's own size are left out.
        const SDL_Rect area{0, 0, std::min(width, s->width), std::min(height, s->height)};
        if (SDL_UpdateTexture(s->texture, &area, pixels, pitch) != 0)
            return;
        SDL_RenderClear(s->renderer);
        SDL_RenderCopy(s->renderer, s->texture, nullptr, nullptr);
        SDL_RenderPresent(s->renderer);
        shown = true;
    });
    return shown;
}

bool sys_screen_lost(sys_screen screen)
{
    bool lost = false;
    on_main([&] {
        screen_record *s = find(screen);
        lost = s && s->lost;
    });
    return lost;
}

bool sys_screen_restore(sys_screen screen)
{
    bool restored = false;
    on_main([&] {
        screen_record *s = find(screen);
        if (!s)
            return;
        unmake(*s);
        restored = make(*s);
        s->lost = !restored;
    });
    return restored;
}

void sys_screen_destroy(sys_screen screen)
{
    on_main([&] {
        if (screen_record *s = find(screen)) {
            unmake(*s);
            screens.erase(screen);
        }
    });
}

bool sys_screen_wait_vblank(sys_screen screen, bool wait)
{
    bool done = false;
    on_main([&] {
        screen_record *s = find(screen);
        if (!s)
            return;
        if (s->vsync == wait) {
            done = true;
            return;
        }
        // The renderer is made anew with the wait: SDL waits through the driver's swap
        // interval where it can, else it holds presents one refresh period apart itself.
        s->vsync = wait;
        if (!s->renderer)
            return;
        unmake(*s);
        done = make(*s);
        s->lost = !done;
    });
    return done;
}

bool sys_screen_waits_vblank(sys_screen screen)
{
    bool waits = false;
    on_main([&] {
        screen_record *s = find(screen);
        SDL_RendererInfo info{};
        // (The software renderer reports a wait even when none was asked for.)
        waits = s && s->vsync && s->renderer && SDL_GetRendererInfo(s->renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    });
    return waits;
}

bool sys_test_screen_read(sys_screen screen, uint8_t *pixels, int pitch, int width, int height)
{
    bool read = false;
    on_main([&] {
        screen_record *s = find(screen);
        if (!s || !s->renderer)
            return;
        SDL_Rect area{0, 0, width, height};
        read = SDL_RenderReadPixels(s->renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    });
    return read;
}

void sys_screen_update(sys_screen screen, int x, int y, int w, int h, const uint8_t *pixels, int pitch)
{
    on_main([&] {
        screen_record *s = find(screen);
        if (!s || !s->texture)
            return;
        // Clip to the picture, moving the source pointer along.
        if (x < 0) {
            pixels += static_cast<ptrdiff_t>(-x) * 4;
            w += x;
            x = 0;
        }
        if (y < 0) {
            pixels += static_cast<ptrdiff_t>(-y) * pitch;
            h += y;
            y = 0;
        }
        if (x + w > s->width)
            w = s->width - x;
        if (y + h > s->height)
            h = s->height - y;
        if (w <= 0 || h <= 0)
            return;
        SDL_Rect area{x, y, w, h};
        SDL_UpdateTexture(s->texture, &area, pixels, pitch);
    });
}
