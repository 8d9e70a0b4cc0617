// OpenGL contexts over SDL2, with the entry points loaded through GLEW.
#include "platform/sdl/gl_context.h"

#include "platform/gl.h"
#include "platform/sdl/gl_driver_pin.h"
#include "platform/sdl/main_thread.h"
#include "platform/sdl/video.h"
#include "platform/sdl/x11_display.h"

#include <SDL.h>

#include <string>

struct sys_gl_context_record {
    SDL_Window *window;
    SDL_GLContext context;
};

namespace {

// Keeps the reason for sys_video_error, which the main thread owns.
void report(const std::string &reason)
{
    main_thread_run([&] { video_set_error(reason.c_str()); }, true);
}

} // namespace

void gl_window_attributes(bool with_alpha)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, with_alpha ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

sys_gl_context sys_gl_context_create(sys_window window)
{
    if (!video_started)
        return nullptr;
    SDL_Window *w = nullptr;
    main_thread_run(
        [&] {
            w = SDL_GetWindowFromID(window);
            if (w && !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL))
                w = nullptr;
            if (!w)
                video_set_error("no OpenGL window of that number");
        },
        true);
    if (!w)
        return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(w);
    if (!context) {
        report(SDL_GetError());
        return nullptr;
    }
    gl_driver_pin();
    // GLEW fetches the entry points of the current context's driver, extensions included.
    glewExperimental = GL_TRUE;
    const GLenum loaded = glewInit();
    if (loaded != GLEW_OK) {
        std::string reason = "the OpenGL entry points cannot be loaded: ";
        reason += reinterpret_cast<const char *>(glewGetErrorString(loaded));
        report(reason);
        SDL_GL_MakeCurrent(w, nullptr);
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return new sys_gl_context_record{w, context};
}

bool sys_gl_make_current(sys_gl_context context)
{
    const int failed = context ? SDL_GL_MakeCurrent(context->window, context->context)
                               : SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    if (failed != 0) {
        report(SDL_GetError());
        return false;
    }
    return true;
}

void sys_gl_swap(sys_gl_context context)
{
    // Showing goes through the window system, which may be gone.
    if (context && !video_lost())
        SDL_GL_SwapWindow(context->window);
}

void sys_gl_context_destroy(sys_gl_context context)
{
    if (!context)
        return;
    // Without its window system the driver's context cannot be taken down; it goes with the
    // process.
    if (video_lost()) {
        delete context;
        return;
    }
    if (SDL_GL_GetCurrentContext() == context->context)
        SDL_GL_MakeCurrent(context->window, nullptr);
    SDL_GL_DeleteContext(context->context);
    delete context;
    if (!SDL_GL_GetCurrentContext() && !sys_on_main_thread())
        sys_thread_release();
}

void sys_thread_release()
{
    // A thread that SDL did not start keeps its SDL thread data until it is freed here. The
    // data holds no window-system object, so this is safe after the X server has gone too.
    SDL_TLSCleanup();
}

bool sys_gl_swap_interval_set(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int sys_gl_swap_interval()
{
    return SDL_GL_GetSwapInterval();
}

void *sys_gl_proc_address(const char *name)
{
    return name ? SDL_GL_GetProcAddress(name) : nullptr;
}
