// The mixer's named MIDI controls: each controller event sets the mixer values, flips the
// switches and runs the actions of the controls bound to that event's controller.
#include "mixer/mixer.h"

#include "core/engine_settings.h"
#include "core/input.h"
#include "faders/maps.h"

#include <algorithm>

// Static and empty at start, so every link is null until it is filled in; callers test a link
// before calling it.
mixer_control_links mixer_links = {};

namespace {

// Tells apply how to turn a controller value into a change of the target. The last three kinds use
// the value only to learn that the control acts on this event.
enum class kind {
    value,     // the control's value 0..127
    twice,     // twice the value, 127 giving 255
    map_index, // a fader map row: 0 at value 0, the last row at 127
    toggle,    // bit 0 flips on every message, whatever the value
    negate,    // the value is multiplied by -1 on every message
    action,    // runs on every message, whatever the value
};

// One named control. Action rows have a null target and the other rows a null action, so the kind
// must be checked before either pointer is used.
struct control_row {
    const char *name;
    kind how;
    int32_t *target;      // what a value kind sets
    int32_t *ctrl_target; // set instead while Ctrl is held (null: no such choice)
    void (*action)();
};

// The screenshot request goes out whether or not the GUI is shown; only the flash depends on it.
void snap_screen()
{
    if (mixer_links.screenshot_request)
        mixer_links.screenshot_request();
    if (engine_settings.gui_shown && mixer_links.gui_snap_flash)
        mixer_links.gui_snap_flash();
}

// Uses the same two links, in the same order, as Right Ctrl+S in right_ctrl_command.
void snap_state()
{
    if (mixer_links.state_snap_request)
        mixer_links.state_snap_request();
    if (engine_settings.gui_shown && mixer_links.gui_state_flash)
        mixer_links.gui_state_flash();
}

// Starts AVI saving with a new file, or asks the frame step to finish the one being written.
void save_avi()
{
    engine_settings_block &s = engine_settings;
    // Only state 0 starts a file, with its frame count back at 0. Any other state becomes 2, so a
    // further message while the file waits to be finished changes nothing. The End key asks for
    // the finish with the same value.
    if (s.saveavi_state == 0) {
        s.saveavi_state = 1;
        s.saveavi_frame = 0;
    } else {
        s.saveavi_state = 2;
    }
}

// Flips the flag that Right Ctrl+B flips. While it is set, mixer_frame runs monoscope_stage and
// returns before the faders and the later stages.
void monoscope_flip()
{
    monoscope_on ^= 1;
}

// A function of its own because the table needs an address at start-up, while the link behind it
// may be filled in or changed later.
void timeline_toggle()
{
    if (mixer_links.timeline_toggle)
        mixer_links.timeline_toggle();
}

// Short names that keep the table readable. The rows hold addresses inside mixer_state itself, so
// a control writes the live value and a reset of the mixer needs no rebinding here.
constexpr mixer_state_block &m = mixer_state;
constexpr kind value = kind::value, twice = kind::twice, map_index = kind::map_index, toggle = kind::toggle,
               negate = kind::negate, action = kind::action;

// In the order they are read: when several names share a controller, all act in this order.
const control_row controls[] = {
    {"midi_mixer_xfade", twice, &m.cross_fade, nullptr, nullptr},
    {"midi_mixer_blur", value, &m.blur, nullptr, nullptr},
    {"midi_mixer_tdistort", value, &m.time_distort, nullptr, nullptr},
    {"midi_mixer_xfade2", twice, &m.cross_fade2, nullptr, nullptr},
    {"midi_mixer_xfade3", twice, &m.cross_fade3, nullptr, nullptr},
    {"midi_mixer_contrast", value, &m.contrast, nullptr, nullptr},
    {"midi_mixer_brightness", value, &m.brightness, nullptr, nullptr},
    {"midi_mixer_colorize", value, &m.colorize, nullptr, nullptr},
    {"midi_mixer_colorize_color", twice, &m.colorize_color, nullptr, nullptr},
    {"midi_snap_screen", action, nullptr, nullptr, snap_screen},
    {"midi_snap_state", action, nullptr, nullptr, snap_state},
    {"midi_save_avi", action, nullptr, nullptr, save_avi},
    {"midi_mixer_tdistort_map", map_index, &m.time_distort_map, nullptr, nullptr},
    {"midi_mixer_fader_fmap_3rd", toggle, &m.fader_map_3rd, nullptr, nullptr},
    {"midi_monoscope", action, nullptr, nullptr, monoscope_flip},

    {"midi_mixer_fader_fmap", map_index, &m.fader_map, nullptr, nullptr},
    {"midi_mixer_fader_key_level", value, &m.fader_key_level, nullptr, nullptr},
    {"midi_mixer_fader_outline", toggle, &m.fader.outline, nullptr, nullptr},
    {"midi_mixer_fader_outline_r", twice, &m.fader_outline_r, nullptr, nullptr},
    {"midi_mixer_fader_outline_g", twice, &m.fader_outline_g, nullptr, nullptr},
    {"midi_mixer_fader_outline_b", twice, &m.fader_outline_b, nullptr, nullptr},
    {"midi_mixer_fader_rotate", toggle, &m.fader.rotate, nullptr, nullptr},
    {"midi_mixer_fader_rotate_add", value, &m.fader.rotate_add, nullptr, nullptr},
    {"midi_mixer_fader_rotate_dir", negate, &m.fader.rotate_dir, nullptr, nullptr},
    {"midi_mixer_fader_seq", toggle, &m.fader.seq_play, nullptr, nullptr},
    {"midi_mixer_fader_seq_delay", value, &m.fader.seq_delay, nullptr, nullptr},

    {"midi_mixer_fader2_fmap", map_index, &m.fader2_map, nullptr, nullptr},
    {"midi_mixer_fader2_key_level", value, &m.fader2_key_level, nullptr, nullptr},
    {"midi_mixer_fader2_outline", toggle, &m.fader2.outline, nullptr, nullptr},
    {"midi_mixer_fader2_outline_r", twice, &m.fader2_outline_r, nullptr, nullptr},
    {"midi_mixer_fader2_outline_g", twice, &m.fader2_outline_g, nullptr, nullptr},
    {"midi_mixer_fader2_outline_b", twice, &m.fader2_outline_b, nullptr, nullptr},
    {"midi_mixer_fader2_rotate", toggle, &m.fader2.rotate, nullptr, nullptr},
    {"midi_mixer_fader2_rotate_add", value, &m.fader2.rotate_add, nullptr, nullptr},
    {"midi_mixer_fader2_rotate_dir", negate, &m.fader2.rotate_dir, nullptr, nullptr},
    {"midi_mixer_fader2_seq", toggle, &m.fader2.seq_play, nullptr, nullptr},
    {"midi_mixer_fader2_seq_delay", value, &m.fader2.seq_delay, nullptr, nullptr},

    {"midi_mixer_fader3_fmap", map_index, &m.fader3_map, nullptr, nullptr},
    {"midi_mixer_fader3_key_level", value, &m.fader3_key_level, nullptr, nullptr},
    {"midi_mixer_fader3_outline", toggle, &m.fader3.outline, nullptr, nullptr},
    {"midi_mixer_fader3_outline_r", twice, &m.fader3_outline_r, nullptr, nullptr},
    {"midi_mixer_fader3_outline_g", twice, &m.fader3_outline_g, nullptr, nullptr},
    {"midi_mixer_fader3_outline_b", twice, &m.fader3_outline_b, nullptr, nullptr},
    {"midi_mixer_fader3_rotate", toggle, &m.fader3.rotate, nullptr, nullptr},
    {"midi_mixer_fader3_rotate_add", value, &m.fader3.rotate_add, nullptr, nullptr},
    {"midi_mixer_fader3_rotate_dir", negate, &m.fader3.rotate_dir, nullptr, nullptr},
    {"midi_mixer_fader3_seq", toggle, &m.fader3.seq_play, nullptr, nullptr},
    {"midi_mixer_fader3_seq_delay", value, &m.fader3.seq_delay, nullptr, nullptr},

    {"midi_mixer_fader_gen_rnd", value, &m.cross_fade_gen.rand, nullptr, nullptr},
    {"midi_mixer_fader_gen_sin", value, &m.cross_fade_gen.sin, nullptr, nullptr},
    {"midi_mixer_fader_gen_frq", value, &m.cross_fade_gen.freq, nullptr, nullptr},
    {"midi_mixer_fader_gen_dly", value, &m.cross_fade_gen.hold, nullptr, nullptr},
    {"midi_mixer_fader2_gen_rnd", value, &m.cross_fade2_gen.rand, nullptr, nullptr},
    {"midi_mixer_fader2_gen_sin", value, &m.cross_fade2_gen.sin, nullptr, nullptr},
    {"midi_mixer_fader2_gen_frq", value, &m.cross_fade2_gen.freq, nullptr, nullptr},
    {"midi_mixer_fader2_gen_dly", value, &m.cross_fade2_gen.hold, nullptr, nullptr},
    {"midi_mixer_fader3_gen_rnd", value, &m.cross_fade3_gen.rand, nullptr, nullptr},
    {"midi_mixer_fader3_gen_sin", value, &m.cross_fade3_gen.sin, nullptr, nullptr},
    {"midi_mixer_fader3_gen_frq", value, &m.cross_fade3_gen.freq, nullptr, nullptr},
    {"midi_mixer_fader3_gen_dly", value, &m.cross_fade3_gen.hold, nullptr, nullptr},
    {"midi_mixer_mouse_gen_rnd", value, &m.mouse_gen.rand, nullptr, nullptr},
    {"midi_mixer_mouse_gen_sin", value, &m.mouse_gen.sin, nullptr, nullptr},
    {"midi_mixer_mouse_gen_frq", value, &m.mouse_gen.freq, nullptr, nullptr},
    {"midi_mixer_mouse_gen_dly", value, &m.mouse_gen.hold, nullptr, nullptr},

    {"midi_mixer_key_down", twice, &m.key_down, nullptr, nullptr},
    {"midi_mixer_key_up", twice, &m.key_up, nullptr, nullptr},
    {"midi_mixer_key_color", twice, &m.key_color, nullptr, nullptr},
    {"midi_mixer_row_start", value, &m.effect_row_start_add, &m.effect_row_start_add_rand, nullptr},
    {"midi_mixer_row_pos", value, &m.effect_row_pos_add, &m.effect_row_pos_add_rand, nullptr},
    {"midi_mixer_row_size", value, &m.effect_row_size, &m.effect_row_size_rand, nullptr},
    {"midi_timeline_play", action, nullptr, nullptr, timeline_toggle},
};

// The control's value on this event, held to 0..127 (a replayed event may bring up to 255);
// -1 when the control does not act on it.
int32_t control_value(const char *name)
{
    // With no link the answer is -1 and no control acts. The upper limit matters to the kinds
    // below: a replayed 200 becomes 127, which keeps a doubled value within 255 and a map index
    // within the last row.
    const int32_t v = mixer_links.midi_control_value ? mixer_links.midi_control_value(name) : -1;
    return v < 0 ? -1 : std::min(v, 127);
}

void apply(const control_row &row)
{
    const int32_t v = control_value(row.name);
    // Negative means this control is not concerned. Without the return, toggles and actions would
    // run on events meant for other controls. Zero is a real value and goes on.
    if (v < 0)
        return;
    // Handled before the target is chosen, because action rows have none and the reference below
    // would be taken from a null pointer.
    if (row.how == kind::action) {
        row.action();
        return;
    }
    // Ctrl diverts only rows that name a second target: midi_mixer_row_size then sets
    // effect_row_size_rand instead of effect_row_size. For the other rows Ctrl makes no
    // difference.
    int32_t &t = row.ctrl_target && input_state.input_ctrl ? *row.ctrl_target : *row.target;
    switch (row.how) {
    case kind::value:
        t = v;
        break;
    case kind::twice:
        // Plain doubling would stop at 254, so the top value is set apart to reach full scale: 64
        // gives 128, 126 gives 252 and 127 gives 255.
        t = v == 127 ? 255 : 2 * v;
        break;
    case kind::map_index:
        // Multiplied before the integer division, or every value below 127 would give row 0. With
        // 10 maps, 64 gives 9 * 64 / 127 = 4, 126 gives 8 and 127 gives 9. With no maps loaded the
        // max holds the result at 0.
        t = std::max(fader_map_count - 1, 0) * v / 127;
        break;
    case kind::toggle:
        // Only bit 0 changes, so a target kept at 0 or 1 stays there. Value 0 flips it like any
        // other.
        t ^= 1;
        break;
    case kind::negate:
        // Turns 1 into -1 and back; a target of 0 stays 0, unlike turned() in the keyboard
        // commands, which makes it 1.
        t = -t;
        break;
    // Actions have already returned above; the label only completes the switch over the kinds.
    case kind::action:
        break;
    }
}

} // namespace

// Meant to run once per controller event: it asks for the value of every row, and a second run
// that got the same answers would flip the toggles and directions back and repeat the actions. The
// event itself is not passed in, but reached through midi_control_value.
void mixer_midi_apply()
{
    for (const control_row &row : controls)
        apply(row);
}
