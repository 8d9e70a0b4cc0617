// The MIDI frame step: the grid controller's waiting press, then the MIDI-in ring.
#include "midi/midi.h"
#include "midi/midi_internal.h"

#include "core/fields.h"
#include "core/input.h"
#include "core/shell.h"
#include "records/records.h"

#include <cstring>

namespace {

// The MIDI monitor keeps the newest 73 lines "%x - %x" (controller, value) with what they
// show.
void monitor_add(uint8_t controller, uint8_t value, uint8_t device, uint32_t time_ms)
{
    midi_monitor_block &m = midi_monitor_lines;
    // Taken from the array itself, so the limit follows the size of the block.
    constexpr int capacity = static_cast<int>(sizeof m.lines / sizeof m.lines[0]);
    // When full, lines and entries both move down by one, dropping the oldest and freeing the last
    // slot; they must move together, as line i describes entry i.
    if (m.count >= capacity) {
        std::memmove(m.lines[0], m.lines[1], sizeof m.lines[0] * (capacity - 1));
        std::memmove(&m.entries[0], &m.entries[1], sizeof m.entries[0] * (capacity - 1));
        m.count = capacity - 1;
    }
    str_format(m.lines[m.count], sizeof m.lines[0], "%x - %x", controller, value);
    m.entries[m.count] = {controller, value, device, static_cast<int32_t>(time_ms), {}};
    ++m.count;
    // Goes on counting when count stands at its limit, so it shows new messages even then.
    ++m.message_counter;
}

} // namespace

// Builds "control,modifiers-value": with left ctrl held, a bound control gives
// "midi_snap_screen,lctrl-127"; an unbound controller 20 without modifiers gives "20,127".
int midi_event_text(char *dest, int dest_size, uint8_t c, uint8_t v)
{
    const input_block &in = input_state;
    char number[8];
    const midi_map_row *row = midi_map_find_controller(c);
    if (!row)
        str_format(number, "%d", c);
    const bool any = in.input_ctrl || in.input_alt || in.input_shift;
    return str_format(dest, static_cast<size_t>(dest_size), "%s,%s%s%s%s%s%s%d", row ? row->name : number,
                      in.input_lctrl ? "lctrl" : "", in.input_rctrl ? "rctrl" : "", in.input_lalt ? "lalt" : "",
                      in.input_ralt ? "ralt" : "", in.input_shift ? "shift" : "", any ? "-" : "", v);
}

void midi_frame()
{
    // The input callback stamps its entries with this stored time, so it must be refreshed every
    // frame for the 20 ms merging to work.
    midi_in_clock_ms.store(midi_now_ms(), std::memory_order_relaxed);

    // Reading and clearing in one step means that a press is handled once and one arriving just
    // after is not wiped out.
    const uint32_t message = launchpad_state.message.exchange(0, std::memory_order_acq_rel);
    if (message & launchpad_message_pending)
        launchpad_press(message & 0xFF, message >> 8 & 0xFF, message >> 16 & 0xFF);

    // Entries that arrive meanwhile are taken in the same frame.
    uint8_t c = 0;
    uint8_t v = 0;
    uint8_t device = 0;
    uint32_t time_ms = 0;
    while (midi_in_ring_take(&c, &v, &device, &time_ms)) {
        monitor_add(c, v, device, time_ms);
        char text[96];
        midi_event_text(text, sizeof text, c, v);
        // The event is recorded before it is dispatched, so it precedes any event that the
        // dispatch inserts.
        event_insert(midi_now_ms(), "midi", text, 1);
        midi_controller_event(c, v);
    }
}
