// The event list: insertion by time, lookups, fired marks and removal.
#include "records/records_internal.h"

#include "core/engine_settings.h"

#include <cstdlib>
#include <cstring>

event_list_block event_list = {{}, &event_list.first, 1};

namespace {

// Gives node the event and its copies; the links stay.
void set_event(record_event *node, int32_t time_ms, const event_parts &parts, uint8_t fired)
{
    node->time = time_ms;
    node->name = parts.name;
    node->value = parts.value;
    node->fired = fired;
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

bool event_parts_take(const char *name, const char *value, event_parts *parts)
{
    parts->name = records_copy_text(name ? name : "");
    parts->value = value ? records_copy_text(value) : nullptr;
    parts->node = static_cast<record_event *>(records_alloc(sizeof(record_event)));
    if (parts->name && (!value || parts->value) && parts->node) {
        *parts->node = record_event{};
        return true;
    }
    std::free(parts->name);
    std::free(parts->value);
    std::free(parts->node);
    *parts = event_parts{};
    return false;
}

record_event *event_append(int32_t time_ms, const event_parts &parts, uint8_t fired)
{
    record_event *e = event_list.end;
    set_event(e, time_ms, parts, fired);
    e->next = parts.node;
    parts.node->prev = e;
    parts.node->next = parts.node;
    event_list.end = parts.node;
    return e;
}

void event_insert(int32_t time_ms, const char *name, const char *value, uint8_t fired)
{
    if (!event_list.recording_on || engine_settings.norecord)
        return;

    // Every placement needs one node and the copies; take them all before the list changes.
    event_parts parts;
    if (!event_parts_take(name, value, &parts)) {
        records_stop_recording();
        return;
    }

    record_event *const first = &event_list.first;
    record_event *const c = event_index_place(time_ms);

    record_event *node = parts.node;
    if (c == event_list.end) {
        event_append(time_ms, parts, fired);
    } else if (c == first) {
        // Every event is later: the first slot's event moves into the fresh node.
        *node = *first;
        node->prev = first;
        node->next->prev = node;
        set_event(first, time_ms, parts, fired);
        first->next = node;
        event_index_first_moved(node);
        event_index_inserted(first);
    } else {
        set_event(node, time_ms, parts, fired);
        node->prev = c->prev;
        node->next = c;
        c->prev->next = node;
        c->prev = node;
        event_index_inserted(node);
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
    event_index_reset();
}

void events_clear()
{
    event_index_reset();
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
