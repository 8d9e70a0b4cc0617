// The joystick poll: two cross-fades by the stick, the joystick triggers by its buttons.
#include "midi/midi.h"

#include "core/fields.h"
#include "core/mixer_state.h"
#include "platform/platform.h"
#include "records/records.h"

namespace {

// Each poll reads the stick through a replaceable reader, nudges the two cross-fades and turns
// button changes into triggers. Without a reader or a reading, nothing changes.
bool platform_joystick(joystick_reading *reading)
{
    sys_joystick_reading r{};
    if (!sys_joystick_read(&r))
        return false;
    *reading = {r.x, r.y, r.buttons};
    return true;
}

// The axis step: from -15 at 0 to +16 at 65535, 0 within 2047 of the centre.
int32_t axis_step(int32_t position)
{
    return (position - 32767) / 2048;
}

} // namespace

bool (*joystick_reader)(joystick_reading *reading) = platform_joystick;
joystick_state_block joystick_state = {};

void joystick_poll()
{
    joystick_reading r{};
    if (!joystick_reader || !joystick_reader(&r))
        return;
    // The step is added per poll, so a held stick keeps fading, at up to 16 a poll; y counts
    // against the fade and x with it.
    mixer_state.cross_fade = clamp_int(mixer_state.cross_fade - axis_step(r.y), 0, 255);
    mixer_state.cross_fade2 = clamp_int(mixer_state.cross_fade2 + axis_step(r.x), 0, 255);

    joystick_state_block &j = joystick_state;
    j.buttons = r.buttons;
    // With no button changed, the states of the last change stay in place.
    if (j.buttons == j.previous)
        return;
    bool pressed = false;
    bool released = false;
    for (int b = 0; b < joystick_button_count; ++b) {
        const bool before = (j.previous >> b & 1) != 0;
        const bool now = (j.buttons >> b & 1) != 0;
        if (before && !now) {
            // 1 is just pressed, 2 just released, 0 unchanged, even for a button held down.
            joystick_button_states[b] = 2;
            released = true;
        } else if (!before && now) {
            joystick_button_states[b] = 1;
            pressed = true;
        } else {
            joystick_button_states[b] = 0;
        }
    }
    // Fired once all states are written, presses before releases.
    if (pressed)
        triggers_fire(trigger_joy_button_down, trigger_check);
    if (released)
        triggers_fire(trigger_joy_button_up, trigger_check);
    j.previous = j.buttons;
}
