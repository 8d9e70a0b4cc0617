// The event list: insertion by time, lookups, fired marks and removal.
#include "records/records_internal.h"

#include "core/engine_settings.h"

#include <cstdlib>
#include <cstring>

event_list_block event_list = {{}, &event_list.first, 1};

namespace {

record_event *new_empty_node()
{
    auto *node = static_cast<record_event *>(records_alloc(sizeof(record_event)));
    if (node)
        *node = record_event{};
    return node;
}

// Removes node and every node after it up to the end node, which stays.
void release_from(record_event *node)
{
    record_event *end = event_list.end;
    while (node != end) {
        record_event *next = node->next;
        event_node_release(node);
        node = next;
    }
}

} // namespace

void event_insert(int32_t time_ms, const char *name, const char *value, uint8_t fired)
{
    if (!event_list.recording_on || engine_settings.norecord)
        return;

    // Every placement needs one node and the copies; take them all before the list changes.
    char *name_copy = records_copy_text(name ? name : "");
    char *value_copy = value ? records_copy_text(value) : nullptr;
    record_event *node = new_empty_node();
    if (!name_copy || (value && !value_copy) || !node) {
        std::free(name_copy);
        std::free(value_copy);
        std::free(node);
        records_stop_recording();
        return;
    }

    record_event *const first = &event_list.first;
    record_event *c = event_list.end;
    while (c != first && c->prev->time > time_ms)
        c = c->prev;

    if (c == event_list.end) {
        // The end node takes the event; the fresh node becomes the end.
        c->time = time_ms;
        c->name = name_copy;
        c->value = value_copy;
        c->fired = fired;
        c->next = node;
        node->prev = c;
        node->next = node;
        event_list.end = node;
    } else if (c == first) {
        // Every event is later: the first slot's event moves into the fresh node.
        *node = *first;
        node->prev = first;
        node->next->prev = node;
        first->time = time_ms;
        first->name = name_copy;
        first->value = value_copy;
        first->fired = fired;
        first->prev = nullptr;
        first->next = node;
    } else {
        node->time = time_ms;
        node->name = name_copy;
        node->value = value_copy;
        node->fired = fired;
        node->prev = c->prev;
        node->next = c;
        c->prev->next = node;
        c->prev = node;
    }
}

int32_t event_time_by_name(const char *name)
{
    if (!name)
        return -1;
    for (record_event *e = &event_list.first; e != event_list.end; e = e->next)
        if (std::strcmp(e->name, name) == 0)
            return e->time;
    return -1;
}

void events_mark_fired(int32_t time_ms)
{
    for (record_event *e = &event_list.first; e != event_list.end; e = e->next)
        if (!e->fired && e->time <= time_ms)
            e->fired = 1;
}

void events_unmark_from(int32_t time_ms)
{
    for (record_event *e = &event_list.first; e != event_list.end; e = e->next)
        if (e->fired && e->time >= time_ms)
            e->fired = 0;
}

void events_delete_after(int32_t time_ms)
{
    record_event *e = &event_list.first;
    while (e != event_list.end && e->time <= time_ms)
        e = e->next;
    if (e == event_list.end)
        return;
    if (e == &event_list.first) {
        events_clear();
        return;
    }
    record_event *last = e->prev;
    release_from(e);
    last->next = event_list.end;
    event_list.end->prev = last;
}

void events_clear()
{
    record_event *const first = &event_list.first;
    if (event_list.end == first) {
        *first = record_event{};
        return;
    }
    record_event *end = event_list.end;
    release_from(first->next);
    event_node_release(end);
    const record_event held = *first;
    const bool kept = event_node_release(first);
    *first = record_event{};
    event_list.end = first;
    if (kept) {
        // The walk stands on the first slot: its event stays readable until the callback
        // returns. The list is empty all the same (end is first), so nothing else looks.
        first->time = held.time;
        first->name = held.name;
        first->value = held.value;
        first->fired = held.fired;
    }
}
