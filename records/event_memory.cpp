// Nodes and text copies of the event list, and the holds that keep a fired event alive
// while the playback walk stands on it.
#include "records/records_internal.h"

#include "core/log.h"

#include <cstdlib>
#include <cstring>
#include <limits>

void *(*records_alloc)(size_t size) = std::malloc;

event_hold *event_holds = nullptr;

char *records_copy_text(const char *text)
{
    const size_t size = std::strlen(text) + 1;
    char *copy = static_cast<char *>(records_alloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

void records_stop_recording()
{
    event_list.recording_on = 0;
    log_printf("Record ALLOC ERROR - stopping event recording");
}

bool event_node_release(record_event *node)
{
    for (event_hold *hold = event_holds; hold; hold = hold->outer) {
        if (hold->node != node)
            continue;
        hold->removed = true;
        if (node == &event_list.first) {
            // The slot is never freed; its copies live on until the walk lets go of them.
            hold->orphans.push_back(node->name);
            hold->orphans.push_back(node->value);
        }
        return true;
    }
    std::free(node->name);
    std::free(node->value);
    node->name = nullptr;
    node->value = nullptr;
    if (node != &event_list.first)
        std::free(node);
    return false;
}

void event_hold_release(event_hold *hold)
{
    for (char *copy : hold->orphans)
        std::free(copy);
    hold->orphans.clear();
    if (hold->removed && hold->node != &event_list.first) {
        std::free(hold->node->name);
        std::free(hold->node->value);
        std::free(hold->node);
    }
    hold->node = nullptr;
}

int32_t time_add(int32_t time_ms, int64_t offset)
{
    const int64_t sum = static_cast<int64_t>(time_ms) + offset;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}
