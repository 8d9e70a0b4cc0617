// The capture source's keys and mouse wheel.
#include "sources/capture/capture.h"

#include "sources/kit/kit.h"

#include <algorithm>

namespace {

// Left Ctrl + digit 0..9: the frame delays.
constexpr int32_t ctrl_delays[10] = {0, 1, 2, 3, 4, 6, 8, 12, 16, 32};

// Turning one of the three choices on turns the other two off.
void choose_only(capture_state &inst, uint8_t capture_state::*on)
{
    // Taken before the three flags are cleared, so pressing the key of a choice that is already on
    // leaves all three off.
    const bool now = !(inst.*on);
    inst.random_pick = inst.step_back = inst.step_forward = 0;
    inst.*on = now ? 1 : 0;
}

void toggle(std::atomic<uint8_t> &flag)
{
    flag = flag.load() ? 0 : 1;
}

} // namespace

void capture_input(const input_block &in, capture_state &inst)
{
    capture_ring_block &r = capture_ring;
    if (in.kind == 3) {
        // Subtracted in 64 bits because a state line may have set frame_delay as low as INT32_MIN.
        const int64_t delay = int64_t{inst.frame_delay} - in.wheel;
        inst.frame_delay = static_cast<int32_t>(std::clamp<int64_t>(delay, 0, r.ring_size - 1));
        return;
    }
    if (in.kind != 2)
        return;
    if (in.input_lctrl) {
        // Not held to the ring here; the render wraps it, so a delay of 32 in a ring of 16 shows
        // the same frame as 0. The next mouse event cuts it to 15.
        if (in.input_key >= '0' && in.input_key <= '9')
            inst.frame_delay = ctrl_delays[in.input_key - '0'];
        // Other keys stop here too, so left Ctrl + C does not pause.
        return;
    }
    switch (source_plain_key(in)) {
    case '1':
    case '2':
    case '3':
    case '4':
        inst.display_mode = in.input_key - '1';
        break;
    case 'R':
        choose_only(inst, &capture_state::random_pick);
        break;
    case 'B':
        choose_only(inst, &capture_state::step_back);
        break;
    case 'F':
        choose_only(inst, &capture_state::step_forward);
        break;
    case 'C':
        toggle(r.paused);
        // Set on pausing and on resuming alike, so stepping starts from the newest stored frame.
        inst.frozen_index = r.write_index.load();
        break;
    case 'V':
        toggle(r.flip);
        break;
    case 'W':
        toggle(r.sixteen_nine);
        break;
    case 'Q':
        toggle(r.wide);
        break;
    default:
        break;
    }
}
