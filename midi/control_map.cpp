// The MIDI control map: its rows, the binding from the configuration, the named lookups.
#include "midi/midi.h"
#include "midi/midi_internal.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/log.h"
#include "gfx/text.h"

#include <cstring>

// Binds named MIDI controls to controller numbers and answers, by name, what the current
// controller event means for a control. midi_mapper_init fills the rows from the configuration;
// the readers below then find a row by name and look up its controller in midi_controls. A
// controller counts as changed just while midi_controller_event dispatches it, so the readers have
// to be called from inside that dispatch. Loops over the table stop at the null name, which must
// stay the last row, and a new row needs midi_map_row_count raised with it.
midi_map_row midi_map[midi_map_row_count + 1] = {
    // Mixer values.
    {"midi_mixer_xfade", 0, 0},
    {"midi_mixer_xfade2", 0, 0},
    {"midi_mixer_xfade3", 0, 0},
    {"midi_mixer_contrast", 0, 0},
    {"midi_mixer_brightness", 0, 0},
    {"midi_mixer_colorize", 0, 0},
    {"midi_mixer_colorize_color", 0, 0},
    {"midi_mixer_blur", 0, 0},
    {"midi_mixer_tdistort", 0, 0},
    // Actions, switches and maps.
    {"midi_snap_screen", 0, 0},
    {"midi_snap_state", 0, 0},
    {"midi_save_avi", 0, 0},
    {"midi_mixer_tdistort_map", 0, 0},
    {"midi_monoscope", 0, 0},
    {"midi_timeline_play", 0, 0},
    {"midi_mixer_fader_fmap_3rd", 0, 0},
    // Key and row settings.
    {"midi_mixer_key_down", 0, 0},
    {"midi_mixer_key_up", 0, 0},
    {"midi_mixer_key_color", 0, 0},
    {"midi_mixer_row_size", 0, 0},
    {"midi_mixer_row_pos", 0, 0},
    {"midi_mixer_row_start", 0, 0},
    // The three faders.
    {"midi_mixer_fader_fmap", 0, 0},
    {"midi_mixer_fader_key_level", 0, 0},
    {"midi_mixer_fader_outline", 0, 0},
    {"midi_mixer_fader_outline_r", 0, 0},
    {"midi_mixer_fader_outline_g", 0, 0},
    {"midi_mixer_fader_outline_b", 0, 0},
    {"midi_mixer_fader_rotate", 0, 0},
    {"midi_mixer_fader_rotate_add", 0, 0},
    {"midi_mixer_fader_rotate_dir", 0, 0},
    {"midi_mixer_fader_seq", 0, 0},
    {"midi_mixer_fader_seq_delay", 0, 0},
    {"midi_mixer_fader2_fmap", 0, 0},
    {"midi_mixer_fader2_key_level", 0, 0},
    {"midi_mixer_fader2_outline", 0, 0},
    {"midi_mixer_fader2_outline_r", 0, 0},
    {"midi_mixer_fader2_outline_g", 0, 0},
    {"midi_mixer_fader2_outline_b", 0, 0},
    {"midi_mixer_fader2_rotate", 0, 0},
    {"midi_mixer_fader2_rotate_add", 0, 0},
    {"midi_mixer_fader2_rotate_dir", 0, 0},
    {"midi_mixer_fader2_seq", 0, 0},
    {"midi_mixer_fader2_seq_delay", 0, 0},
    {"midi_mixer_fader3_fmap", 0, 0},
    {"midi_mixer_fader3_key_level", 0, 0},
    {"midi_mixer_fader3_outline", 0, 0},
    {"midi_mixer_fader3_outline_r", 0, 0},
    {"midi_mixer_fader3_outline_g", 0, 0},
    {"midi_mixer_fader3_outline_b", 0, 0},
    {"midi_mixer_fader3_rotate", 0, 0},
    {"midi_mixer_fader3_rotate_add", 0, 0},
    {"midi_mixer_fader3_rotate_dir", 0, 0},
    {"midi_mixer_fader3_seq", 0, 0},
    {"midi_mixer_fader3_seq_delay", 0, 0},
    // Parameter generators of the three faders and of the mouse.
    {"midi_mixer_fader_gen_rnd", 0, 0},
    {"midi_mixer_fader_gen_sin", 0, 0},
    {"midi_mixer_fader_gen_frq", 0, 0},
    {"midi_mixer_fader_gen_dly", 0, 0},
    {"midi_mixer_fader2_gen_rnd", 0, 0},
    {"midi_mixer_fader2_gen_sin", 0, 0},
    {"midi_mixer_fader2_gen_frq", 0, 0},
    {"midi_mixer_fader2_gen_dly", 0, 0},
    {"midi_mixer_fader3_gen_rnd", 0, 0},
    {"midi_mixer_fader3_gen_sin", 0, 0},
    {"midi_mixer_fader3_gen_frq", 0, 0},
    {"midi_mixer_fader3_gen_dly", 0, 0},
    {"midi_mixer_mouse_gen_rnd", 0, 0},
    {"midi_mixer_mouse_gen_sin", 0, 0},
    {"midi_mixer_mouse_gen_frq", 0, 0},
    {"midi_mixer_mouse_gen_dly", 0, 0},
    // Posteffects (only the outline row has a reader).
    {"midi_posteffects_vid3d", 0, 0},
    {"midi_posteffects_vid3dsphere", 0, 0},
    {"midi_posteffects_luma_pixel", 0, 0},
    {"midi_posteffects_luma_blur", 0, 0},
    {"midi_posteffects_emboss_blur", 0, 0},
    {"midi_posteffects_pixelate_int", 0, 0},
    {"midi_posteffects_logz_sigma", 0, 0},
    {"midi_posteffects_outline", 0, 0},
    // Master.
    {"midi_mixer_master_volume", 0, 0},
    // Touchpad.
    {"midi_touchpad_x", 0, 0},
    {"midi_touchpad_y", 0, 0},
    {"midi_touchpad_onoff", 0, 0},
    {"midi_touchpad_but1", 0, 0},
    {"midi_touchpad_but2", 0, 0},
    {"midi_touchpad_but3", 0, 0},
    {"midi_touchpad_but4", 0, 0},
    {"midi_touchpad_but5", 0, 0},
    {"midi_touchpad_but6", 0, 0},
    {"midi_touchpad_but7", 0, 0},
    {"midi_touchpad_but8", 0, 0},
    {"midi_touchpad_but9", 0, 0},
    {"midi_touchpad_but10", 0, 0},
    {"midi_touchpad_but11", 0, 0},
    {"midi_touchpad_but12", 0, 0},
    // Relative banks.
    {"midi_relative_source1", 0, 0},
    {"midi_relative_source2", 0, 0},
    {"midi_relative_source3", 0, 0},
    {"midi_relative_master", 0, 0},
    {nullptr, 0, 0},
};

midi_controls_block midi_controls = {};
midi_touchpad_block midi_touchpad = {};
midi_relative_bank midi_relative_banks[4] = {};

namespace {

// The order sets the bank number b: bank b takes eight controllers from its base and feeds knobs b
// * 8 .. b * 8 + 7, so the master bank has knobs 24 .. 31.
constexpr const char *bank_keys[4] = {"midi_relative_source1", "midi_relative_source2", "midi_relative_source3",
                                      "midi_relative_master"};

// Binds a row in one or two steps: the configured value may itself be the name of another
// configuration key, whose integer is then used; otherwise the row's own value is read as the
// integer. A row absent from the configuration is left as it was.
void bind_row(midi_map_row &row)
{
    if (!config_has(row.name))
        return;
    const char *value = config_get(row.name);
    const int number = config_has(value) ? config_get_int(value) : config_get_int(row.name);
    // Just the low 8 bits are kept, so that the number can index the per-controller arrays: 300
    // becomes 44.
    row.controller = static_cast<uint8_t>(number & 0xFF);
    row.enabled = 1;
}

// The row's controller value under the change condition, or -1.
int32_t changed_value(const char *name)
{
    // Values are held to 0 .. 127 before they are stored, so -1 cannot be mistaken for one, and 0
    // is a real change. Callers therefore test for >= 0, not for nonzero.
    const midi_map_row *row = midi_map_find(name);
    if (!row || !row->enabled || !midi_controls.changed[row->controller])
        return -1;
    return midi_controls.value[row->controller];
}

// lo + (hi - lo) * v / 127 as 32-bit integers, division truncating toward zero.
int32_t scaled(int32_t lo, int32_t hi, int32_t v)
{
    // Widened to 64 bits before the subtraction, so neither hi - lo nor the product overflows. v =
    // 0 gives lo and v = 127 gives hi exactly; 0 .. 255 at v = 64 gives 16320 / 127 = 128. A
    // reversed range works too: 10 .. 0 at 64 gives 10 - 5 = 5.
    const int64_t product = (int64_t{hi} - lo) * v;
    return static_cast<int32_t>(lo + product / 127);
}

} // namespace

// A linear search with an exact, case-sensitive match. Null for a null or unknown name, which the
// callers here turn into "not changed", 0 or -1.
const midi_map_row *midi_map_find(const char *name)
{
    if (!name)
        return nullptr;
    for (const midi_map_row *row = midi_map; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}

// Where several rows hold the same controller, the first in table order is returned.
const midi_map_row *midi_map_find_controller(uint8_t controller)
{
    for (const midi_map_row *row = midi_map; row->name; ++row)
        if (row->controller == controller)
            return row;
    return nullptr;
}

// Brings the whole MIDI state to its start values and then connects it. The order matters: rows
// are bound before the banks and the log line read them, and the ring and the state blocks are
// cleared before any device is opened here, since an open input can deliver messages at once.
void midi_mapper_init()
{
    log_printf("> midi_mapper < init");
    midi_in_ring_clear();
    for (midi_map_row *row = midi_map; row->name; ++row)
        bind_row(*row);

    midi_touchpad = {};
    for (midi_relative_bank &bank : midi_relative_banks)
        bank = {};
    launchpad_state.leds_pending = 0;
    // Zeroing the block would leave page 0 selected and held; -1 stands for no page.
    midi_touchpad.selected_page = -1;
    midi_touchpad.held_page = -1;

    if (config_has("midi_touchpad_on")) {
        midi_touchpad.enabled = 1;
        midi_touchpad.mode = 1;
        midi_touchpad.button = 0;
        log_printf("> midi_mapper < touchpad on (%d+%d @ %d)", midi_control_number("midi_touchpad_x"),
                   midi_control_number("midi_touchpad_y"), midi_control_number("midi_touchpad_onoff"));
    }
    // Each base is copied out of the bound row, so a later change to the row's controller does not
    // move the bank.
    for (int b = 0; b < 4; ++b) {
        const midi_map_row *row = midi_map_find(bank_keys[b]);
        midi_relative_banks[b].base = row ? row->controller : 0;
        midi_relative_banks[b].on = 1;
    }

    midi_hooks_install();
    // An optional link. It runs before the test of launchpad_device, so a grid controller that it
    // opens is initialised in this same call.
    if (midi_links.devices_open)
        midi_links.devices_open();
    if (launchpad_device != -1)
        launchpad_init();
}

// One text line per row, 8 pixels apart from the top of the frame, showing name, controller and
// enabled flag.
void midi_map_draw(uint32_t *frame)
{
    int32_t y = 0;
    for (const midi_map_row *row = midi_map; row->name; ++row, y += 8) {
        char line[80];
        str_format(line, "%s %d %d", row->name, row->controller, row->enabled);
        text_printf(frame, 0, y, 0, "%s", line);
    }
}

// True for a change to value 0 as well, so a button's release counts as a change like its press.
int midi_control_changed(const char *name)
{
    return changed_value(name) >= 0 ? 1 : 0;
}

// Gives -1 unless the control is bound and its controller is the one being dispatched; it is no
// way to ask for the last value between events.
int32_t midi_control_value(const char *name)
{
    return changed_value(name);
}

// Tells whether the configuration bound the row, regardless of any event.
int midi_control_enabled(const char *name)
{
    const midi_map_row *row = midi_map_find(name);
    return row && row->enabled ? 1 : 0;
}

// Does not look at the enabled flag: a row that was not bound gives its initial 0, and -1 means
// that the name is unknown.
int32_t midi_control_number(const char *name)
{
    const midi_map_row *row = midi_map_find(name);
    return row ? row->controller : -1;
}

// Leaves *out untouched when the control did not change, so a caller can run it on every event and
// keep its current value. The other readers below follow the same rule.
void midi_control_read(const char *name, int32_t *out)
{
    const int32_t v = changed_value(name);
    if (v >= 0)
        *out = v;
}

void midi_control_read_u8(const char *name, uint8_t *out)
{
    const int32_t v = changed_value(name);
    if (v >= 0)
        *out = static_cast<uint8_t>(v);
}

// Like midi_control_read, but the value first goes through midi_value_as_byte, for settings with a
// byte range instead of 0 .. 127.
void midi_control_read_byte(const char *name, int32_t *out)
{
    const int32_t v = changed_value(name);
    if (v >= 0)
        *out = midi_value_as_byte(v);
}

void midi_control_read_byte_u8(const char *name, uint8_t *out)
{
    const int32_t v = changed_value(name);
    if (v >= 0)
        *out = static_cast<uint8_t>(midi_value_as_byte(v));
}

// Flips bit 0 on every event of the control, whatever the value, so the flag should hold just 0 or
// 1.
void midi_control_toggle_int(const char *name, int32_t *flag)
{
    if (changed_value(name) >= 0)
        *flag ^= 1;
}

void midi_control_toggle_byte(const char *name, uint8_t *flag)
{
    if (changed_value(name) >= 0)
        *flag ^= 1;
}

// Spreads the controller's 0 .. 127 over lo .. hi, both ends reachable.
void midi_control_read_range(const char *name, int32_t *out, int32_t lo, int32_t hi)
{
    const int32_t v = changed_value(name);
    if (v >= 0)
        *out = scaled(lo, hi, v);
}

// The result is cut to 8 bits, so lo and hi must both lie within 0 .. 255.
void midi_control_read_range_u8(const char *name, uint8_t *out, int32_t lo, int32_t hi)
{
    const int32_t v = changed_value(name);
    if (v >= 0)
        *out = static_cast<uint8_t>(scaled(lo, hi, v));
}

// Pages are 0 .. 3, from touchpad buttons 9 .. 12. A second press of the same button turns the
// page from selected into held, and this then gives 0.
int midi_touchpad_page_selected(int32_t page)
{
    return midi_touchpad.on && midi_touchpad.selected_page == page ? 1 : 0;
}

// The result says whether the code names a touchpad axis, not whether *out was written: 'L' and
// 'M' give 1 even with the pad off or another page held.
int midi_touchpad_param(int32_t page, int32_t *out, int32_t code, int32_t lo, int32_t hi)
{
    if (code != 'L' && code != 'M')
        return 0;
    // Works from the stored axis positions, not from a change, so while the page is held each call
    // writes the value again.
    if (midi_touchpad.on && midi_touchpad.held_page == page)
        *out = scaled(lo, hi, code == 'L' ? midi_touchpad.x : midi_touchpad.y);
    return 1;
}
