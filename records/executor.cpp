// The event executor's dispatch: the command an event names, looked up in the families.
#include "records/executor.h"

#include "core/log.h"

#include <array>
#include <cstring>

namespace {

// The command families, each a table in its own file. Commands not built yet are in none.
constexpr std::array<std::span<const executor_command>, 0> families{};

} // namespace

const executor_command *executor_find(const char *name)
{
    if (!name)
        return nullptr;
    for (std::span<const executor_command> family : families)
        for (const executor_command &command : family)
            if (std::strcmp(command.name, name) == 0)
                return &command;
    return nullptr;
}

void event_execute(record_event *event)
{
    if (!event)
        return;
    const executor_command *command = executor_find(event->name);
    if (!command) {
        log_format("event_execute >> command not handled: %s", event->name ? event->name : "");
        return;
    }
    command->run(event);
}
