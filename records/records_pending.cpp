#include "records/records.h"

// The pre-execute commands, mixer change recording, triggers, snapshots, input reset,
// preset banks and the timeline are not part of this build yet: each does nothing.
int32_t trigger_positions[2] = {-1, -1};

int event_pre_execute(record_event *) { return 0; }
void mixer_changes_record() {}
void triggers_fire(int32_t, trigger_test_fn) {}
int trigger_check(trigger_row *) { return 0; }
void state_snap(const uint32_t *, const char *) {}
void state_source_snap(const uint32_t *, int32_t) {}
void input_frame_reset() {}
void launcher_presets_clear() {}
void timeline_init() {}
