// records.h: what the engine needs of the event list, record playback, triggers, snapshots
// and the timeline.
#pragma once

#include <cstdint>

// One event of the time-ordered event list. The list starts at the static first node
// event_list_first; event_list_tail points to the empty node that awaits the next event,
// so the list is empty while the tail is the first node. Nodes are in ascending time order.
struct record_event {
    record_event *prev;
    record_event *next;
    int32_t time_ms;
    const char *name;
    const char *value; // null when the event has none
    uint8_t fired;
};
extern record_event event_list_first;
extern record_event *event_list_tail;

// Replaces the event list by the events of a record script.
void records_load(const char *name);
// Writes the event list as a record script.
void records_save(const char *name);
// The time of the first event with that name, or -1.
int32_t event_time_by_name(const char *name);
// Inserts an event in time order (nothing while recording is off).
void event_insert(int32_t time_ms, const char *name, const char *value, uint8_t fired);
// Marks every event up to time_ms as fired.
void events_mark_fired(int32_t time_ms);

// Records a "mixer" event for each mixer value that changed since its last recording.
void mixer_changes_record();

// Calls test on each unfired trigger of the type and keeps its answer as the fired flag.
struct trigger_row;
using trigger_test_fn = int (*)(trigger_row *trigger);
void triggers_fire(int32_t type, trigger_test_fn test);
int trigger_check(trigger_row *trigger);

// Fires every due, unfired event through the two callbacks.
using event_fn = int (*)(record_event *event);
void records_play(int32_t now_ms, event_fn pre, event_fn execute);
int event_pre_execute(record_event *event);
int event_execute(record_event *event);

// Saves the whole engine state (path null: a time-stamped name in the state folder), or one
// deck source, with a thumbnail of frame.
void state_snap(const uint32_t *frame, const char *path);
void state_source_snap(const uint32_t *frame, int32_t deck);

// Clears the per-frame parts of the current input state.
void input_frame_reset();

// Clears the launcher preset banks.
void launcher_presets_clear();

// Opens the timeline music and loads the timeline list.
void timeline_init();

// The record time base (-1: none) and the two values position triggers compare with.
extern int32_t record_time_base;
extern int32_t trigger_positions[2];

// Writes "%02d:%02d:%02d.%03d" of whole hours (not wrapped at 24), minutes, seconds and
// milliseconds of ms into dest; returns the length written.
int time_format(char *dest, int dest_size, int32_t ms);
