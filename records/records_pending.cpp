#include "records/records.h"

// Records, playback, triggers, snapshots and the timeline are not part of this build yet:
// the event list stays empty and every operation on it does nothing.
record_event event_list_first = {};
record_event *event_list_tail = &event_list_first;
int32_t record_time_base = -1;
int32_t trigger_positions[2] = {-1, -1};

void records_load(const char *) {}
void records_save(const char *) {}
int32_t event_time_by_name(const char *) { return -1; }
void event_insert(int32_t, const char *, const char *, uint8_t) {}
void events_mark_fired(int32_t) {}
void mixer_changes_record() {}
void triggers_fire(int32_t, trigger_test_fn) {}
int trigger_check(trigger_row *) { return 0; }
void records_play(int32_t, event_fn, event_fn) {}
int event_pre_execute(record_event *) { return 0; }
int event_execute(record_event *) { return 0; }
void state_snap(const uint32_t *, const char *) {}
void state_source_snap(const uint32_t *, int32_t) {}
void input_frame_reset() {}
void launcher_presets_clear() {}
void timeline_init() {}
