// The playback step: one walk over the event list that fires every due event.
#include "records/records_internal.h"

namespace {

void fire(record_event *event, event_pre_fn pre, event_exec_fn execute)
{
    event->fired = 1;
    if (pre && pre(event))
        return;
    brace_block_expand(event);
    if (execute)
        execute(event);
}

} // namespace

void records_play(int32_t now_ms, event_pre_fn pre, event_exec_fn execute)
{
    event_hold hold{};
    hold.outer = event_holds;
    event_holds = &hold;
    // The end is read anew after every firing: the callbacks may add events.
    for (record_event *e = &event_list.first; e != event_list.end; e = e->next) {
        if (e->fired || e->time > now_ms)
            continue;
        hold.node = e;
        hold.removed = false;
        fire(e, pre, execute);
        const bool removed = hold.removed;
        event_hold_release(&hold);
        if (removed)
            break; // what followed the event left the list with it
    }
    event_holds = hold.outer;
}
