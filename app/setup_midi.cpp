// The MIDI pieces of the settings pages: the monitor of incoming controller messages, the
// activity flashes and translation names it gives the MIDI rows, MIDI learn and the text of
// a MIDI row.
#include "app/setup_launcher.h"

#include "core/fields.h"
#include "core/shell.h"
#include "engine/clock.h"
#include "gfx/text.h"
#include "gui/gui.h"

#include <cstring>

// Shows incoming controller messages and lets a settings row take its controller number from them.
// When the message counter moves, the activity callback asks for a redraw of the monitor, names
// the unnamed entries after matching rows and starts those rows' flashes. Arming puts one row into
// learn state 1. The monitor's draw then looks for a steady run of one controller and moves the
// state to 2, and the row's text function shows the progress and returns the state to 0. All times
// come from engine_clock.now_ms.
custom_item setup_midi_monitor_item = {};
mode_callback_item setup_midi_activity_item = {};

namespace {

// What the monitor and the activity callback saw last.
uint8_t last_active_seen = 0;
// Compared only for inequality with the message counter, so a step of any size counts as new
// input.
int32_t last_counter_seen = 0;

// One line of monitor text, drawn through a ramp from black to line_colour.
picture text_image = {};
constexpr int32_t text_width = 208, text_height = 6;

constexpr uint8_t header_colour[3] = {0x18, 0x1C, 0x30};
constexpr uint8_t body_colour[3] = {0x06, 0x08, 0x10};
constexpr uint8_t bar_colour[3] = {0x28, 0x34, 0x50};
constexpr uint8_t line_colour[3] = {0xC8, 0xE4, 0xFF};
constexpr uint8_t header_text_colour[3] = {0xFF, 0xE0, 0x90};

constexpr int32_t monitor_x = 728, monitor_y = 72;

// The one image is allocated on first use and shared by all lines. If allocation fails the line is
// left out, and the next call tries again.
void text_line(int32_t x, int32_t y, const uint8_t *colour, const char *text)
{
    if (!text_image.pixels && !img_alloc_grey(&text_image, text_width, text_height))
        return;
    // Without this, the pixels of the previous, perhaps longer, line would show behind the new
    // text.
    std::memset(text_image.pixels, 0, static_cast<size_t>(text_width) * text_height);
    text_printf_image(&text_image, 255, 0, 0, 1, "%s", text);
    gui_blit_grey_ramp(x, y, text_width, text_height, &text_image, 0, 0, colour);
}

// The monitor's line i.
void monitor_line(int32_t x, int32_t y, const midi_monitor_entry &e)
{
    char text[64];
    if (e.name[0]) {
        str_format(text, "%02X   %02X  %01X  %.20s", e.controller, e.value, e.device, e.name);
        text_line(x, y, line_colour, text);
        return;
    }
    str_format(text, "%02X   %02X  %01X", e.controller, e.value, e.device);
    text_line(x, y, line_colour, text);
    // An entry without a name gets a plain bar where the name would stand.
    gui_fill_rect(x + 66, y, 140, 6, bar_colour);
}

// Names a monitor line after the enabled rows of its controller; the rows flash.
void translate(midi_monitor_entry &e, setup_row *table, int32_t now)
{
    // The table ends at the first row with a null key. When several rows match, all of them flash
    // and the last one gives the name.
    for (setup_row *r = table; r->key; ++r) {
        if (!r->enabled || r->value != e.controller)
            continue;
        // The first five characters of the key are skipped. A key of five or fewer gives an empty
        // name, which keeps the entry open to later attempts.
        str_format(e.name, "%s", std::strlen(r->key) > 5 ? r->key + 5 : "");
        r->activity_flash = 1;
        r->flash_time = now;
    }
}

} // namespace

void setup_midi_reset()
{
    setup_midi_monitor_item = {0, setup_midi_monitor_draw, setup_midi_monitor_clear, nullptr, 0};
    setup_midi_activity_item = {1 | 2 | 4, setup_midi_activity_update};
    last_active_seen = 0;
    last_counter_seen = 0;
}

namespace {
// Runs the reset during static initialisation, so both items have their callbacks without an
// explicit call.
struct midi_at_start {
    midi_at_start() { setup_midi_reset(); }
} at_start;
} // namespace

void setup_midi_monitor_draw(int32_t x, int32_t y, custom_item *)
{
    // At any other position nothing is drawn, and the learn check below is not reached either.
    if (x != monitor_x || y != monitor_y)
        return;
    // The backgrounds are painted only when the device state flips, which also wipes the text of
    // the other state.
    if (midi_in_active != last_active_seen) {
        gui_fill_rect(x, y, 223, 8, header_colour);
        gui_fill_rect(x, y + 16, 223, 520, body_colour);
        last_active_seen = midi_in_active;
    }
    if (!midi_in_active) {
        static const char *const lines[3] = {"NO MIDI DEVICE FOUND - PLUG YOUR", "MIDI CONTROLLER & PRESS KEY 'M'",
                                             "TO RECONNENT MIDI DEVICE(S)."};
        for (int32_t i = 0; i < 3; ++i)
            text_line(x + 6, y + 21 + 7 * i, line_colour, lines[i]);
    } else {
        text_line(x + 6, y + 1, header_text_colour, "CC   VAL DEV NAME");
        const midi_monitor_block &m = midi_monitor_lines;
        // At most 73 lines fit: the last starts at y + 21 + 7 * 72 = y + 525, inside the body that
        // ends at y + 535.
        const int32_t count = m.count < 73 ? m.count : 73;
        for (int32_t i = 0; i < count; ++i)
            monitor_line(x + 6, y + 21 + 7 * i, m.entries[i]);
    }
    // Learning advances from here, so it depends on the redraws that setup_midi_activity_update
    // requests for new messages.
    setup_midi_learn_check();
    const uint8_t *colour = setup_page_colours[setup_state.current_page == 3 ? 3 : 2];
    for (int32_t column : {28, 58, 70})
        gui_line(x + column, y - 2, x + column, y + 537, 2, colour);
}

void setup_midi_monitor_clear(int32_t col, int32_t row, custom_item *)
{
    grid_fill(col, row, 20, 74, ' ', 0);
}

void setup_midi_activity_update(int32_t)
{
    midi_monitor_block &m = midi_monitor_lines;
    if (!midi_in_active || m.message_counter == last_counter_seen)
        return;
    last_counter_seen = m.message_counter;
    setup_midi_monitor_item.pixel_redraws = gui_state.redraw_count;
    const int32_t now = engine_clock.now_ms;
    const int32_t count = m.count < 73 ? m.count : 73;
    for (int32_t i = 0; i < count; ++i) {
        midi_monitor_entry &e = m.entries[i];
        // A named entry has already flashed its rows. Skipping it keeps old messages from
        // restarting the flash each time a new one arrives.
        if (e.name[0])
            continue;
        translate(e, setup_rows_midi_mixer, now);
        // Runs second, so a match in this table replaces a name found in the mixer table.
        translate(e, setup_rows_midi, now);
    }
}

void setup_midi_learn_arm(int32_t row_number)
{
    setup_row *row = setup_row_at(row_number);
    setup_state_block &s = setup_state;
    // Requiring state 0 means a second row cannot be armed until the first has finished or timed
    // out.
    if (!row || !midi_in_active || !gui_event.button1_held || !gui_mouse_in(16, 0, 40, 7) || s.learn_state != 0)
        return;
    s.learn_state = 1;
    s.learn_row = row;
    row->learning = 1;
    s.learn_start = engine_clock.now_ms;
}

// Accepts a controller once the newest seven entries all carry it and the last six came after
// arming. With count 10, entry 3 gives the number and entries 4 to 9 must agree, so one stray
// message from another controller delays the result.
void setup_midi_learn_check()
{
    setup_state_block &s = setup_state;
    const midi_monitor_block &m = midi_monitor_lines;
    const int32_t count = m.count < 73 ? m.count : 73;
    if (s.learn_state != 1 || !s.learn_row || count < 7)
        return;
    const uint8_t controller = m.entries[count - 7].controller;
    for (int32_t i = count - 6; i < count; ++i)
        if (m.entries[i].controller != controller || m.entries[i].time_ms <= s.learn_start)
            return;
    s.learn_state = 2;
    s.learn_row->value = controller;
}

// The result is either a literal or the static buffer, which the next call overwrites. The call
// also moves state on: it ends the flash and the learn phases when their time is up. changed may
// be null and is set only while a learned row is animated.
const char *setup_midi_row_text(int32_t row_number, uint8_t *changed)
{
    static char text[256];
    setup_row *row = setup_row_at(row_number);
    if (!row)
        return "";
    if (!midi_in_active)
        return "    ^+^0#07#~221~";
    setup_state_block &s = setup_state;
    const int32_t now = engine_clock.now_ms;

    char mark[64];
    str_format(mark, "%s", "#09#^0~213~~214~~215~");
    if (row->learning && s.learn_state == 1) {
        static const char *const attrs[5] = {"01", "04", "09", "04", "00"};
        const int32_t t = now - s.learn_start;
        // Steps through the five attributes every 100 ms: t = 130 leaves 30, index 1, "04". Adding
        // 100 before the second remainder keeps the index from going negative.
        str_format(mark, "#%s#^0^+~213~~214~~215~", attrs[(t % 100 + 100) % 100 / 20]);
        if (t > 4000) {
            row->learning = 0;
            s.learn_state = 0;
            s.learn_row = nullptr;
        }
    } else if (row->learning && s.learn_state == 2) {
        // Still counted from arming, not from the moment the controller was found, so a slow learn
        // leaves less time for this display.
        const int32_t t = now - s.learn_start;
        if (t <= 7000) {
            // Each channel stays within a byte, so the shifts below cannot spill into a neighbour:
            // t = 1000 gives red 151, green 212 and blue 250.
            const uint32_t red = static_cast<uint32_t>(255 - t % 128), green = static_cast<uint32_t>(96 + t / 2 % 128),
                           blue = static_cast<uint32_t>(t / 4 % 256);
            gui_fg_colour_set(13, red << 16 | green << 8 | blue);
            if (changed)
                *changed = 1;
            const bool lit = t % 300 < 150;
            str_format(text, "#%s#~%d~#0F# %s", lit ? "01" : "04", lit ? 144 : 147, "#0d#^0^+~213~~214~~215~");
            return text;
        }
        row->learning = 0;
        s.learn_state = 0;
        s.learn_row = nullptr;
    }

    const char *shown = row->enabled ? mark : "  ^+^0#07#~221~";
    if (!row->activity_flash) {
        str_format(text, "#0F#~147~ %s", shown);
        return text;
    }
    static const char *const flash_attrs[3] = {"01", "04", "09"};
    const int32_t d = now - row->flash_time;
    int32_t character = d < 50 ? 128 : 147;
    // After 250 ms the flash ends, and this last flash text already carries the resting character.
    if (d > 250) {
        row->activity_flash = 0;
        character = 147;
    }
    str_format(text, "#%s#~%d~#0F# %s", flash_attrs[(d % 60 + 60) % 60 / 20], character, shown);
    return text;
}
