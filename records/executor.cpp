// The event executor's dispatch and the value readers its commands share.
#include "records/executor.h"

#include "core/fields.h"
#include "records/records_internal.h"

#include <cstring>

// Runs an event by finding its name in four command tables and calling that row with the event
// node; an unknown name does nothing. The readers below turn value text into deck codes and times
// for those commands. Hooks in records_links start null, so callers test them first.
records_links_block records_links = {};

namespace {

const std::span<const executor_command> *const families[] = {
    &executor_input_commands, &executor_mixer_commands, &executor_script_commands, &executor_system_commands};

} // namespace

const executor_command *executor_find(const char *name)
{
    if (!name)
        return nullptr;
    for (const std::span<const executor_command> *family : families)
        for (const executor_command &command : *family)
            if (std::strcmp(command.name, name) == 0)
                return &command;
    return nullptr;
}

void event_execute(record_event *event)
{
    if (!event)
        return;
    if (const executor_command *command = executor_find(event->name))
        command->run(event);
}

// Matches a trimmed, lowercased copy, so " S1S2 " gives 4. Codes 4 and 32 mean several decks:
// check the range before using one as a row.
int32_t deck_word_index(const char *word)
{
    struct deck_word {
        const char *word;
        int32_t code;
    };
    static constexpr deck_word words[] = {
        {"down", 0}, {"s1", 0},     {"up", 1},     {"s2", 1},   {"right", 2}, {"s3", 2},
        {"master", 3}, {"mst", 3},  {"downup", 4}, {"updown", 4}, {"s1s2", 4}, {"all", 32},
    };
    if (!word)
        return -1;
    value_field field;
    str_format(field, "%s", word);
    str_trim_lower(field);
    for (const deck_word &w : words)
        if (std::strcmp(field, w.word) == 0)
            return w.code;
    return -1;
}

const char *value_rest(const char *value)
{
    // "s1,a,b" yields "a,b", a pointer into value that lives only as long as it does.
    const char *comma = value ? std::strchr(value, ',') : nullptr;
    return comma ? comma + 1 : nullptr;
}

int32_t script_time_value(const char *text, int32_t event_ms)
{
    if (time_string_check(text))
        return time_parse(text);
    if (text[0] == '+')
        return time_add(event_ms, number_or_define(text + 1));
    // Widened before negating, because negating the lowest int32_t would overflow; at 5000, "-250"
    // gives 4750.
    if (text[0] == '-')
        return time_add(event_ms, -static_cast<int64_t>(number_or_define(text + 1)));
    return str_to_int(text);
}

int32_t records_now_ms()
{
    return records_links.clock_now_ms ? records_links.clock_now_ms() : 0;
}
