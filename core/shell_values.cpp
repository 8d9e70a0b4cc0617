/*
 * Defines the shell's shared globals and fills in their start values during static initialisation.
 */
#include "core/shell.h"

shell_values shell_state;
uint32_t last_key_codes[2] = {};
uint8_t control_off_flag = 0;
void (*char_input_callback)(int character) = nullptr;
uint8_t midi_in_active = 0;
midi_monitor_block midi_monitor_lines = {};

namespace {
// Has to stay below shell_state, since objects of one file are initialised in order of definition.
struct start_values {
    start_values() { shell_state_reset(); }
} at_start;
} // namespace

void shell_state_reset()
{
    // Touches shell_state alone; the key codes, callback and MIDI monitor keep their contents.
    shell_values &s = shell_state;
    s.run_state = 0;
    s.setup_mode = 0;
    s.windowed_run = 0;
    s.display_index = 1;
    s.gpu_choice = 1;
    s.engine_running = 0;
    s.core_may_start = 0;
    s.core_running = 0;
    s.in_background = 0;
    s.displays_ready = 0;
    s.displays_released = 0;
    s.last_activation_ms = -1;
    s.esc_abort_count = 0;
    s.desktop_width = 0;
    s.desktop_height = 0;
    s.main_window = 0;
    s.output_window = 0;
    s.gui_window = 0;
}
