// The event list's index by time: where event_insert puts an event, found without walking
// back over the list.
//
// A new event of time t goes right after the last event, in list order, whose time is at
// most t. Such an event is always earlier than every event after it, so it suffices to know
// those events: their times rise strictly along the list (a loaded script need not be in
// time order, the index still holds), so a map from time to event finds the one wanted, the
// greatest time at most t, in logarithmic time. There are never more of them than events.
//
// Events that go at the end (live recording, loading) cost the index nothing at once: it
// takes them in, in list order, only when an insertion before the end needs it. Cutting or
// emptying the list starts it again from nothing.
//
// The index is a help only. When it cannot get memory it is dropped, and event_insert walks
// back from the end as the list alone allows, until the list is next cut or emptied.
#include "records/records_internal.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <new>

void *(*event_index_alloc)(size_t size) = std::malloc;

namespace {

template <typename T>
struct index_allocator {
    using value_type = T;
    index_allocator() = default;
    template <typename U>
    index_allocator(const index_allocator<U> &)
    {
    }
    T *allocate(size_t count)
    {
        void *p = count <= SIZE_MAX / sizeof(T) ? event_index_alloc(count * sizeof(T)) : nullptr;
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t) { std::free(p); }
    friend bool operator==(const index_allocator &, const index_allocator &) { return true; }
};

using index_map =
    std::map<int32_t, record_event *, std::less<>, index_allocator<std::pair<const int32_t, record_event *>>>;

struct event_index {
    index_map by_time;       // the events taken in that are earlier than every one after them
    record_event *taken_to;  // the last event taken in, in list order; null for none
    bool valid = true;       // false once dropped
};

event_index &index()
{
    static event_index held{};
    return held;
}

// The list alone: back from the end over every event later than time_ms.
record_event *walk_back(int32_t time_ms)
{
    record_event *const first = &event_list.first;
    record_event *c = event_list.end;
    while (c != first && c->prev->time > time_ms)
        c = c->prev;
    return c;
}

// Takes in the events after the last one taken, in list order. Each is the last so far:
// those before it at or after its time no longer count. False when memory ran out (the
// index is then dropped).
bool catch_up(event_index &ix)
{
    index_map &m = ix.by_time;
    record_event *e = ix.taken_to ? ix.taken_to->next : &event_list.first;
    try {
        for (; e != event_list.end; e = e->next) {
            while (!m.empty() && std::prev(m.end())->first > e->time)
                m.erase(std::prev(m.end()));
            if (!m.empty() && std::prev(m.end())->first == e->time)
                std::prev(m.end())->second = e;
            else
                m.emplace_hint(m.end(), e->time, e);
            ix.taken_to = e;
        }
    } catch (const std::bad_alloc &) {
        m.clear();
        ix.taken_to = nullptr;
        ix.valid = false;
        return false;
    }
    return true;
}

} // namespace

record_event *event_index_place(int32_t time_ms)
{
    record_event *const end = event_list.end;
    if (end == &event_list.first || end->prev->time <= time_ms)
        return end; // the usual case of live recording
    event_index &ix = index();
    if (!ix.valid || !catch_up(ix))
        return walk_back(time_ms);
    auto above = ix.by_time.upper_bound(time_ms);
    if (above == ix.by_time.begin())
        return &event_list.first;
    return std::prev(above)->second->next;
}

void event_index_inserted(record_event *event)
{
    event_index &ix = index();
    if (!ix.valid)
        return;
    // Every event after it is later; an event of the same time before it no longer counts.
    try {
        ix.by_time.insert_or_assign(event->time, event);
    } catch (const std::bad_alloc &) {
        ix.by_time.clear();
        ix.taken_to = nullptr;
        ix.valid = false;
    }
}

void event_index_first_moved(record_event *node)
{
    event_index &ix = index();
    if (!ix.valid)
        return;
    if (ix.taken_to == &event_list.first)
        ix.taken_to = node;
    auto it = ix.by_time.find(node->time);
    if (it != ix.by_time.end() && it->second == &event_list.first)
        it->second = node;
}

void event_index_reset()
{
    event_index &ix = index();
    ix.by_time.clear();
    ix.taken_to = nullptr;
    ix.valid = true;
}
