// The desktop's picture under a rectangle, where the window system gives it.
#include "platform/sdl/main_thread.h"
#include "platform/sdl/video.h"
#include "platform/x11/x11.h"

#include <algorithm>

// Copies the desktop into pixels, which must hold width * height values, by way of the main
// thread. Beyond the size check, each failure leaves the buffer filled with one plain colour.
bool sys_desktop_read(int x, int y, int width, int height, uint32_t *pixels)
{
    if (width < 1 || height < 1)
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::fill(pixels, pixels + count, 0xFF000000u);
    if (!video_started)
        return false;
    bool read = false;
    main_thread_run([&] { read = x11_driver_active() && x11_desktop_read(x, y, width, height, pixels); },
                    true);
    // A failed read may have written some pixels, so the fill is repeated.
    if (!read)
        std::fill(pixels, pixels + count, 0xFF000000u);
    return read;
}
