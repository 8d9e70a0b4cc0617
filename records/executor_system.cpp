// Executor commands that act on the rest of the engine: music, the music-module state that
// module triggers test, the log, the engine frame's requests, quitting, the about screen,
// scene fades, overlays and presets.
#include "records/executor.h"

#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/shell.h"
#include "faders/scene_fx.h"
#include "mixer/mixer.h"

#include <cstring>

module_position_block module_position_state = {-1, -1};
instrument_state instrument_states[instrument_count] = {};

namespace {

void run_nothing(record_event *) {}

void run_music_stop(record_event *)
{
    if (records_links.sound_slot_stop)
        records_links.sound_slot_stop(0);
}

void run_module_position(record_event *event)
{
    if (!event->value)
        return;
    value_field a, b;
    field_first(event->value, a);
    field_second(event->value, b);
    module_position_state = {str_to_int(a), str_to_int(b)};
    triggers_fire(2, trigger_check);
}

// "module_instrument": instrument 0..32, then "on", or "note" or "volume" and a number.
void run_module_instrument(record_event *event)
{
    if (!event->value)
        return;
    value_field number, word, amount;
    field_first(event->value, number);
    field_second(event->value, word);
    field_third(event->value, amount);
    const int32_t n = str_to_int(number);
    if (n < 0 || n >= instrument_count)
        return;
    instrument_state &row = instrument_states[n];
    if (std::strcmp(word, "on") == 0) {
        row.on = 1;
        row.hit = 1;
        triggers_fire(1, trigger_check);
    } else if (std::strcmp(word, "note") == 0) {
        row.note = str_to_int(amount);
    } else if (std::strcmp(word, "volume") == 0) {
        row.volume = str_to_int(amount);
    }
}

void run_log(record_event *event)
{
    if (event->value)
        log_printf("%s", event->value);
}

void run_time(record_event *)
{
    char stamp[32];
    date_time_stamp(stamp);
    log_printf("%s", stamp);
}

void run_screen_snap(record_event *)
{
    if (records_links.screenshot_request)
        records_links.screenshot_request();
}

void run_state_snap(record_event *)
{
    if (records_links.state_snap_request)
        records_links.state_snap_request();
}

void run_end(record_event *)
{
    shell_state.run_state = 2;
}

// "record": starts writing the output into an AVI file unless that runs already.
void run_record(record_event *)
{
    engine_settings_block &s = engine_settings;
    if (s.saveavi_state != 0)
        return;
    if (records_links.shot_key_clear)
        records_links.shot_key_clear();
    s.saveavi_state = 1;
    s.saveavi_frame = 0;
}

void run_screenshot(record_event *)
{
    if (records_links.shot_key_clear)
        records_links.shot_key_clear();
    if (records_links.screenshot_request)
        records_links.screenshot_request();
    if (engine_settings.gui_shown && records_links.gui_shot_flash)
        records_links.gui_shot_flash();
}

// "kormel": the about screen comes or goes; on its way on the about-screen source is reset.
void run_kormel(record_event *)
{
    about_screen_on = about_screen_on ? 0 : 1;
    if (about_screen_on && records_links.about_screen) {
        module_msg msg{};
        records_links.about_screen(module_msg_reset, &msg);
    }
}

// "fx_scene_fade": duration, scene-fade name, parameter. A fade that runs restarts.
void run_scene_fade(record_event *event)
{
    if (!event->value)
        return;
    value_field duration, name, param;
    field_first(event->value, duration);
    field_second(event->value, name);
    field_third(event->value, param);
    for (int32_t i = 0; fx_scene_fade_rows[i].name; ++i) {
        const fx_scene_fade_row &row = fx_scene_fade_rows[i];
        if (std::strcmp(row.name, name) != 0)
            continue;
        fx_scene_fade_block &fade = fx_scene_fade_state;
        fade.type = static_cast<uint8_t>(i);
        fade.active = 1;
        fade.duration = number_or_define(duration);
        fade.parameter = row.parse ? row.parse(param) : str_to_int(param);
        return;
    }
}

// The running overlay row of that name, or null.
fx_overlay_row *running_overlay(const char *name)
{
    for (fx_overlay_row *row = fx_overlay_rows; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row->enabled ? row : nullptr;
    return nullptr;
}

// Part n of a text split at '-', read as a number or constant held to low..high.
int32_t dash_part(const char *text, int n, int32_t low, int32_t high)
{
    value_field part;
    field_nth(text, part, n, '-', 0);
    return number_or_define_clamped(part, low, high);
}

// "fx_overlay": "on", "off" or "end" and an overlay name; or fade-in-hold-fade-out times,
// start-peak levels, the overlay name and its parameter to start it.
void run_overlay(record_event *event)
{
    if (!event->value)
        return;
    value_field first, second, name, param;
    field_first(event->value, first);
    field_second(event->value, second);
    fx_scene_fade_block &state = fx_scene_fade_state;
    const bool on = std::strcmp(first, "on") == 0;
    const bool off = std::strcmp(first, "off") == 0;
    const bool end = std::strcmp(first, "end") == 0;
    if (on || off || end) {
        fx_overlay_row *row = running_overlay(second);
        if (!row)
            return;
        if (end) {
            row->enabled = 0;
            if (state.overlay_count > 0)
                --state.overlay_count;
        } else {
            row->shown = on ? 1 : 0;
        }
        return;
    }
    field_third(event->value, name);
    field_fourth(event->value, param);
    for (fx_overlay_row *row = fx_overlay_rows; row->name; ++row) {
        if (std::strcmp(row->name, name) != 0)
            continue;
        if (row->enabled)
            return;
        row->enabled = 1;
        ++state.overlay_count;
        constexpr int32_t longest = 9999999;
        row->fade_in = dash_part(first, 0, 0, longest);
        row->hold = dash_part(first, 1, 0, longest);
        row->fade_out = dash_part(first, 2, 0, longest);
        row->end = row->fade_in + row->hold + row->fade_out;
        row->start_level = dash_part(second, 0, 0, 100);
        row->peak_level = dash_part(second, 1, 0, 100);
        row->start_time = -1;
        row->parameter = row->setup ? row->setup(param) : str_to_int(param);
        return;
    }
}

void run_preset(record_event *event)
{
    if (!event->value)
        return;
    value_field name;
    field_first(event->value, name);
    launcher_preset_pick_by_name(name);
}

constexpr executor_command rows[] = {
    {"music", run_nothing},
    {"music_play", run_nothing},
    {"music_replay", run_nothing},
    {"music_stop", run_music_stop},
    {"module_position", run_module_position},
    {"module_instrument", run_module_instrument},
    {"log", run_log},
    {"time", run_time},
    {"date", run_time},
    {"screen_snap", run_screen_snap},
    {"state_snap", run_state_snap},
    {"end", run_end},
    {"record", run_record},
    {"screenshot", run_screenshot},
    {"kormel", run_kormel},
    {"fx_scene_fade", run_scene_fade},
    {"fx_overlay", run_overlay},
    {"preset", run_preset},
};

} // namespace

constinit const std::span<const executor_command> executor_system_commands = rows;
