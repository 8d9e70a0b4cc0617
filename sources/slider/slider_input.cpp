// The slider's keys and MIDI controls (message 3), on the deck's state.
#include "sources/slider/slider.h"

#include "midi/midi.h"

#include <algorithm>

namespace {

// Input of kind 2 is handled as a key and kind 4 as MIDI controls; slider_input ignores other
// kinds. Pause, scroll and the two offsets change the deck's own state. The transition and the two
// times are written into slider_banks instead, so they change for every deck that plays the same
// bank.
void keys(const input_block &in, slider_state &st)
{
    const uint8_t key = in.input_key;
    if (!in.input_ctrl) {
        if (key == ' ') {
            st.paused = st.paused ? 0 : 1;
            return;
        }
        const bool names_bank = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
        const int32_t bank = names_bank ? slider_bank_of_key(static_cast<char>(key)) : -1;
        // The key of the bank already playing does nothing, while a click on its cell restarts it.
        if (bank >= 0 && slider_banks[bank].loaded && bank != st.bank)
            slider_bank_start(st, bank);
        return;
    }
    if (!in.input_lctrl || st.bank < 0 || st.bank >= slider_bank_count)
        return;
    slider_bank &b = slider_banks[st.bank];
    switch (key) {
    case 'C':
        b.transition = 0;
        break;
    case 'S':
        b.transition = 1;
        break;
    case 'L':
        b.transition = 2;
        break;
    case 'V':
        st.scroll = st.scroll ? 0 : 1;
        break;
    default:
        break;
    }
}

int32_t held_to_int32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void controls(const input_block &in, slider_state &st, uint32_t row)
{
    if (st.bank < 0 || st.bank >= slider_bank_count)
        return;
    slider_bank &b = slider_banks[st.bank];
    if (row < slider_order_rows) {
        // Each deck row has eight controls: row 2 reads slot 16 for the still time and 17 for the
        // cross time.
        const uint32_t slot = row * 8;
        if (in.relative_changed[slot])
            b.still_ms = std::max(held_to_int32(b.still_ms + 25 * int64_t{in.relative_delta[slot]}), 0);
        if (in.relative_changed[slot + 1])
            b.cross_ms = std::max(held_to_int32(b.cross_ms + 100 * int64_t{in.relative_delta[slot + 1]}), 100);
    }
    if (!midi_touchpad_page_selected(static_cast<int32_t>(row)))
        return;
    // Added to every time step of a running show: 63 gives 0, 0 gives 315 and 127 gives -320.
    if (midi_control_changed("midi_touchpad_x"))
        st.speed_offset = 315 - 5 * midi_control_value("midi_touchpad_x");
    if (midi_control_changed("midi_touchpad_y")) {
        const int32_t v = midi_control_value("midi_touchpad_y");
        // Values 0 to 48 give -47 to 1 and 80 to 127 give 1 to 48; between them the offset stays
        // as it was.
        if (v <= 48)
            st.position_offset = v - 47;
        else if (v >= 80)
            st.position_offset = v - 79;
    }
}

} // namespace

void slider_input(const input_block &in, slider_state &st, uint32_t row)
{
    if (in.kind == 2)
        keys(in, st);
    else if (in.kind == 4)
        controls(in, st, row);
}
