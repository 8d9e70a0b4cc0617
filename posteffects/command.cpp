// Message 6: one posteffects command line applied to a state.
#include "core/fields.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/modules.h"
#include "core/param_gen.h"
#include "faders/maps.h"
#include "gfx/imgcache.h"
#include "posteffects/commands.h"
#include "posteffects/effect_table.h"
#include "posteffects/module_data.h"
#include "posteffects/posteffects.h"
#include "posteffects/effects/geometric.h"

#include <cstring>

namespace {

// Fields of a line: a keyword is short, a value may be a picture path.
constexpr size_t key_size = 64;
constexpr size_t value_size = 264;

// The text fields after the keyword. Which of them are read depends on the form of the row.
struct line_fields {
    char value[value_size];
    char third[value_size];
    char fourth[value_size];
};

bool is_channel(int channel) { return channel >= 0 && channel < pfx_channel_count; }

// The number of the item of items (separated by '|') that value equals exactly, or -1.
int name_index(const char *value, const char *items)
{
    char item[64];
    for (int n = 0;; ++n) {
        field_nth(items, item, n, '|', 1);
        // An empty item marks the end of the list, so an empty value also gives -1. "down" in
        // "up|down" gives 1.
        if (item[0] == '\0')
            return -1;
        if (std::strcmp(item, value) == 0)
            return n;
    }
}

int item_count(const char *items)
{
    // One more than the separators: "sqr|hor|ver" has two and counts 3.
    int count = 1;
    for (const char *c = items; *c; ++c)
        count += *c == '|';
    return count;
}

// A list value: an item's number, or its name. An item named by digits ("16" of the MOSAIC
// 8/16 types) is found by name when no item has that number, so such written lines read
// back as the item they name.
bool store_list(pfx_state &state, const pfx_command_row &row, const char *value)
{
    // Starts from the stored value, so index is defined before option_list_index gets its address.
    uint8_t index = static_cast<uint8_t>(pfx_field_get(state, row));
    // True only for a non-negative number beyond the last item. "16" against the six MOSAIC 8/16
    // types is such a number, and name_index finds it as item 3; "4" is below 6 and goes to
    // option_list_index.
    if (str_is_int(value) && value[0] != '\0' && value[0] != '-' && str_to_int(value) >= item_count(row.items)) {
        const int named = name_index(value, row.items);
        if (named < 0)
            return false;
        index = static_cast<uint8_t>(named);
    } else if (!option_list_index(&index, value, row.items)) {
        return false;
    }
    pfx_field_set(state, row, index);
    return true;
}

void rebuild_zoom_table(int channel, int32_t margin)
{
    // The table has the size of the buffers message 0 built.
    if (!is_channel(channel) || !pfx_zoom_tables[channel] || pfx_buffer_size.width != render_size.width ||
        pfx_buffer_size.height != render_size.height)
        return;
    pfx_zoom_table_build(pfx_zoom_tables[channel], margin);
}

// Runs after the row's value is stored, because several actions copy or use the new field:
// "gapper_frames 8" must already be in the state when gapper_pending takes it. Twirl and lens
// share one on switch, and twirl_mode tells them apart.
void run_action(pfx_state &state, const pfx_command_row &row, int channel)
{
    switch (row.action) {
    case pfx_action_none: break;
    case pfx_action_zoom_table: rebuild_zoom_table(channel, state.zoom_size); break;
    case pfx_action_gapper_pending: state.gapper_pending = state.gapper_frames; break;
    case pfx_action_strobo_phase: state.strobo_phase = state.strobo_on; break;
    case pfx_action_zoom2x_target: state.zoom2x_target = state.zoom2x_on; break;
    case pfx_action_twirl_mode: state.twirl_mode = 1; break;
    case pfx_action_lens_mode: state.twirl_mode = 0; break;
    }
}

// Stores a value by the row's form; false when the form leaves the field as it is.
bool store_value(pfx_state &state, const pfx_command_row &row, const char *value)
{
    int32_t v = 0;
    switch (row.form) {
    case pfx_form_number: v = str_to_int_clamped(value, row.lo, pfx_command_high(row)); break;
    case pfx_form_selector: v = pfx_selector_parse(value); break;
    // Only "off" and "0" switch off; other text, an empty field included, switches on.
    case pfx_form_switch: v = std::strcmp(value, "off") != 0 && std::strcmp(value, "0") != 0; break;
    case pfx_form_bool: v = str_to_bool(value); break;
    case pfx_form_tristate_empty_on:
        if (value[0] == '\0') {
            v = 1;
            break;
        }
        // A word that is present is read like the plain tristate.
        [[fallthrough]];
    case pfx_form_tristate:
        v = str_on_off(value);
        // Neither on nor off: the field stays as it is, and run_row skips the action as well.
        if (v < 0)
            return false;
        break;
    case pfx_form_list: return store_list(state, row, value);
    case pfx_form_names:
        v = name_index(value, row.items);
        if (v < 0)
            return false;
        break;
    case pfx_form_constant: v = row.lo; break;
    default: return false;
    }
    pfx_field_set(state, row, v);
    return true;
}

// Reads "keyword off", "keyword on" or "keyword value third". "trashhold 80 rgb" sets trashhold_on
// to 1, trashhold_level to 80 and trashhold_mix to 1. Off returns early, so the levels are kept
// and no action runs.
void run_effect(pfx_state &state, const pfx_command_row &row, const line_fields &f, int channel)
{
    const int on = str_on_off(f.value);
    if (on == 0) {
        pfx_field_set(state, row, 0);
        return;
    }
    pfx_field_set(state, row, 1);
    // With a plain "on" the stored values stay; only other text is taken as a value.
    if (on < 0) {
        const pfx_command_row *main = row.value_key ? pfx_command_find(row.value_key) : nullptr;
        // The value goes through its own row, so it gets the same limits as the direct command. An
        // empty value is passed on only when even_empty is set.
        if (main && (f.value[0] != '\0' || row.even_empty))
            store_value(state, *main, f.value);
        const pfx_command_row *second = row.third_key ? pfx_command_find(row.third_key) : nullptr;
        if (second && f.third[0] != '\0')
            store_value(state, *second, f.third);
    }
    run_action(state, row, channel);
}

void run_colour(pfx_state &state, const pfx_command_row &row, const line_fields &f)
{
    const char *parts[3] = {f.value, f.third, f.fourth};
    // The row names only red; pfx_colour_part supplies the row for each part. "high_color 255 128
    // 0" stores red 255, green 128 and blue 0.
    for (int k = 0; k < 3; ++k)
        pfx_field_set(state, pfx_colour_part(row, k), str_to_int_clamped(parts[k], 0, 255));
}

void run_reset(pfx_state &state, int channel)
{
    pfx_reset(channel);
    // The reset values are taken from the working state, so this copy must follow pfx_reset. The
    // test above keeps memcpy from getting the same memory as source and target.
    if (&state != &pfx_working_state)
        std::memcpy(&state, &pfx_working_state, sizeof state);
}

// Lines count generators from 1 and the array from 0: "gen 2 freq 90" sets gens[1].freq to 90.
// Other numbers and unknown parameter names change nothing.
void run_gen(pfx_state &state, const line_fields &f)
{
    const int n = str_to_int(f.value);
    if (n < 1 || n > 6)
        return;
    param_gen &gen = state.gens[n - 1];
    int32_t *target = nullptr;
    if (std::strcmp(f.third, "rand") == 0)
        target = &gen.rand;
    else if (std::strcmp(f.third, "sin") == 0)
        target = &gen.sin;
    else if (std::strcmp(f.third, "freq") == 0)
        target = &gen.freq;
    else if (std::strcmp(f.third, "hold") == 0 || std::strcmp(f.third, "delay") == 0)
        target = &gen.hold;
    if (target)
        *target = str_to_int_clamped(f.fourth, 0, 127);
}

void run_pipeline(pfx_state &state, const line_fields &f)
{
    // No early exit, so each table entry with this keyword gets the position.
    for (int e = 0; e < pfx_effect_count; ++e) {
        if (std::strcmp(pfx_effect_table[e].keyword, f.value) != 0)
            continue;
        state.pipeline[e].x = str_to_int_clamped(f.third, 0, 360);
        state.pipeline[e].y = str_to_int_clamped(f.fourth, 0, 360);
    }
}

// An index command while its list may be empty: 0 then, so nothing reaches below it.
int32_t clamp_index(const char *value, int32_t count)
{
    // With 5 entries "9" becomes 4; with none the upper bound is 0 rather than -1.
    return str_to_int_clamped(value, 0, count > 0 ? count - 1 : 0);
}

void run_overlay_pic(pfx_state &state, const char *value)
{
    if (str_is_int(value)) {
        state.overlay_pic = clamp_index(value, pfx_picture_count);
        return;
    }
    // A name is resolved to a cached picture first and then matched by pointer, so only pictures
    // that are also in the list can be chosen.
    const picture *pic = imgcache_find(value);
    for (int32_t i = 0; pic && i < pfx_picture_count; ++i) {
        if (imgcache_get(pfx_picture_list[i]) == pic) {
            state.overlay_pic = i;
            return;
        }
    }
    // The old choice stays; the message appears only while the overlay is on.
    if (state.overlay_on)
        log_format("Posteffects overlay map: image %s not found", value);
}

void run_grad_map_pic(pfx_state &state, const char *value)
{
    if (str_is_int(value)) {
        state.grad_map_pic = clamp_index(value, fader_map_count);
        return;
    }
    for (int32_t i = 0; i < fader_map_count; ++i) {
        if (fader_maps[i].name && std::strcmp(fader_maps[i].name, value) == 0) {
            state.grad_map_pic = i;
            return;
        }
    }
    log_format("Posteffects grad map: offset map image %s not found", value);
}

// Sends forms that touch several fields or need a lookup to their own functions. The rest share
// store_value, and their action runs only when a value was stored.
void run_row(pfx_state &state, const pfx_command_row &row, const line_fields &f, int channel)
{
    switch (row.form) {
    case pfx_form_effect: run_effect(state, row, f, channel); break;
    case pfx_form_colour: run_colour(state, row, f); break;
    case pfx_form_rgb_level: {
        const int32_t level = str_to_int_clamped(f.value, 0, 255);
        state.red_level = state.green_level = state.blue_level = level;
        break;
    }
    case pfx_form_reset: run_reset(state, channel); break;
    case pfx_form_gen: run_gen(state, f); break;
    case pfx_form_pipeline: run_pipeline(state, f); break;
    case pfx_form_overlay_pic: run_overlay_pic(state, f.value); break;
    case pfx_form_grad_map_pic: run_grad_map_pic(state, f.value); break;
    default:
        if (store_value(state, row, f.value))
            run_action(state, row, channel);
        break;
    }
}

} // namespace

uint8_t pfx_selector_parse(const char *text)
{
    if (std::strcmp(text, "off") != 0) {
        const int n = str_to_int(text);
        // The character codes 76 and 77 written as numbers are kept as they are; other text goes
        // to param_gen_select_parse.
        if (n == 'L' || n == 'M')
            return static_cast<uint8_t>(n);
    }
    return param_gen_select_parse(text);
}

// Splits the line, finds the row for its keyword and hands both to run_row, which writes into the
// given state. A null line or state and an unknown keyword change nothing and log nothing. The
// channel matters only for the forms and actions that reach beyond the state, such as the reset
// and the zoom table.
void pfx_command_line(const char *line, pfx_state *state, int channel)
{
    if (!line || !state)
        return;
    char key[key_size];
    field_first(line, key);
    const pfx_command_row *row = pfx_command_find(key);
    if (!row)
        return;
    line_fields f;
    field_second(line, f.value);
    field_third(line, f.third);
    field_fourth(line, f.fourth);
    run_row(*state, *row, f, channel);
}

// The message carries the state as its instance and the channel as its row.
void pfx_command(module_msg *msg)
{
    pfx_command_line(msg->line, static_cast<pfx_state *>(msg->instance), msg->row);
}
