// midi_internal.h: what the files of the MIDI input share among themselves.
#pragma once

#include "midi/launchpad.h"
#include "midi/midi.h"

#include <mutex>
#include <string>
#include <vector>

// A MIDI value as a byte 0..255: 127 gives 255, any other value twice itself.
inline int32_t midi_value_as_byte(int32_t v)
{
    return v == 127 ? 255 : v * 2;
}

// The first map row named exactly name, or null.
const midi_map_row *midi_map_find(const char *name);

// The first map row bound to the controller (enabled or not), or null.
const midi_map_row *midi_map_find_controller(uint8_t controller);

// The first of the port names that holds name, compared without regard to case; -1 when
// none does (or name is null).
int32_t midi_port_find(const std::vector<std::string> &ports, const char *name);

// Installs the lookups, the dispatch and the record-target operations where the executor,
// the state snapshots and the posteffects call them.
void midi_hooks_install();

// The engine time in ms (the clock lent to the records; 0 without one).
int32_t midi_now_ms();

// Handles one grid-controller message as a press (the frame step's first part).
void launchpad_press(int32_t status, int32_t data1, int32_t data2);

// Held while the grid controller's state is changed or its lights are sent.
std::mutex &launchpad_lock();

// With launchpad_lock held: the grid of the current page; its top and side buttons;
// launchpad_cursor_move.
void launchpad_grid_update_locked();
void launchpad_buttons_update_locked();
void launchpad_cursor_move_locked(int32_t col, int32_t row);

// A light: a note-on or a control change to the light sink.
void launchpad_note_on(int32_t note, uint8_t velocity);

// The grid controller's MIDI output, 0 while none is open.
extern uint32_t launchpad_midi_out;
