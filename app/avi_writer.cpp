#include "app/avi_writer.h"

// The AVI writer is not part of this build yet: no file opens, so recording ends at once.
bool avi_open(const char *, int32_t, int32_t, int32_t) { return false; }
void avi_write_frame(const uint8_t *, int32_t) {}
void avi_close() {}
