// Helpers for the records tests: a clean event list and define table, and the list as text.
#pragma once

#include "core/engine_settings.h"
#include "records/records.h"
#include "records/records_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// One event as the tests compare it: "time name value fired", value "-" when absent.
inline std::string event_text(const record_event &e)
{
    return std::to_string(e.time) + " " + (e.name ? e.name : "<null>") + " " + (e.value ? e.value : "-") + " " +
           std::to_string(e.fired);
}

// The events in list order. Checks the links on the way: prev and next agree, the first
// slot has no prev, the end node is empty and its next refers to itself.
inline std::vector<std::string> list_events()
{
    std::vector<std::string> out;
    record_event *const first = &event_list.first;
    record_event *const end = event_list.end;
    EXPECT_EQ(first->prev, nullptr);
    record_event *prev = nullptr;
    for (record_event *e = first; e != end; e = e->next) {
        EXPECT_EQ(e->prev, prev);
        EXPECT_NE(e->next, nullptr);
        out.push_back(event_text(*e));
        prev = e;
        if (out.size() > 100000)
            break;
    }
    if (end != first) {
        EXPECT_EQ(end->prev, prev);
        EXPECT_EQ(end->next, end);
        EXPECT_EQ(end->name, nullptr);
        EXPECT_EQ(end->value, nullptr);
        EXPECT_EQ(end->time, 0);
        EXPECT_EQ(end->fired, 0);
    }
    return out;
}

// Empties the list, switches recording on and forgets the constants and variables; on
// leaving, the same again.
class records_test : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        records_alloc = std::malloc;
        events_clear();
        event_list.recording_on = 1;
        engine_settings.norecord = 0;
        define_count = 0;
        insert_time_offset = -1;
        for (int32_t i = 0; i < variable_count; ++i) {
            std::free(variable_table[i].name);
            std::free(variable_table[i].value);
            variable_table[i] = {};
        }
        variable_count = 0;
        records_srand(1);
    }

    // Adds a script variable as a "set" would.
    static void set_variable(const char *name, const char *value)
    {
        script_variable &row = variable_table[variable_count++];
        row.name = records_copy_text(name);
        row.value = records_copy_text(value);
    }
};
