#include "core/shell.h"

shell_values shell_state = {};
uint32_t last_key_codes[2] = {};
uint8_t control_off_flag = 0;
uint8_t midi_in_active = 0;
midi_monitor_block midi_monitor_lines = {};
