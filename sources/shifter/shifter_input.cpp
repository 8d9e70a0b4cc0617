// The shifter's input (message 3): keys, the deck's relative knobs, the touchpad and drags.
#include "sources/shifter/shifter.h"

#include "midi/midi.h"
#include "sources/kit/kit.h"

#include <algorithm>

namespace {

// One drag for all decks: set by its first event with the second button held.
bool drag_active = false;

void pulse(shifter_state &st, int32_t x, int32_t y)
{
    st.pulse_x = x;
    st.pulse_y = y;
}

// A key pressed without Ctrl.
void plain_key(shifter_state &st, uint8_t key)
{
    switch (key) {
    case 'W': ++st.shift_x; break;
    case 'Q': --st.shift_x; break;
    case 'Z': ++st.shift_y; break;
    case 'A': --st.shift_y; break;
    case 'R': st.step_x += 0.25f; break;
    case 'E': st.step_x -= 0.25f; break;
    case 'C': st.step_y += 0.25f; break;
    case 'D': st.step_y -= 0.25f; break;
    case 'O':
        st.pos_x = 0;
        st.step_x = 0;
        st.shift_x = 0;
        break;
    case 'P':
        st.pos_y = 0;
        st.step_y = 0;
        st.shift_y = 0;
        break;
    case 'T': pulse(st, -1, -1); break;
    case 'Y': pulse(st, 0, -1); break;
    case 'U': pulse(st, 1, -1); break;
    case 'G': pulse(st, -1, 0); break;
    case 'J': pulse(st, 1, 0); break;
    case 'B': pulse(st, -1, 1); break;
    case 'N': pulse(st, 0, 1); break;
    case 'M': pulse(st, 1, 1); break;
    case 'I': st.clear_now = 1; break;
    case '0':
        st.clear_count = 0;
        st.clear_left = 0;
        break;
    default:
        if (key >= '3' && key <= '9') {
            st.clear_count = key - '0';
            st.clear_left = static_cast<uint8_t>(key - '0');
        }
        break;
    }
}

// A key pressed with the left Ctrl key held.
void left_ctrl_key(shifter_state &st, uint8_t key)
{
    switch (key) {
    case 'Z': st.twirl ^= 1; break;
    case 'K': st.twirl_hold ^= 1; break;
    case 'X': st.shift ^= 1; break;
    case 'C': st.fire ^= 1; break;
    default:
        if (key >= '0' && key <= '9')
            st.fade_satur = key - '0';
        break;
    }
}

// A controller event: the row's knobs 0..2, then the touchpad when its page is the row's.
void controllers(const input_block &in, shifter_state &st, uint32_t row)
{
    const int32_t factor = in.input_lctrl ? 4 : 1;
    if (const int32_t d = source_knob_step(in, row, 0))
        st.step_x += static_cast<float>(d * factor);
    if (const int32_t d = source_knob_step(in, row, 1))
        st.step_y -= static_cast<float>(d * factor);
    if (const int32_t d = source_knob_step(in, row, 2))
        st.fade_speed = std::clamp(st.fade_speed + d * factor, 0, 127);
    if (!midi_touchpad_page_selected(static_cast<int32_t>(row)))
        return;
    if (midi_control_changed("midi_touchpad_x")) {
        const int32_t v = midi_control_value("midi_touchpad_x");
        st.shift_x = v < 64 ? std::min(v, 61) - 61 : std::max(v - 65, 0);
    }
    if (midi_control_changed("midi_touchpad_y"))
        st.shift_y = 63 - midi_control_value("midi_touchpad_y");
}

// A mouse event: a drag with the second button moves the position, the scroll's speed.
void mouse(const input_block &in, shifter_state &st)
{
    if (!in.button2) {
        drag_active = false;
        return;
    }
    if (!drag_active) {
        st.drag_x = in.mouse_x;
        st.drag_y = in.mouse_y;
        st.pos_x = 0;
        st.pos_y = 0;
        drag_active = true;
    }
    st.pos_x += static_cast<float>((int64_t{in.mouse_x} - st.drag_x) / 8);
    st.pos_y -= static_cast<float>((int64_t{in.mouse_y} - st.drag_y) / 8);
    st.drag_x = in.mouse_x;
    st.drag_y = in.mouse_y;
}

} // namespace

void shifter_input(const input_block &in, shifter_state &st, uint32_t row)
{
    switch (in.kind) {
    case 2:
        if (const uint8_t key = source_plain_key(in))
            plain_key(st, key);
        else if (in.input_lctrl)
            left_ctrl_key(st, in.input_key);
        break;
    case 3:
        mouse(in, st);
        break;
    case 4:
        controllers(in, st, row);
        break;
    default:
        break;
    }
}
