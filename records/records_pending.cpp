#include "records/records.h"

// Snapshots, preset banks and the timeline are not part of this build yet: each does nothing.
void state_snap(const uint32_t *, const char *) {}
void state_source_snap(const uint32_t *, int32_t) {}
void launcher_presets_clear() {}
void launcher_preset_pick_by_name(const char *) {}
void timeline_init() {}
