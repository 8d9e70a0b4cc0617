// executor.h: the frame of the event executor, for the files that hold its commands.
//
// The executor finds the command that an event names in the command families, each a table
// of rows in a file of its own, and runs it with the event. Command names are compared
// exactly (case-sensitive).
#pragma once

#include "records/records.h"

#include <span>

struct executor_command {
    const char *name;
    void (*run)(record_event *event);
};

// The row of the command named exactly name, or null.
const executor_command *executor_find(const char *name);
