// Window icons.
#include "platform/sdl/main_thread.h"
#include "platform/sdl/video.h"

#include <SDL.h>

#include <vector>

// Copies the pixels and queues the icon change for the main thread, so the caller may free its own
// at once. Bad arguments, or a window gone by then, leave the icon as it was.
void sys_window_set_icon(sys_window window, const uint32_t *pixels, int width, int height)
{
    if (!video_started || !pixels || width < 1 || height < 1)
        return;
    std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    main_thread_run(
        [window, width, height, copy = std::move(copy)]() mutable {
            SDL_Window *w = window ? SDL_GetWindowFromID(window) : nullptr;
            if (!w)
                return;
            // Bytes B, G, R, A are the 32-bit values 0xAARRGGBB of SDL's ARGB8888.
            SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4,
                                                                   SDL_PIXELFORMAT_ARGB8888);
            if (!icon)
                return;
            SDL_SetWindowIcon(w, icon);
            // The surface only borrows the pixels of copy, which must outlive it and go with the
            // lambda.
            SDL_FreeSurface(icon);
        },
        false);
}
