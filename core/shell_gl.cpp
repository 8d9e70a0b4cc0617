/*
 * Forwards the OpenGL calls through one table of function pointers; the chosen slot and the window
 * handle are atomics beside it, so they work even when nothing is registered.
 */
#include "core/shell_gl.h"

#include "core/log.h"

#include <atomic>

namespace {

shell_gl_ops registered = {};
std::atomic<int32_t> selected_slot{0};
std::atomic<sys_window> window_made{0};

} // namespace

void shell_gl_register(const shell_gl_ops &ops)
{
    // A plain copy without a lock, so registration has to finish before another thread calls in.
    registered = ops;
}

int32_t window_init()
{
    return registered.window_init ? registered.window_init() : 0;
}

void gl_swap()
{
    if (registered.swap)
        registered.swap();
}

void gl_shader_build(int32_t slot, const char *fragment_source)
{
    if (registered.shader_build)
        registered.shader_build(slot, fragment_source);
    else
        log_printf("shader: %d error: %s", slot, "no OpenGL window");
}

void gl_shader_select(int32_t slot)
{
    selected_slot = slot;
}

int32_t gl_shader_selected()
{
    return selected_slot;
}

sys_window gl_window()
{
    return window_made;
}

void gl_window_set(sys_window window)
{
    window_made = window;
}
