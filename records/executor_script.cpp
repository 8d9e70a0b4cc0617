// Executor commands that work on the script itself: inserting script files and inline
// scripts, jumping in time, cutting the list, defining constants.
#include "records/executor.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "records/records_internal.h"

#include <cstdlib>
#include <string>

namespace {

// The lines of the script file name as events from time_ms on; with plus, the file's clock
// lines count from time_ms too. A script the pack does not hold is read from the data folder
// (presets and random scripts live there).
void insert_script(const std::string &name, int32_t time_ms, bool plus)
{
    char *data = nullptr;
    const int32_t size = file_load(name.c_str(), &data, 0);
    if (size < 0) {
        log_format("script > can't insert %s", name.c_str());
        return;
    }
    if (plus)
        insert_time_offset = time_ms;
    int32_t t = time_ms;
    int32_t cursor = 0;
    char line[128];
    while (buffer_read_line(reinterpret_cast<const uint8_t *>(data), &size, &cursor, line, sizeof line, 1))
        record_line_parse(&t, line, 0);
    std::free(data);
    if (plus)
        insert_time_offset = -1;
}

void run_insert(record_event *event)
{
    if (event->value)
        insert_script(event->value, event->time, false);
}

void run_insert_plus(record_event *event)
{
    if (event->value)
        insert_script(event->value, event->time, true);
}

// "insert_rand": one "*.crs" file of the folder below the data folder, chosen at random.
void run_insert_rand(record_event *event)
{
    if (!event->value)
        return;
    const std::string folder = event->value;
    const int32_t time_ms = event->time;
    const std::string pattern = folder.empty() ? "*.crs" : folder + "\\*.crs";
    const int n = file_count_matches(pattern.c_str(), 0);
    if (n <= 0) {
        log_format("WARNING (insert_rand) >> no *.crs files here %s", folder.c_str());
        return;
    }
    const char *name = file_nth_match(pattern.c_str(), records_rand() % n, 0, nullptr);
    if (!name)
        return;
    insert_script(folder.empty() ? std::string(name) : folder + "\\" + name, time_ms, false);
}

// "cmd": the value's ';'-separated lines from the clock's time on (trimmed and lowercased
// in place).
void run_cmd(record_event *event)
{
    if (!event->value)
        return;
    int32_t t = records_now_ms();
    record_line_parse(&t, event->value, 1);
}

// "goto": the clock jumps; backwards, everything from the target on plays again (this event
// too); forwards, everything before the target counts as played.
void run_goto(record_event *event)
{
    if (!event->value)
        return;
    const int32_t own = event->time;
    const int32_t target = std::string(event->value) == "<realtime>" ? time_of_day_ms()
                                                                      : script_time_value(event->value, own);
    if (records_links.clock_set)
        records_links.clock_set(target);
    if (target < own)
        events_unmark_from(target);
    else
        events_mark_fired(time_add(target, -1));
}

// "timeline_delete_up": removes every event later than the time (without a value, its own
// time). A time before its own removes this event as well: the playback walk keeps the node
// until the command returns and then ends, since everything after it is gone too.
void run_timeline_delete_up(record_event *event)
{
    events_delete_after(event->value ? script_time_value(event->value, event->time) : event->time);
}

void run_define(record_event *event)
{
    if (!event->value)
        return;
    value_field name, number;
    field_first(event->value, name);
    field_second(event->value, number);
    define_add(name, str_to_int(number));
}

void run_nothing(record_event *) {}

constexpr executor_command rows[] = {
    {"insert", run_insert},
    {"insert+", run_insert_plus},
    {"insert_rand", run_insert_rand},
    {"cmd", run_cmd},
    {"goto", run_goto},
    {"timeline_delete_up", run_timeline_delete_up},
    {"$define", run_define},
    {"nop", run_nothing},
    {"eof", run_nothing},
};

} // namespace

constinit const std::span<const executor_command> executor_script_commands = rows;
