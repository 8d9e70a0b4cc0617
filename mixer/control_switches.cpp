// The switches that the mixer's keyboard and MIDI controls set and the debug overlay reads.
#include "mixer/mixer.h"

int32_t master_volume_percent = 0;
uint8_t info_display = 0;
uint8_t cursor_display = 0;
typed_record_line typed_line = {};
