// shell.h: the values the shell (app/) keeps that the engine and its subsystems read.
#pragma once

#include <cstdint>

struct shell_values {
    uint8_t run_state; // 0 running, 1 quit asked (waiting for Y/N), 2 quit
};
extern shell_values shell_state;

// The virtual-key code and the scan code of the last Tab pressed with Alt.
extern uint32_t last_key_codes[2];

// Inverted by every Caps Lock press.
extern uint8_t control_off_flag;

// 1 while MIDI input devices are open.
extern uint8_t midi_in_active;

// The MIDI monitor: up to 73 lines of at most 143 characters; count lines are in use.
struct midi_monitor_block {
    char lines[73][144];
    uint8_t count;
};
extern midi_monitor_block midi_monitor_lines;
