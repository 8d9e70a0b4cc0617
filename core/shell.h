// shell.h: the values the shell (app/) keeps that the engine and its subsystems read.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <cstdint>

// The shell's flags and handles. Bytes that one thread writes and others poll are atomics;
// every other field is written before the threads that read it start.
struct shell_values {
    std::atomic<uint8_t> run_state;      // 0 running, 1 quit asked (waiting for Y/N), 2 quit
    uint8_t setup_mode;                  // 1 while the program runs as the setup launcher
    int32_t windowed_run;                // 1 after the word "0" or "win"
    int32_t display_index;               // 0 after "1" or "fs", 1 after "2" (and at start)
    uint8_t gpu_choice;                  // 1 after "fgpu" (and at start), 0 after "sgpu"
    std::atomic<uint8_t> engine_running; // the engine runs (all of setup mode)
    std::atomic<uint8_t> core_may_start; // the main thread pumps: the core thread may start
    std::atomic<uint8_t> core_running;   // 1 from the core thread's first frame to its end
    std::atomic<uint8_t> in_background;  // another program holds the keyboard
    std::atomic<uint8_t> displays_ready;
    std::atomic<uint8_t> displays_released; // the GUI's displays were let go for another program
    int32_t last_activation_ms;          // engine time of the last handled activation, -1 none
    uint8_t esc_abort_count;             // Esc presses that aborted the loading
    int32_t desktop_width, desktop_height;
    std::atomic<sys_window> main_window;
    std::atomic<sys_window> output_window;
    std::atomic<sys_window> gui_window;
};
extern shell_values shell_state;

// Puts every shell value back to its value at program start.
void shell_state_reset();

// The virtual-key code and the scan code of the last key the keyboard hook saw.
extern uint32_t last_key_codes[2];

// Inverted by every Caps Lock press.
extern uint8_t control_off_flag;

// Receives each typed character while set (the mixer's typed line sets it); null otherwise.
extern void (*char_input_callback)(int character);

// 1 while MIDI input devices are open.
extern uint8_t midi_in_active;

// The MIDI monitor: up to 73 lines of at most 143 characters; count lines are in use. Each
// line keeps what it shows: the controller, its value, the device it came from, the engine
// time it arrived (ms) and a translation name that readers may fill (empty when added).
// message_counter grows with every line added, so that a reader can tell new lines.
struct midi_monitor_entry {
    uint8_t controller, value, device;
    int32_t time_ms;
    char name[128];
};
struct midi_monitor_block {
    char lines[73][144];
    uint8_t count;
    midi_monitor_entry entries[73];
    int32_t message_counter;
};
extern midi_monitor_block midi_monitor_lines;
