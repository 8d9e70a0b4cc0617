// The pre-callback of the playback step: "set", "trigger" and "trigger_remove" are taken
// before brace blocks are expanded and never reach the executor.
#include "records/executor.h"

#include "core/fields.h"

#include <cstring>

namespace {

void take_set(const char *value)
{
    value_field kind, name;
    field_first(value, kind);
    if (std::strcmp(kind, "str") != 0)
        return;
    const char *second = value_rest(value);
    const char *text = value_rest(second);
    if (!text)
        return;
    field_second(value, name);
    variable_set(name, text);
}

// The type word of a trigger command and its data: the text from the position after the
// trimmed type word on, when the value holds a comma; else none.
const char *trigger_data(const char *value, const value_field &type)
{
    if (!std::strchr(value, ','))
        return nullptr;
    return value + std::strlen(type) + 1;
}

} // namespace

int event_pre_execute(record_event *event)
{
    if (!event || !event->name)
        return 0;
    const bool set = std::strcmp(event->name, "set") == 0;
    const bool trigger = std::strcmp(event->name, "trigger") == 0;
    const bool remove = std::strcmp(event->name, "trigger_remove") == 0;
    if (!set && !trigger && !remove)
        return 0;
    const char *value = event->value ? event->value : "";
    if (set) {
        take_set(value);
        return 1;
    }
    value_field type;
    field_first(value, type);
    const char *data = trigger_data(value, type);
    if (trigger)
        trigger_insert(type, data);
    else
        trigger_remove(type, data);
    return 1;
}
