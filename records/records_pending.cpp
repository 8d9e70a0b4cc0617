#include "records/records.h"

// Trigger removal, testing and firing, snapshots, preset banks and the timeline are not part
// of this build yet: each does nothing.
void trigger_remove(const char *, const char *) {}
void triggers_fire(int32_t, trigger_test_fn) {}
int trigger_check(trigger_row *) { return 0; }
void state_snap(const uint32_t *, const char *) {}
void state_source_snap(const uint32_t *, int32_t) {}
void launcher_presets_clear() {}
void launcher_preset_pick_by_name(const char *) {}
void timeline_init() {}
