#include "records/records.h"

// Snapshots are not part of this build yet: each does nothing.
void state_snap(const uint32_t *, const char *) {}
void state_source_snap(const uint32_t *, int32_t) {}
