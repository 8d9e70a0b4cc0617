#include "mixer/mixer.h"

// The mixer is not part of this build yet: its set-up, frame and generators do nothing, and
// its state holds zeros.
picture output_shader = {};
mixer_state_block mixer_state = {};
int32_t master_volume_percent = 0;
uint8_t info_display = 0;
uint8_t cursor_display = 0;
typed_record_line typed_line = {};

void mixer_init() {}
void mixer_state_reset() {}
void mixer_frame(int32_t) {}
void mixer_generators_step() {}
void mixer_values_mark_recorded() {}
