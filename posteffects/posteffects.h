// posteffects.h: the posteffects module, which runs a chain of effects over a deck's frame.
//
// It is called like a module procedure (core/modules.h) but outside the registry, by the
// deck glue (core/decks.h), once per channel: channels 0 to 3 belong to decks 0 to 3. Each
// channel's state (pfx_state, state.h) says which of the 60 effects of the effect table
// (effect_table.h) run, with which parameters, in which order. Message 4 runs the chain:
// the effect order is sorted by pipeline position, then every enabled effect is applied to
// the frame slot of the message. What the module builds at start is in module_data.h;
// stored states (combos), their fades and automatic change are in combos.h.
//
// How effects plug in:
// - An effect group lives in its own files, posteffects/effects/<group>.cpp and .h, whose
//   header declares one apply function per effect: void pfx_apply_<keyword>(module_msg *).
// - The effect joins the chain when effect_table.cpp names that function in its row (in
//   place of nullptr). Nothing else changes: the row's enabled test and names are there.
// - A row without an apply function is passed over; the chain logs
//   "Posteffects: effect %s is not part of this build" once per effect.
// - An apply function takes its channel, state and frame slot from the message and uses
//   the helpers of effect_support.h (work and scratch frames, parameter resolution).
//   It works in place, or writes the channel's work frame and exchanges it with the frame
//   slot; it never allocates, and reads and writes only its own channel's buffers.
//
// Threads: chains of different channels run on the render threads at the same time. A
// channel's chain holds that channel's lock while it runs, so a linked (plus) chain run
// from another deck's render waits for the channel's own. Every other message arrives on
// the core thread while no deck renders.
#pragma once

#include "posteffects/combos.h"
#include "posteffects/effect_table.h"
#include "posteffects/module_data.h"
#include "posteffects/state.h"

#include <cstdint>

struct module_msg;

// The module's message handler (messages as in core/modules.h): 0 builds the buffers and
// tables, 1 resets the working state and channel row's record and buffers, 2 steps channel
// row by time ticks (SHIFT scroll, combo fade or automatic change, generators), 4 runs the
// chain of instance on the frame slot, 8 (from other_row), 10 (rows) and 15 move
// per-channel buffers after a deck copy, swap or rotation and, with 16, make instance's
// derived tables be rebuilt; 9 frees the point pools; 3 hands the input event to
// pfx_input, 5 writes instance's state lines and 6 runs one command line on instance
// (commands.h). After every message: state = the working state, state_size = its size,
// result = the working state's screenshot_hold.
void posteffects_proc(uint32_t code, module_msg *msg);

// Message 3: the input event in msg->input (an input_block, core/input.h) changes the
// state in instance: keys pressed with the right Control key switch effects and step their
// types, a mouse event moves ZOOM2X when it follows the mouse, and the MIDI relative
// controllers of channel row's bank (entries 3..7) turn parameters. Steps through the
// fonts and offset maps do nothing while none is loaded.
void pfx_input(module_msg *msg);

// Message 1's work, also run by the commands "init" and "reset": the working state gets
// its defaults; for channel 0..3 also the channel's record and its offset table, feedback
// and merge frames are cleared.
void pfx_reset(int channel);

// Sorts the state's effect_order ascending by each effect's pipeline y, as message 4 does
// before every run; equal keys keep their order. Entries outside 0..59 sort last.
// Allocates nothing.
void pfx_order_sort(pfx_state *state);

// The number of the 60 effects of channel 0..3's state that test enabled (every test is
// called, GAPPER's with its side effect).
int pfx_active_count(int channel);

// The display names of the first four enabled effects of channel 0..3 in effect order,
// each followed by "\n", written into out (out_size bytes, cut to fit). All 60 tests run.
void pfx_active_names(int channel, char *out, int out_size);

// ---- Hooks set from layers above --------------------------------------------------------

// The operator screen's label layout, called by a reset: when the screen is active it
// writes the working state's pipeline positions and refreshes its pipeline view. Null: no
// operator screen.
extern void (*pfx_gui_reset_layout)(pfx_state *working_state);

// The touchpad (MIDI and control input): for the selector codes 'L' and 'M' returns 1 and,
// while the touchpad page of the channel is held, stores lo + t x (hi - lo) / 127 into
// *value; other selectors return 0. Null: no touchpad.
extern int (*pfx_touchpad_param)(int channel, int32_t *value, uint8_t selector, int32_t lo, int32_t hi);

// MIDI controls by name (MIDI and control input): whether the named control changed this
// frame, and its value 0..127 then (else -1). Read by message 3 for
// "midi_posteffects_outline". Null: no MIDI.
extern int (*pfx_midi_control_changed)(const char *name);
extern int32_t (*pfx_midi_control_value)(const char *name);

// The operator screen: redraw its FADER SNAP displays after a key set fader_snap. Null: no
// operator screen.
extern void (*pfx_gui_fader_snap_redraw)();

// The table the chain runs from: pfx_effect_table; tests point it at a copy.
extern const pfx_effect *pfx_chain_table;
