// commands.h: the posteffects command language and the state writer.
//
// Every setting of a pfx_state can be set by a text line: a keyword, then up to three
// comma-separated values ("mosaic,12", "high_color,255,0,0", "gen,3,hold,40"). Fields are
// trimmed and lower-cased before they are read; a keyword not in the table changes nothing.
// The writer turns a state back into such lines: run through the commands in order they
// rebuild the state, which is how state snapshots and combo files store it.
//
// One table of keywords (pfx_command_table) drives both: each row names the field it sets, how
// its value is read and clamped, and the writer refers to rows by keyword. Code that works
// on fields by keyword (the combo fades) finds them with pfx_command_find.
#pragma once

#include "posteffects/state.h"

#include <cstdint>

struct module_msg;

// How a command row reads its value (the second field of the line).
enum pfx_form : uint8_t {
    pfx_form_number,            // decimal, clamped into lo..hi (text that is no number is 0)
    pfx_form_selector,          // generator selector: "off" 0, 12, 34, 56, 'L', 'M', else 1..6
    pfx_form_switch,            // "off" or "0" give 0, anything else 1
    pfx_form_bool,              // "off" 0, "on" 1, else the number's value non-zero
    pfx_form_tristate,          // "on"/"1" 1, "off"/"0" 0, anything else changes nothing
    pfx_form_tristate_empty_on, // as tristate, but an empty value gives 1
    pfx_form_list,              // an item of items by number or by name
    pfx_form_names,             // exactly one of the names of items, else nothing changes
    pfx_form_effect,            // an effect's on byte, its main and second parameter (below)
    pfx_form_constant,          // sets the field to lo, whatever the value
    pfx_form_colour,            // red, green, blue 0..255 from the value, third and fourth
                                // fields, into the int32 at the offset and those 8 and 16
                                // bytes after it
    pfx_form_rgb_level,         // red_level, green_level and blue_level 0..255 at once
    pfx_form_reset,             // the channel reset, then the working state into the state
    pfx_form_gen,               // a generator's rand, sin, freq or hold
    pfx_form_pipeline,          // an effect's two pipeline positions
    pfx_form_overlay_pic,       // OVERLAY's picture by number or registered name
    pfx_form_grad_map_pic,      // GRAP MAP's fader map by number or name
};

// Upper bounds that depend on the frame or on what was loaded; pfx_limit_fixed uses hi.
// A bound below lo (an empty list) stores lo.
enum pfx_limit : uint8_t {
    pfx_limit_fixed,
    pfx_limit_width_last,  // frame width - 1
    pfx_limit_height_last, // frame height - 1
    pfx_limit_height,      // frame height
    pfx_limit_zoom,        // 640, but never more than half the frame width
    pfx_limit_fonts,       // loaded fonts - 1
    pfx_limit_offset_maps, // loaded offset maps - 1
};

// What a row does besides storing its value.
enum pfx_action : uint8_t {
    pfx_action_none,
    pfx_action_zoom_table,     // rebuild the zoom table of the line's channel
    pfx_action_gapper_pending, // gapper_pending = gapper_frames
    pfx_action_strobo_phase,   // strobo_phase = the stored value
    pfx_action_zoom2x_target,  // zoom2x_target = the stored value
    pfx_action_twirl_mode,     // switched on: twirl_mode = 1
    pfx_action_lens_mode,      // switched on: twirl_mode = 0
};

// One keyword. An effect row's field is the effect's on byte; its value ("on"/"1",
// "off"/"0", or anything else: on, and the value sets the main parameter) is read by the
// row named value_key, only when the value is not empty unless even_empty is set (the
// empty value then reads as 0), and a non-empty third field sets the row named third_key.
struct pfx_command_row {
    const char *keyword;
    pfx_form form;
    uint8_t width;   // 1: a byte field, 4: an int32 field, 0: no field of its own
    uint16_t offset; // of the field in pfx_state
    int32_t lo, hi;  // number range; the value of a constant row
    pfx_limit limit;
    const char *items;     // list and names rows: items separated by '|'
    const char *value_key; // effect rows
    const char *third_key; // effect rows
    uint8_t even_empty;    // effect rows
    pfx_action action;
    int32_t *global; // a module-wide int32 set in place of a state field (lens and twirl levels)
};

// The table, in the order keywords are tested, and its length.
extern const pfx_command_row pfx_command_table[];
extern const int pfx_command_count;

// The row of a keyword (exact, lower case), or null.
const pfx_command_row *pfx_command_find(const char *keyword);

// The upper bound of a number row now (its limit applied), never below lo.
int32_t pfx_command_high(const pfx_command_row &row);

// The value of a row's field (or module-wide value) in state, and storing one there (the
// low 8 bits for a byte field). Rows without a field of their own read 0 and store nothing.
int32_t pfx_field_get(const pfx_state &state, const pfx_command_row &row);
void pfx_field_set(pfx_state &state, const pfx_command_row &row, int32_t value);

// Component k (0 red, 1 green, 2 blue) of a colour row, as a row of its own.
inline pfx_command_row pfx_colour_part(const pfx_command_row &colour, int k)
{
    pfx_command_row part = colour;
    part.form = pfx_form_number;
    part.offset = static_cast<uint16_t>(colour.offset + 8 * k);
    return part;
}

// A generator selector from text: the touchpad codes 'L' (76) and 'M' (77) as they are,
// anything else as param_gen_select_parse reads it.
uint8_t pfx_selector_parse(const char *text);

// Message 6: runs one command line on msg->instance; msg->row is the channel (0..3) whose
// record, buffers and zoom table the commands "init", "reset" and "zoom_size" reach.
void pfx_command(module_msg *msg);

// The same for a line, a state and a channel.
void pfx_command_line(const char *line, pfx_state *state, int channel);

// Receives one line of the writer (zero-terminated, at most pfx_line_max - 1 characters).
using pfx_line_sink = void (*)(void *context, const char *line);
constexpr int pfx_line_max = 128;

// Writes the state as command lines, "init" first, then everything that differs or may
// differ from a reset state, then the generators and the pipeline positions. Reads the
// module-wide lens and twirl levels, the picture list and the fader maps for names.
void pfx_write_state(const pfx_state &state, pfx_line_sink sink, void *context);

// Message 5: pfx_write_state of msg->instance to msg->line_writer.
void pfx_write_state(module_msg *msg);
