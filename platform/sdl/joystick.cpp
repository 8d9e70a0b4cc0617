// The first joystick through SDL's joystick API.
#include "platform/platform.h"

#include "platform/sdl/main_thread.h"
#include "platform/sdl/video.h"

#include <SDL.h>

namespace {

std::mutex joystick_lock; // the fields below
SDL_Joystick *joystick = nullptr;
bool subsystem_started = false;
std::string last_error;

// SDL's start-up and device work belong on the main thread once the window system runs
// there; before that the calling thread is the only one using SDL.
void on_sdl_thread(const std::function<void()> &work)
{
    if (video_started)
        main_thread_run(work, true);
    else
        work();
}

int32_t axis_position(int16_t value)
{
    return int32_t{value} + 32768;
}

} // namespace

bool sys_joystick_open(std::string *name)
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    if (joystick)
        return true;
    bool opened = false;
    on_sdl_thread([&] {
        if (!subsystem_started) {
            if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
                last_error = SDL_GetError();
                return;
            }
            subsystem_started = true;
        }
        if (SDL_NumJoysticks() < 1) {
            last_error = "no joystick";
            return;
        }
        joystick = SDL_JoystickOpen(0);
        if (!joystick) {
            last_error = SDL_GetError();
            return;
        }
        const char *text = SDL_JoystickName(joystick);
        if (name)
            *name = text ? text : "";
        opened = true;
    });
    return opened;
}

std::string sys_joystick_error()
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    return last_error;
}

bool sys_joystick_read(sys_joystick_reading *reading)
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    if (!joystick)
        return false;
    // The main thread's event pump updates the joysticks while the window system runs;
    // without it the state is fetched here.
    if (!video_started)
        SDL_JoystickUpdate();
    SDL_LockJoysticks();
    const bool attached = SDL_JoystickGetAttached(joystick) == SDL_TRUE;
    if (attached) {
        reading->x = axis_position(SDL_JoystickGetAxis(joystick, 0));
        reading->y = axis_position(SDL_JoystickGetAxis(joystick, 1));
        reading->buttons = 0;
        const int count = SDL_JoystickNumButtons(joystick);
        for (int b = 0; b < count && b < 32; ++b)
            if (SDL_JoystickGetButton(joystick, b))
                reading->buttons |= 1u << b;
    }
    SDL_UnlockJoysticks();
    return attached;
}

void sys_joystick_close()
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    if (!joystick)
        return;
    on_sdl_thread([] { SDL_JoystickClose(joystick); });
    joystick = nullptr;
}
