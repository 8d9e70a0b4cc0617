// The controller dispatch: relative banks, the MIDI touchpad, and the readers of the event.
#include "midi/midi.h"
#include "midi/midi_internal.h"

#include "core/decks.h"
#include "core/fields.h"
#include "core/input.h"
#include "core/modules.h"
#include "mixer/mixer.h"
#include "records/records.h"

#include <cstring>

namespace {

// The step of a relative controller value: 65..127 give +1..+63; 0..64 read with bits 6 and
// 7 set as a signed byte give -64..-1 (64 gives -64).
int8_t relative_step(uint8_t v)
{
    return v > 64 ? static_cast<int8_t>(v - 64) : static_cast<int8_t>(v | 0xC0);
}

// Gives the knob of the first bank (that is on) holding the controller its step; false
// when no bank takes it.
bool relative_banks_take(uint8_t controller, uint8_t value)
{
    for (int b = 0; b < 4; ++b) {
        const midi_relative_bank &bank = midi_relative_banks[b];
        if (!bank.on || controller < bank.base || controller > bank.base + 7)
            continue;
        const int index = b * 8 + (controller - bank.base);
        input_state.relative_delta[index] = relative_step(value);
        input_state.relative_changed[index] = 1;
        return true;
    }
    return false;
}

// Sets the mixer value called name to v, held to the row's range, as a hand-made change:
// the change recorder of the frame records it.
void mixer_set(const char *name, int32_t v)
{
    for (mixer_value *row = mixer_values; row->name; ++row)
        if (std::strcmp(row->name, name) == 0) {
            *row->value = clamp_int(v, row->min, row->max);
            return;
        }
}

// The button pressed in an earlier event takes effect.
void touchpad_apply_button()
{
    midi_touchpad_block &t = midi_touchpad;
    const int b = t.button;
    if (b >= 1 && b <= 8) {
        t.selected_page = -1;
        t.held_page = -1;
        static constexpr uint8_t modes[9] = {0, 1, 2, 3, 4, 0, 0, 9, 0};
        if (b == 5)
            t.mode = t.mode == 5 ? 6 : 5;
        else if (b == 6)
            t.mode = t.mode == 7 ? 8 : 7;
        else
            t.mode = modes[b];
    } else if (b >= 9 && b <= 12) {
        const int32_t page = b - 9;
        if (page == t.selected_page) {
            t.held_page = page;
            t.selected_page = -1;
        } else {
            t.selected_page = page;
            t.held_page = -1;
        }
        t.mode = static_cast<uint8_t>(b + 1);
    }
    t.button = 0;
}

// The touchpad moves the mouse: the pad spans 640 x 480 pixels, y upwards. The move is
// recorded as a "mouse_position" event and reaches the focus deck(s) as a mouse event.
void touchpad_mouse(bool x_axis, int32_t v)
{
    int32_t x = input_state.mouse_x;
    int32_t y = input_state.mouse_y;
    if (x_axis)
        x = v * 639 / 127;
    else
        y = 479 - v * 479 / 127;
    char text[32];
    str_format(text, "%d,%d", x, y);
    mouse_position_to_focus(x, y);
    input_state.kind = 3;
    event_insert(midi_now_ms(), "mouse_position", text, 1);
    input_to_focus_deck();
}

// What the x axis moves in the current mode.
void touchpad_x(int32_t v)
{
    midi_touchpad_block &t = midi_touchpad;
    switch (t.mode) {
    case 1: mixer_set("cross_fade2", midi_value_as_byte(v)); break;
    case 2: mixer_set("brightness", v); break;
    case 3: mixer_set("colorize_color", midi_value_as_byte(v)); break;
    case 4: mixer_set("blur", v); break;
    case 5: touchpad_mouse(true, v); break;
    case 6: mixer_set("key_down", midi_value_as_byte(v)); break;
    case 7: mixer_set("effect_row_pos_add", v); break;
    case 9: mixer_set("cross_fade3", midi_value_as_byte(v)); break;
    case 10:
    case 11:
    case 12:
    case 13: t.x = static_cast<uint8_t>(v); break;
    default: break;
    }
}

// What the y axis moves in the current mode.
void touchpad_y(int32_t v)
{
    midi_touchpad_block &t = midi_touchpad;
    switch (t.mode) {
    case 1: mixer_set("cross_fade", midi_value_as_byte(v)); break;
    case 2: mixer_set("contrast", v); break;
    case 3: mixer_set("colorize", v); break;
    case 4: mixer_set("time_distort", v); break;
    case 5: touchpad_mouse(false, v); break;
    case 6: mixer_set("key_up", midi_value_as_byte(v)); break;
    case 7: mixer_set("effect_row_start_add", v); break;
    case 8: mixer_set("effect_row_size", v); break;
    case 10:
    case 11:
    case 12:
    case 13: t.y = static_cast<uint8_t>(v); break;
    default: break;
    }
}

void touchpad_pass()
{
    midi_touchpad_block &t = midi_touchpad;
    touchpad_apply_button();
    if (midi_control_changed("midi_touchpad_onoff")) {
        t.on = midi_control_value("midi_touchpad_onoff") != 0 ? 1 : 0;
        return;
    }
    if (t.on && midi_control_changed("midi_touchpad_x")) {
        touchpad_x(midi_control_value("midi_touchpad_x"));
        return;
    }
    if (t.on && midi_control_changed("midi_touchpad_y")) {
        touchpad_y(midi_control_value("midi_touchpad_y"));
        return;
    }
    // A press is kept for the next pass, as a rule that of the button's own release.
    for (int n = 1; n <= 12; ++n) {
        char name[32];
        str_format(name, "midi_touchpad_but%d", n);
        if (midi_control_changed(name)) {
            if (midi_control_value(name) > 0)
                t.button = static_cast<uint8_t>(n);
            return;
        }
    }
}

void dispatch()
{
    if (midi_links.mixer_midi_apply)
        midi_links.mixer_midi_apply();
    for (uint32_t row = 0; row < 4; ++row) {
        module_msg msg{};
        msg.input = &input_state;
        deck_send(row, module_msg_input, &msg);
    }
    for (uint32_t row = 0; row < 4; ++row) {
        module_msg msg{};
        msg.input = &input_state;
        deck_pfx_send(row, module_msg_input, &msg);
    }
}

} // namespace

void midi_controller_event(int32_t controller, int32_t value)
{
    const auto c = static_cast<uint8_t>(controller);
    const auto low = static_cast<uint8_t>(value);
    // MIDI values are 0..127; a wider number from a script must not reach the readers,
    // which double it into bytes and scale it into ranges.
    const uint8_t v = low > 127 ? 127 : low;

    input_relative_reset(input_state);
    midi_controls.last_controller = c;
    midi_controls.last_value = v;
    input_state.kind = 4;
    midi_controls.value[c] = v;
    midi_controls.changed[c] = 1;

    if (!relative_banks_take(c, v) && midi_touchpad.enabled)
        touchpad_pass();
    dispatch();
    midi_controls.changed[c] = 0;
}
