// The mixer's keyboard: the steps one key-down event goes through, in their order.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/input.h"
#include "core/modules.h"
#include "core/shell.h"
#include "faders/maps.h"
#include "faders/protocol.h"

namespace {

// The focused fader's fields and operations (focus 5, 6, 7).
struct fader_keys {
    // The name under which fader_type_step records a type change: "fader", "fader2" or "fader3".
    const char *event;
    const char *type_name;
    const char *param;
    // Points into mixer_state, so flipping it through a temporary fader_keys changes the live
    // fader block.
    int32_t *seq_play;
    void (*set_type)(const char *name);
};

bool fader_focus()
{
    return focus_layer >= 5 && focus_layer <= 7;
}

// Callers test fader_focus() first, because the default case answers with the third fader for 7
// and for any other focus too.
fader_keys focused_fader()
{
    mixer_state_block &s = mixer_state;
    switch (focus_layer) {
    case 5:
        return {"fader", s.fader_type_name, s.fader_param, &s.fader.seq_play, fader1_set_type};
    case 6:
        return {"fader2", s.fader2_type_name, s.fader2_param, &s.fader2.seq_play, fader2_set_type};
    default:
        return {"fader3", s.fader3_type_name, s.fader3_param, &s.fader3.seq_play, fader3_set_type};
    }
}

// Step 1. True when the key ends here.
bool typed_line_step()
{
    const input_block &in = input_state;
    // Without an Enter that counts here, an open line swallows the key, so typing text cannot
    // trigger the later steps; with no line open the key goes on.
    if (!(fader_focus() && in.input_enter && typed_line_enabled))
        return typed_line.open != 0;
    // The first Enter opens an empty line and ends there; the second one takes the branch below.
    if (!typed_line.open) {
        typed_line.open = 1;
        typed_line.text[0] = 0;
        char_input_callback = typed_line_char;
        return true;
    }
    // The parser gets a copy of the line and the current clock time. The result is then false, so
    // this closing Enter still passes through the later steps, down to pending_sources_step.
    char line[sizeof typed_line.text];
    str_format(line, "%s", typed_line.text);
    int32_t time_ms = mixer_clock_ms();
    if (mixer_links.record_line_parse)
        mixer_links.record_line_parse(&time_ms, line, 0);
    typed_line.open = 0;
    char_input_callback = nullptr;
    return false;
}

// Step 5: the source of F1..F10 waits in the focused deck(s), and Enter counts as down.
void function_key_step(int key)
{
    input_block &in = input_state;
    if (key < key_f1 || key > key_f10 || focus_layer < 0 || focus_layer > 4 || in.input_alt || in.input_shift)
        return;
    // The range test above keeps the index within 0..9, F1 being 0. Either Ctrl picks the second
    // table, and a null entry means the key has no source.
    const char *source = (in.input_ctrl ? ctrl_fkey_sources : fkey_sources)[key - key_f1];
    if (!source)
        return;
    if (focus_layer == 4) {
        str_format(decks[0].state_name, "%s", source);
        str_format(decks[1].state_name, "%s", source);
    } else {
        str_format(decks[focus_layer].state_name, "%s", source);
    }
    // pending_sources_step at the end of the same mixer_keyboard call sees this Enter and loads
    // the names just written.
    in.input_enter = 1;
}

// The first fader map row of the key character, or -1.
int32_t map_of_key(int key)
{
    // Both bounds are needed: the count of loaded maps and the last index the list can hold. When
    // maps share a key the lowest row wins.
    for (int32_t row = 0; row < fader_map_count && row <= fader_map_list_max; ++row)
        if (static_cast<uint8_t>(fader_maps[row].key) == key)
            return row;
    return -1;
}

// A key that belongs to no map leaves the current choice as it is.
void set_map(int32_t *map, int key)
{
    const int32_t row = map_of_key(key);
    if (row >= 0)
        *map = row;
}

// Step 6.
void map_key_step(int key)
{
    const input_block &in = input_state;
    mixer_state_block &s = mixer_state;
    if (focus_layer == 5 && in.input_shift)
        set_map(&s.fader_map, key);
    if (focus_layer == 5 && in.input_lctrl && key == '3')
        s.fader_map_3rd ^= 1;
    if (focus_layer == 6 && in.input_shift)
        set_map(&s.fader2_map, key);
    if (focus_layer == 7 && in.input_shift)
        set_map(&s.fader3_map, key);
    // Not exclusive with the tests above: Shift+Alt on fader 1 sets both its own map and the time
    // distort map.
    if (fader_focus() && in.input_alt)
        set_map(&s.time_distort_map, key);
}

// Step 8: the fader type of the key character, recorded as the fader's event.
void fader_type_step(int key)
{
    const input_block &in = input_state;
    // Keys above 255 must stop here, since the cast to char below would fold them onto ordinary
    // characters, 0x141 onto 'A' for example.
    if (!fader_focus() || in.input_ctrl || in.input_alt || in.input_shift || key > 255)
        return;
    const int row = fader_type_find_key(static_cast<char>(key));
    if (row < 0)
        return;
    const fader_keys f = focused_fader();
    // The type is set before the event text is built, so the type name and parameter are read
    // after the change.
    f.set_type(fader_types[row].name);
    char value[2 * mixer_text_size + 2];
    if (f.param[0])
        str_format(value, "%s,%s", f.type_name, f.param);
    else
        str_format(value, "%s", f.type_name);
    if (mixer_calls.event_insert)
        mixer_calls.event_insert(mixer_clock_ms(), f.event, value, 1);
}

// Step 12.
void blur_key_step(int key)
{
    const input_block &in = input_state;
    if (!fader_focus())
        return;
    // Tested ahead of the modifier check, so M flips the sequence with Shift, Ctrl or Alt held as
    // well.
    if (key == 'M')
        mixer_state.blur_seq_play ^= 1;
    if (in.input_shift || in.input_ctrl || in.input_alt)
        return;
    // The table ends at the row whose blur is null.
    for (int row = 0; blur_modes[row].blur; ++row)
        if (blur_modes[row].key == key) {
            blur_mode_select(blur_modes[row].name, 1);
            return;
        }
}

// Step 14: decks 0..3 switch to the loaded module their state_name names.
void pending_sources_step()
{
    for (uint32_t k = 0; k < 4; ++k) {
        deck &d = decks[k];
        if (!d.state_name[0])
            continue;
        const int32_t row = module_loaded_row(d.state_name);
        if (row >= 0) {
            char value[sizeof d.name + sizeof d.state_name + 1];
            str_format(value, "%s,%s", d.name, d.state_name);
            if (mixer_calls.event_insert)
                mixer_calls.event_insert(mixer_clock_ms(), "source", value, 1);
            // The order matters: the deck closes while d.module still holds the old row, and
            // resets only once the new row is in place.
            deck_close(k);
            d.module = row;
            deck_reset(k);
        }
        // Cleared even when no loaded module has the name, so a failed request leaves the deck as
        // it was and is not tried again on the next Enter.
        d.state_name[0] = 0;
    }
}

} // namespace

void mixer_keyboard()
{
    input_block &in = input_state;
    const int key = in.input_key;

    if (typed_line_step())
        return;
    // With Win held on a fader the key ends here, whether or not it was M.
    if (fader_focus() && in.input_win) {
        if (key == 'M' && mixer_links.midi_inputs_close)
            mixer_links.midi_inputs_close();
        return;
    }
    if (fader_focus() && in.input_rctrl) {
        if (in.input_ralt) {
            if (key == 'S' && mixer_links.source_snap_request)
                mixer_links.source_snap_request();
        } else {
            right_ctrl_command(key);
        }
    }
    if (focus_layer == 5 && in.input_lctrl)
        fader1_param_edit();
    if (focus_layer == 6 && in.input_lctrl)
        fader2_param_edit();
    if (focus_layer == 7 && in.input_lctrl)
        fader3_param_edit();
    function_key_step(key);
    map_key_step(key);
    // This may move the focus, and the steps below then work on the new focus with the same key.
    focus_key_step(key);
    fader_type_step(key);

    if (fader_focus() && key == '0' && !in.input_shift && !in.input_alt) {
        *focused_fader().seq_play ^= 1;
    } else {
        if (key == key_end && engine_settings.saveavi_state != 0)
            engine_settings.saveavi_state = 2; // the frame step finishes and closes the file
        fader_block_key_step(key);
    }
    blur_key_step(key);
    if (key == key_tab && !in.input_ctrl && !in.input_alt && mixer_links.deck_op_request)
        mixer_links.deck_op_request(2, 0, 1);
    if (in.input_enter)
        pending_sources_step();
}
