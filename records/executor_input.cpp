// Executor commands that put sources into decks and replay keys, MIDI controllers and the
// mouse.
#include "records/executor.h"

#include "core/decks.h"
#include "core/fields.h"
#include "core/input.h"
#include "core/log.h"
#include "core/modules.h"

#include <cstring>

namespace {

// "source": deck word, module name or "<none>".
void run_source(record_event *event)
{
    if (!event->value)
        return;
    value_field word, module;
    field_first(event->value, word);
    field_second(event->value, module);
    const int32_t row = deck_index_by_name(word);
    if (std::strcmp(module, "<none>") == 0) {
        if (row >= 0)
            deck_close(static_cast<uint32_t>(row));
        return;
    }
    const int32_t index = module_loaded_row(module);
    if (row >= 0)
        deck_close(static_cast<uint32_t>(row));
    if (row >= 0 && index >= 0) {
        decks[row].module = index;
        deck_reset(static_cast<uint32_t>(row));
        return;
    }
    log_format("Records: can't find source %s", module);
}

// The sided modifier keys, saved around a replayed key or controller and put back after it.
struct held_modifiers {
    uint8_t lctrl, rctrl, lalt, ralt, shift;

    static held_modifiers save()
    {
        const input_block &in = input_state;
        return {in.input_lctrl, in.input_rctrl, in.input_lalt, in.input_ralt, in.input_shift};
    }
    void restore() const
    {
        input_block &in = input_state;
        in.input_lctrl = lctrl;
        in.input_rctrl = rctrl;
        in.input_lalt = lalt;
        in.input_ralt = ralt;
        in.input_shift = shift;
        in.input_ctrl = (lctrl || rctrl) ? 1 : 0;
        in.input_alt = (lalt || ralt) ? 1 : 0;
    }
};

// Sets the modifiers that the words in text name ("lctrl", "rctrl", "lalt", "ralt",
// "shift", anywhere in it); sided keys that no word names keep their state.
void modifiers_from_words(const char *text)
{
    input_block &in = input_state;
    in.input_ctrl = 0;
    in.input_alt = 0;
    in.input_shift = 0;
    if (std::strstr(text, "lctrl"))
        in.input_lctrl = in.input_ctrl = 1;
    if (std::strstr(text, "rctrl"))
        in.input_rctrl = in.input_ctrl = 1;
    if (std::strstr(text, "lalt"))
        in.input_lalt = in.input_alt = 1;
    if (std::strstr(text, "ralt"))
        in.input_ralt = in.input_alt = 1;
    if (std::strstr(text, "shift"))
        in.input_shift = 1;
}

bool ends_with(const char *text, const char *tail)
{
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0;
}

// The virtual-key code of a key character: letters as their capitals.
uint8_t upper_key(char c)
{
    return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// "key_down" and "key_up": deck word, then the modifier words, "-" and the key.
void replay_key(record_event *event, int32_t kind)
{
    if (!event->value)
        return;
    value_field word, key;
    field_first(event->value, word);
    field_second(event->value, key);
    if (key[0] == 0)
        return; // no key to deliver

    const held_modifiers held = held_modifiers::save();
    const int32_t focus = focus_layer;
    const int32_t code = deck_word_index(word);
    if (code >= 0)
        focus_layer = code;

    input_block &in = input_state;
    if (ends_with(key, "enter"))
        in.input_key = 13;
    else if (ends_with(key, "space"))
        in.input_key = 32;
    else
        in.input_key = upper_key(key[std::strlen(key) - 1]);
    in.input_scan = -1;
    modifiers_from_words(key);
    in.kind = kind;
    input_to_focus_deck();

    held.restore();
    focus_layer = focus;
}

void run_key_down(record_event *event)
{
    replay_key(event, 2);
}

void run_key_up(record_event *event)
{
    replay_key(event, 1);
}

// "midiOFF": control (a MIDI map name or a controller number), then the modifier words, "-"
// and the value. The value is held to 0..127; a controller number outside 0..255 is refused.
// The "midi" lines that the MIDI step records name no command: a recording replays its
// controllers only where a script writes them as "midiOFF".
void run_midi(record_event *event)
{
    if (!event->value)
        return;
    value_field control, text;
    field_first(event->value, control);
    field_second(event->value, text);

    const char *dash = std::strrchr(text, '-');
    const int32_t value = clamp_int(str_to_int(dash ? dash + 1 : text), 0, 127);
    int32_t controller = records_links.midi_control_number ? records_links.midi_control_number(control) : -1;
    if (controller == -1)
        controller = str_to_int(control);
    if (controller < 0 || controller > 255)
        return;

    const held_modifiers held = held_modifiers::save();
    modifiers_from_words(text);
    if (records_links.midi_controller_event)
        records_links.midi_controller_event(controller, value);
    held.restore();
}

// The mouse layers of the decks that focus_layer delivers to.
template <typename Store>
void store_in_focus_layers(Store store)
{
    switch (focus_layer) {
    case 0:
    case 1:
    case 2:
    case 3:
        store(mouse_layers[deck_mouse_layer(static_cast<uint32_t>(focus_layer))]);
        break;
    case 4:
        store(mouse_layers[deck_mouse_layer(0)]);
        store(mouse_layers[deck_mouse_layer(1)]);
        break;
    case 8:
        store(mouse_layers[deck_mouse_layer(4)]);
        break;
    default:
        break;
    }
}

// The mouse commands write their values into input_state and into the saved mouse layers of
// the focus deck(s): every delivery loads each receiver's own layer, so only values held
// there reach the modules.
void run_mouse_position(record_event *event)
{
    if (!event->value)
        return;
    value_field fx, fy;
    field_first(event->value, fx);
    field_second(event->value, fy);
    mouse_position_to_focus(str_to_int(fx), str_to_int(fy));
    input_state.kind = 3;
    input_to_focus_deck();
}

void run_mouse_buttons(record_event *event)
{
    if (!event->value)
        return;
    value_field f1, f2;
    field_first(event->value, f1);
    field_second(event->value, f2);
    const auto b1 = static_cast<uint8_t>(str_to_int(f1));
    const auto b2 = static_cast<uint8_t>(str_to_int(f2));
    input_state.button1 = b1;
    input_state.button2 = b2;
    input_state.kind = 3;
    store_in_focus_layers([&](mouse_layer &layer) {
        layer.button1 = b1;
        layer.button2 = b2;
    });
    input_to_focus_deck();
}

void run_mouse_wheel(record_event *event)
{
    if (!event->value)
        return;
    const int32_t wheel = str_to_int(event->value);
    input_state.wheel = wheel;
    store_in_focus_layers([&](mouse_layer &layer) { layer.wheel = wheel; });
    input_to_focus_deck();
}

void run_mouse_wheel_button(record_event *event)
{
    if (!event->value)
        return;
    const auto button = static_cast<uint8_t>(str_to_int(event->value));
    input_state.wheel_button = button;
    store_in_focus_layers([&](mouse_layer &layer) { layer.wheel_button = button; });
    input_to_focus_deck();
}

constexpr executor_command rows[] = {
    {"source", run_source},
    {"key_down", run_key_down},
    {"key_up", run_key_up},
    {"midiOFF", run_midi},
    {"mouse_position", run_mouse_position},
    {"mouse_buttons", run_mouse_buttons},
    {"mouse_wheel", run_mouse_wheel},
    {"mouse_wheel_button", run_mouse_wheel_button},
};

} // namespace

constinit const std::span<const executor_command> executor_input_commands = rows;

void mouse_position_to_focus(int32_t x, int32_t y)
{
    input_state.mouse_x = x;
    input_state.mouse_y = y;
    store_in_focus_layers([&](mouse_layer &layer) {
        layer.x = x;
        layer.y = y;
    });
}
