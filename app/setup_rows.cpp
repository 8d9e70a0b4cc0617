// The launcher's settings model: the four tables of settings rows, the value lists of their
// row types and the function-key names.
#include "app/setup_launcher.h"

#include <algorithm>
#include <iterator>

namespace {

// Holds the launcher's settings as four writable tables of rows, each with a constant table of
// initial rows behind it. setup_rows_reset copies the constants over the writable tables, once
// before main and again whenever the launcher is reset. Elsewhere a row is known by one number,
// its table times 1024 plus its position, and setup_row_at and setup_row_number convert between
// number and pointer. The name lists give the texts for the values of the list types, so their
// order is part of the meaning of a stored value.
constexpr uint8_t on = 1;

// A row with its initial values; every other field starts empty.
constexpr setup_row row(const char *key, uint8_t type = setup_switch, uint8_t enabled = 0, uint8_t flags = 0,
                        const char *default_text = nullptr)
{
    // The values are positional and must follow the member order of setup_row. The default text
    // depends on the type: an integer row packs format, limits and default into it, a text row has
    // the text itself. With only a key given, the row is a switched-off switch.
    return {flags, enabled, key, type, nullptr, default_text, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0, 0};
}

// The same row beginning a section with the title.
constexpr setup_row titled(const char *title, setup_row r)
{
    // The row is passed by value, so a shared constant handed in is not changed.
    r.section_title = title;
    return r;
}

// Ends a table by its null key, at which setup_row_build makes no items. The copy in
// setup_rows_reset includes this row, so the writable tables are ended the same way.
constexpr setup_row table_end = row(nullptr);
// Also without a key, but with a type of its own and a section title, so the two MIDI tables end
// in a titled section instead of a bare end.
constexpr setup_row midi_table_end = titled("Midi Monitor", row(nullptr, setup_end_marker, 0, 0x08));

constexpr setup_row source(const char *key, uint8_t enabled = 0, uint8_t flags = 0)
{
    return row(key, setup_source, enabled, flags);
}

constexpr setup_row midi(const char *key, uint8_t flags = 0)
{
    // Starts switched off and without a default text, as build_midi takes its range of 0 to 255
    // from no text.
    return row(key, setup_midi_controller, 0, flags);
}

constexpr setup_row button(const char *key, uint8_t flags = 0)
{
    // Differs from a controller row in its type only; setup_row_build gives both the same items.
    return row(key, setup_midi_button, 0, flags);
}

// Table 0, so a row's number is its position: "resolution" is the fourth row and has number 3. A
// row inserted here shifts the numbers of those after it and needs a higher
// setup_rows_engine_count. Integer rows read as format, low limit, high limit and default:
// "%04d,0,9999,7777" is a four-digit number from 0 to 9999 that starts at 7777. Backslashes in the
// text defaults are escaped, so one remains in the path.
constexpr setup_row engine_initial[] = {
    row("###########################", setup_comment, on),
    row("# Wendarolith config file #", setup_comment, on),
    row("###########################", setup_comment, on),
    titled("Startup & Engine", row("resolution", setup_resolution, on, 0x08)),
    row("render_cores", setup_render_cores, on),
    row("master_last"),
    row("master_with_fx"),
    row("interactive", setup_switch, on),
    row("fastquit"),
    row("log", setup_switch, on),
    row("noloader"),
    row("loader_priority", setup_integer, 0, 0, "%02d,1,5,3"),
    row("fps25"),
    row("fps_max", setup_integer, on, 0, "%02d,1,99,60"),
    row("fps_nolimit"),
    row("info_show"),
    row("mac_keyb"),
    row("app_switch_on", setup_switch, 0, 0x12),
    titled("Video, Image and Preset Saving", row("state_dir", setup_text, on, 0x08, "states")),
    row("avi_dir", setup_text, on, 0, "avi"),
    row("snap_dir", setup_text, on, 0, "snap"),
    row("state_source_dir", setup_text, on, 0, "snap_source"),
    row("saveavi"),
    row("saveavi_nosplit", setup_switch, 0, 0x12),
    titled("Recording and Replay of Timeline", row("replay", setup_text, 0, 0x08, "timeline.ctl")),
    row("record", setup_text, 0, 0, "timeline.ctl"),
    row("norecord"),
    row("record_key", setup_text, 0, 0, ""),
    row("record_mouse"),
    row("browse_states_dir", setup_text, 0, 0x12, ""),
    // The sender of OSC messages on the local network (an address of a private range).
    titled("Networking", row("osc_ip", setup_text, 0, 0x08, "192.168.1.20")),
    row("osc_port", setup_integer, 0, 0, "%04d,0,9999,7777"),
    row("osc_address", setup_text, 0, 0x14, "wendarolith"),
    titled("Display Settings", row("display_primary", setup_display_primary, on, 0x08)),
    row("display_secondary", setup_display_secondary, on, 0x01),
    row("output_mode", setup_output_mode),
    row("output_mode_nostretch"),
    row("output_scanline_start", setup_integer, 0, 0, "%03d,0,638,60"),
    row("output_scanline_end", setup_integer, 0, 0, "%03d,1,639,420"),
    row("output_scanline_blank"),
    row("output_shader", setup_text, 0, 0, "wendarolith\\shader.tga"),
    row("output_shift_x", setup_integer, 0, 0, "%03d,0,639,0"),
    row("output_shift_y", setup_integer, 0, 0x12, "%03d,0,479,0"),
    row("gui_windowed", setup_switch, 0, 0x08),
    titled("GUI Customization", row("gui_mode", setup_gui_mode)),
    row("gui_windowed_type", setup_gui_windowed_type),
    row("gui_wallpaper", setup_text, 0, 0, "wendarolith\\wallpaper.tga"),
    row("gui_windowed_topmost"),
    row("gui_plock_on"),
    row("quadra_raw"),
    row("posteffects_gens_all", setup_switch, 0, 0x12),
    table_end,
};

// Table 1, numbered from 1024: "sources_off" is 1024 and "source_aviplay" 1025. The settings of a
// source, such as its list or the capture options, stand right behind the source's own row, so a
// source should be moved together with them. The tool rows are label toggles without a value,
// unlike the source rows, which choose a function key.
constexpr setup_row sources_initial[] = {
    titled("Sources", row("sources_off", setup_switch, 0, 0x1A)),
    source("source_aviplay", 0, 0x48),
    row("aviplay_list", setup_text, 0, 0x11, "list.txt"),
    source("source_picblur", 0, 0x48),
    row("picblur_dir", setup_text, 0, 0x11, "list.txt"),
    source("source_ocean", on, 0x59),
    source("source_spectrum", 0, 0x59),
    source("source_shifter", on, 0x59),
    source("source_black", on, 0x59),
    source("source_noise", 0, 0x48),
    row("noise_list", setup_text, 0, 0x11, "list.txt"),
    source("source_screw", 0, 0x59),
    source("source_capture", on, 0x48),
    row("capture_device", setup_integer, 0, 0, "%02d,0,15,0"),
    row("capture_buffer_size", setup_integer, 0, 0, "%02d,1,128,16"),
    row("capture_nodialogs"),
    row("capture_16:9"),
    row("capture_wide_full"),
    row("capture_flip_vert", setup_switch, 0, 0x11),
    source("source_capture4x", 0, 0x59),
    source("source_typer", on, 0x48),
    row("typer_font", setup_text, 0, 0x11, "list.txt"),
    source("source_slider", 0, 0x59),
    source("source_render", on, 0x59),
    source("source_swfplay", 0, 0x48),
    row("swfplay_list", setup_text, 0, 0x14, "list.txt"),
    source("source_painter"),
    source("source_mk-3d"),
    source("source_rotozoom"),
    source("source_alfapic"),
    source("source_picliner"),
    source("source_picblock"),
    source("source_picslicer"),
    source("source_mk-schm"),
    source("source_copper"),
    source("source_mtadist"),
    source("source_ms-dos"),
    source("source_picwave"),
    source("source_picmaze"),
    source("source_picplasma"),
    source("source_genetron"),
    source("source_kinect"),
    source("source_poemviz"),
    row("tool_colors", setup_tool),
    row("tool_painter", setup_tool),
    row("tool_gifmaker", setup_tool),
    row("tool_browser", setup_tool),
    row("tool_clipboard", setup_tool),
    source("source_starfield"),
    // Sources that no module of this program provides: a configuration may still name them.
    source("source_tunnel"),
    source("source_fractal"),
    source("source_q42"),
    source("source_kaleido"),
    source("source_ripples"),
    source("source_banner"),
    source("source_mandel"),
    source("source_icube"),
    row("source_icube_overcontrol"),
    table_end,
};

// Table 2, numbered from 2048. Amounts are controller rows and on-off actions are button rows:
// "midi_mixer_fader_outline" is a button, while its r, g and b are controllers. The three faders
// repeat the same run of keys, except that "midi_mixer_fader_fmap_3rd" exists for the first one
// alone.
constexpr setup_row midi_mixer_initial[] = {
    titled("Sources' Crossfades", midi("midi_mixer_xfade", 0x08)),
    midi("midi_mixer_xfade2"),
    midi("midi_mixer_xfade3", 0x12),
    titled("Master Mixer Posteffects", midi("midi_mixer_contrast", 0x08)),
    midi("midi_mixer_brightness"),
    midi("midi_mixer_colorize"),
    midi("midi_mixer_colorize_color"),
    midi("midi_mixer_blur"),
    midi("midi_mixer_tdistort"),
    midi("midi_mixer_tdistort_map"),
    midi("midi_mixer_key_down", 0x80),
    midi("midi_mixer_key_up"),
    midi("midi_mixer_key_color"),
    midi("midi_mixer_row_size"),
    midi("midi_mixer_row_pos"),
    midi("midi_mixer_row_start", 0x12),
    titled("Generators", midi("midi_mixer_fader_gen_rnd", 0x08)),
    midi("midi_mixer_fader_gen_sin"),
    midi("midi_mixer_fader_gen_frq"),
    midi("midi_mixer_fader_gen_dly"),
    midi("midi_mixer_fader2_gen_rnd", 0x80),
    midi("midi_mixer_fader2_gen_sin"),
    midi("midi_mixer_fader2_gen_frq"),
    midi("midi_mixer_fader2_gen_dly"),
    midi("midi_mixer_fader3_gen_rnd", 0x80),
    midi("midi_mixer_fader3_gen_sin"),
    midi("midi_mixer_fader3_gen_frq"),
    midi("midi_mixer_fader3_gen_dly"),
    midi("midi_mixer_mouse_gen_rnd", 0x80),
    midi("midi_mixer_mouse_gen_sin"),
    midi("midi_mixer_mouse_gen_frq"),
    midi("midi_mixer_mouse_gen_dly", 0x14),
    titled("Faders' Parameters", midi("midi_mixer_fader_fmap", 0x08)),
    midi("midi_mixer_fader_key_level"),
    button("midi_mixer_fader_outline"),
    midi("midi_mixer_fader_outline_r"),
    midi("midi_mixer_fader_outline_g"),
    midi("midi_mixer_fader_outline_b"),
    button("midi_mixer_fader_rotate"),
    midi("midi_mixer_fader_rotate_add"),
    button("midi_mixer_fader_rotate_dir"),
    button("midi_mixer_fader_seq"),
    midi("midi_mixer_fader_seq_delay"),
    button("midi_mixer_fader_fmap_3rd"),
    midi("midi_mixer_fader2_fmap", 0x80),
    midi("midi_mixer_fader2_key_level"),
    button("midi_mixer_fader2_outline"),
    midi("midi_mixer_fader2_outline_r"),
    midi("midi_mixer_fader2_outline_g"),
    midi("midi_mixer_fader2_outline_b"),
    button("midi_mixer_fader2_rotate"),
    midi("midi_mixer_fader2_rotate_add"),
    button("midi_mixer_fader2_rotate_dir"),
    button("midi_mixer_fader2_seq"),
    midi("midi_mixer_fader2_seq_delay"),
    midi("midi_mixer_fader3_fmap", 0x80),
    midi("midi_mixer_fader3_key_level"),
    button("midi_mixer_fader3_outline"),
    midi("midi_mixer_fader3_outline_r"),
    midi("midi_mixer_fader3_outline_g"),
    midi("midi_mixer_fader3_outline_b"),
    button("midi_mixer_fader3_rotate"),
    midi("midi_mixer_fader3_rotate_add"),
    button("midi_mixer_fader3_rotate_dir"),
    button("midi_mixer_fader3_seq"),
    midi("midi_mixer_fader3_seq_delay", 0x14),
    midi_table_end,
};

// Table 3, numbered from 3072. "midi_touchpad_on" is a plain switch in spite of its key, so its
// label keeps the prefix and reads "midi touchpad on". The row after it has an empty title, which
// is not the same as the null title of rows that begin no section.
constexpr setup_row midi_initial[] = {
    titled("Savings & Engine", button("midi_snap_screen", 0x08)),
    button("midi_snap_state"),
    button("midi_save_avi"),
    button("midi_monoscope", 0x12),
    titled("Touch Pad", row("midi_touchpad_on", setup_switch, 0, 0x08)),
    titled("", midi("midi_touchpad_x", 0x80)),
    midi("midi_touchpad_y"),
    midi("midi_touchpad_onoff"),
    button("midi_touchpad_but1"),
    button("midi_touchpad_but2"),
    button("midi_touchpad_but3"),
    button("midi_touchpad_but4"),
    button("midi_touchpad_but5"),
    button("midi_touchpad_but6"),
    button("midi_touchpad_but7"),
    button("midi_touchpad_but8"),
    button("midi_touchpad_but9"),
    button("midi_touchpad_but10"),
    button("midi_touchpad_but11"),
    button("midi_touchpad_but12", 0x14),
    titled("Posteffects Relative", midi("midi_relative_source1", 0x08)),
    midi("midi_relative_source2"),
    midi("midi_relative_source3"),
    midi("midi_relative_master", 0x12),
    titled("Midi Devices", row("midi_control_device", setup_integer, 0, 0x08, "%02d,0,15,0")),
    row("midi_launch_device", setup_integer, 0, 0, "%02d,0,15,0"),
    row("midi_launch_device_out", setup_integer, 0, 0, "%02d,0,15,0"),
    row("launchpad_load_states", setup_switch, 0, 0x14),
    midi_table_end,
};

// The counts leave out the end row, hence the 1. The checks tie each constant table to its
// writable one: setup_rows_reset copies by count, so a shorter constant table would be read past
// its end.
static_assert(std::size(engine_initial) == setup_rows_engine_count + 1);
static_assert(std::size(sources_initial) == setup_rows_sources_count + 1);
static_assert(std::size(midi_mixer_initial) == setup_rows_midi_mixer_count + 1);
static_assert(std::size(midi_initial) == setup_rows_midi_count + 1);

// Pairs a writable table with its constant rows, so that the reset and the number conversions can
// treat the four alike.
struct table_entry {
    setup_row *rows;
    const setup_row *initial;
    int32_t count; // rows with the end row
};

// The position here is the table part of a row number. Changing the order would change the number
// of each row that moves to another place.
const table_entry tables[4] = {
    {setup_rows_engine, engine_initial, setup_rows_engine_count + 1},
    {setup_rows_sources, sources_initial, setup_rows_sources_count + 1},
    {setup_rows_midi_mixer, midi_mixer_initial, setup_rows_midi_mixer_count + 1},
    {setup_rows_midi, midi_initial, setup_rows_midi_count + 1},
};

} // namespace

// Empty until at_start below fills them. The extra element is for the end row.
setup_row setup_rows_engine[setup_rows_engine_count + 1];
setup_row setup_rows_sources[setup_rows_sources_count + 1];
setup_row setup_rows_midi_mixer[setup_rows_midi_mixer_count + 1];
setup_row setup_rows_midi[setup_rows_midi_count + 1];

namespace {
// Fills the tables before main. The constant tables and the list of tables need no code to set up,
// so they are ready by then. The order between files is not fixed, though: a constructor of a
// global object elsewhere cannot count on finding the rows filled.
struct rows_at_start {
    rows_at_start() { setup_rows_reset(); }
} at_start;
} // namespace

// A resolution row stores the position in this list, so 3 means 1280x720. Reordering the names
// would change what a stored number stands for.
const char *const setup_resolution_names[5] = {"640x480", "800x600", "1024x768", "1280x720", "1920x1080"};
// The position is not the number of cores: position 3 is "4". The launcher's choice list in the
// row builder keeps the same order.
const char *const setup_render_core_names[4] = {"auto", "1", "2", "4"};
// Sorted by width, then height. Position 9 is 1280x720 and position 23 is 1920x1080, and a size
// put in between would move those after it.
const char *const setup_output_mode_names[28] = {
    "640x480",   "768x576",   "800x480",   "800x600",   "1024x576",  "1024x600",  "1024x768",
    "1152x768",  "1152x864",  "1280x720",  "1280x768",  "1280x800",  "1280x864",  "1280x960",
    "1280x1024", "1366x768",  "1440x900",  "1440x960",  "1440x1050", "1440x1080", "1600x900",
    "1600x1200", "1680x1050", "1920x1080", "1920x1200", "2560x1200", "2560x1440", "2560x1600",
};
// As the GUI's size list names them, duplicates included.
const char *const setup_gui_mode_names[21] = {
    "1024x768",  "1152x864",  "1280x768",  "1280x800",  "1280x960",  "1280x1024", "1360x768",
    "1366x768",  "1400x1050", "1440x900",  "1600x900",  "1600x1200", "1680x1050", "1920x1080",
    "1920x1200", "2048x1152", "1920x1080", "1920x1200", "2560x1440", "2560x1600", "1536x864",
};
// The count of three is repeated in the choice item that shows these names, so both have to change
// together.
const char *const setup_gui_windowed_type_names[3] = {"small", "normal", "wide"};
// The same three roles in the same order as setup_display_role_rows: 1 is gui and 2 is output, the
// values build_list presets.
const char *const setup_display_role_names[3] = {"<none>", "gui", "output"};

void setup_rows_reset()
{
    // Whole rows are overwritten, the end rows included. Values, loaded texts and the pointers to
    // built items go back to empty, so setup_row_build has to run again before a row has items to
    // show.
    for (const table_entry &t : tables)
        std::copy(t.initial, t.initial + t.count, t.rows);
}

setup_row *setup_row_at(int32_t number)
{
    // Number 2050 splits into table 2 and position 2, which is "midi_mixer_xfade3". The scheme
    // holds as long as no table has more than 1024 rows.
    const int32_t t = number / 1024, i = number % 1024;
    // The order of the tests matters: the table's count is looked up only after the number is
    // known not to be negative and the table to be one of the four. The end row counts as valid,
    // so a caller walking the numbers reaches it before getting null.
    if (number < 0 || t > 3 || i >= tables[t].count)
        return nullptr;
    return &tables[t].rows[i];
}

int32_t setup_row_number(const setup_row *row)
{
    // Finds the table whose range of addresses holds the row and rebuilds the number from the
    // distance to its start: the second MIDI row gives 3 * 1024 + 1 = 3073. A copy of a row lies
    // outside the tables and gives -1, which setup_row_at answers with null.
    for (int32_t t = 0; t < 4; ++t)
        if (row >= tables[t].rows && row < tables[t].rows + tables[t].count)
            return t * 1024 + static_cast<int32_t>(row - tables[t].rows);
    return -1;
}

const char *setup_fkey_name(int32_t number)
{
    static const char *const names[21] = {"",   "f1",  "f2",  "f3",  "f4",  "f5",  "f6",
                                          "f7", "f8",  "f9",  "f10", "cf1", "cf2", "cf3",
                                          "cf4", "cf5", "cf6", "cf7", "cf8", "cf9", "cf10"};
    // Number 0, no key, and numbers outside 1 to 20 give an empty text, never null. 13 gives
    // "cf3", which the choice list shows as ctrl-f3.
    return number >= 1 && number <= 20 ? names[number] : "";
}
