// Executor commands that act on the rest of the engine: music, the music-module state that
// module triggers test, the log, the engine frame's requests, quitting and presets.
#include "records/executor.h"

#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/shell.h"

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
    {"preset", run_preset},
};

} // namespace

constinit const std::span<const executor_command> executor_system_commands = rows;
