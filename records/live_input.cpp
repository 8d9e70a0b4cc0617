// Live input: keys and mouse routed to the decks, key events recorded into the event list.
#include "records/executor.h"

#include "core/decks.h"
#include "core/fields.h"
#include "core/input.h"

#include <cstring>

namespace {

// Message 3 with input_state to a deck's module, then, for decks 0..3 when asked, to its
// posteffects channel.
void send_input(uint32_t row, bool with_pfx)
{
    module_msg msg{};
    msg.input = &input_state;
    deck_send(row, module_msg_input, &msg);
    // Deck 4 has no posteffects channel here, so a row above 3 gets only the module message even
    // when the channel is asked for.
    if (with_pfx && row <= 3) {
        module_msg pfx_msg{};
        pfx_msg.input = &input_state;
        deck_pfx_send(row, module_msg_input, &pfx_msg);
    }
}

// The deck word a recorded key event names for focus 0..4.
const char *focus_word(int32_t focus)
{
    static const char *const words[] = {"down", "up", "right", "master", "downup"};
    return focus >= 0 && focus <= 4 ? words[focus] : "";
}

bool recordable(const input_block &in)
{
    const uint8_t k = in.input_key;
    // Only capital letter codes pass; a small letter is refused unless its scan code is 52.
    return (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || k == 8 || k == 32 || k == 13 || k == '+' ||
           k == '-' || in.input_scan == 52;
}

// The common steps of key_down_record and key_up_record.
void key_record(const char *name, bool press)
{
    input_block &in = input_state;
    // Rewrites the key in input_state itself, before recordable tests it, so the recorded text and
    // the delivered message carry the same '-' or '+'.
    if (in.input_scan == 12)
        in.input_key = '-';
    else if (in.input_scan == 13)
        in.input_key = '+';

    const int32_t focus = focus_layer;
    const bool deck_focus = (focus >= 0 && focus <= 4) || focus == 8;
    if (!deck_focus || !recordable(in)) {
        if (press && records_links.mixer_keyboard)
            records_links.mixer_keyboard();
        return;
    }
    // Focus 8 has no deck word, so its keys are delivered without being recorded.
    if (focus != 8) {
        char key[2] = {static_cast<char>(in.input_key), 0};
        const char *key_text = in.input_key == 13 ? "enter" : in.input_key == 32 ? "space" : key;
        char value[48];
        // Focus 0 with shift and 'A' gives "down,shift-A", and without modifiers "down,A". The
        // longest text, with all five modifier words and "enter", takes 36 characters and the
        // terminator, which fits value.
        str_format(value, "%s,%s%s%s%s%s%s%s", focus_word(focus), in.input_lctrl ? "lctrl" : "",
                   in.input_rctrl ? "rctrl" : "", in.input_lalt ? "lalt" : "", in.input_ralt ? "ralt" : "",
                   in.input_shift ? "shift" : "", (in.input_ctrl || in.input_alt || in.input_shift) ? "-" : "",
                   key_text);
        // Enters as fired because the key is delivered live just below; playback would otherwise
        // send it a second time.
        event_insert(records_now_ms(), name, value, 1);
    }
    input_to_focus_deck();
}

} // namespace

void input_to_focus_deck()
{
    // Selects the mouse layer before any delivery, even when the focus turns out to have no
    // receiver.
    mouse_layer_select(-1);
    switch (focus_layer) {
    case 0:
    case 1:
    case 2:
    case 3:
        send_input(static_cast<uint32_t>(focus_layer), true);
        break;
    case 4:
        send_input(0, true);
        send_input(1, true);
        break;
    case 8:
        send_input(4, false);
        break;
    default:
        break;
    }
}

void deck_mouse_input(int32_t layer)
{
    if (layer < 3 || layer > 7)
        return;
    // Layer 3 is deck 0 and layer 7 is deck 4, for which send_input leaves out the posteffects
    // message.
    send_input(static_cast<uint32_t>(layer - 3), true);
}

void key_down_record()
{
    key_record("key_down", true);
}

void key_up_record()
{
    key_record("key_up", false);
}

void input_frame_reset()
{
    // Modifier flags are left alone, so a key held across frames still counts for the next press.
    input_block &in = input_state;
    in.kind = -1;
    in.input_key = 0;
    in.input_scan = 0;
    in.wheel = 0;
    in.input_enter = 0;
    input_relative_reset(in);
    for (int32_t &change : joystick_button_states)
        change = 0;
}

int32_t deck_index_by_name(const char *text)
{
    if (!text)
        return -1;
    // The lowest row wins when two decks share a name, and a row's short name is tried before the
    // next row.
    for (int32_t row = 0; row < 4; ++row)
        if (std::strcmp(decks[row].name, text) == 0 || std::strcmp(decks[row].short_name, text) == 0)
            return row;
    return -1;
}
