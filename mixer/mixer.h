// mixer.h: what the engine needs of the per-frame mixer.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// Allocates the mixer's buffers and tables; then mixer_state_reset sets the defaults.
// Called once by engine_init after faders_init.
void mixer_init();
void mixer_state_reset();

// The per-frame mix into output_frame (renders the decks, moves work_frame). Called by
// engine_frame with the clock's frame delta.
void mixer_frame(int32_t frame_delta_ms);

// Steps the mixer's parameter generators by the clock's frame delta. Called by
// engine_clock_tick before the decks' time advances.
void mixer_generators_step();

// Marks every named mixer value as recorded at its current value, so that the first frame
// records no change. Called once by engine_init.
void mixer_values_mark_recorded();

// One fader's type and parameter texts as the debug overlay shows them.
struct mixer_fader_text {
    char type_name[30];
    char param[30];
};
struct mixer_fader_info {
    mixer_fader_text current;
    mixer_fader_text sequence[8];
    int32_t sequence_next; // the index of the next sequence step, 0..7
};

// The picture of the mixer's output pass, loaded by engine_init from the file that
// "output_shader" names: no pixels unless a 32-bit picture of the render size loaded.
extern picture output_shader;

// The parts of the mixer state that the engine reads.
struct mixer_state_block {
    int32_t cross_fade; // 0..255
    mixer_fader_info faders[2];
};
extern mixer_state_block mixer_state;

extern int32_t master_volume_percent; // 0..100
extern uint8_t info_display;          // the debug overlay is switched on
extern uint8_t cursor_display;        // the mouse cursor icon is switched on

// The typed record line: open is not 0 while the line is open.
struct typed_record_line {
    uint8_t open;
    char text[65];
};
extern typed_record_line typed_line;
