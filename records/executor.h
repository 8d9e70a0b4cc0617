// executor.h: the frame of the event executor, for the files that hold its commands.
//
// The executor finds the command that an event names in the command families, each a table
// of rows in a file of its own, and runs it with the event. Command names are compared
// exactly (case-sensitive).
//
// A command gets the list's own node. Commands that insert events copy what they need of the
// node first: an event inserted earlier than every other while the node is the first slot
// takes that slot, and the node then holds the new event.
#pragma once

#include "records/records.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct executor_command {
    const char *name;
    void (*run)(record_event *event);
};

// The families: deck sources and input replay; mixer, faders, blur, posteffects, combos and
// module state lines; script insertion, inline scripts, goto and list edits; music, module
// state, log, requests, effects and presets.
extern const std::span<const executor_command> executor_input_commands;
extern const std::span<const executor_command> executor_mixer_commands;
extern const std::span<const executor_command> executor_script_commands;
extern const std::span<const executor_command> executor_system_commands;

// The row of the command named exactly name, or null.
const executor_command *executor_find(const char *name);

// One comma field of a value, trimmed and lowercased: 128 characters and the terminator
// (longer fields, which only code-inserted events can hold, are cut).
constexpr size_t value_field_size = 129;
using value_field = char[value_field_size];

// The raw text after the value's first comma, or null when it has none.
const char *value_rest(const char *value);

// A time given by a script text, relative to the event's time: a clock text "HH:MM:SS.mmm"
// as such, "+" or "-" and a number or $define name as an offset from event_ms, anything
// else as its integer in ms.
int32_t script_time_value(const char *text, int32_t event_ms);

// The engine clock now (0 while no clock is installed).
int32_t records_now_ms();
