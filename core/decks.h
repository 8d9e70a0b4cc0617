// decks.h: the seven deck rows that hold modules, and every message sent about a deck.
//
// Decks 0 to 2 are the three sources the mixer blends ("down", "up", "right"), deck 3 the
// master source, deck 4 the tool deck, deck 5 a second tool slot and row 6 a scratch row
// whose buffer serves swaps. Decks 0 to 3 each own a posteffects channel that runs over the
// deck's frame after the module has rendered.
//
// Every message about a deck row or channel first selects the row's mouse layer
// (deck_mouse_layer) into input_current() (core/input.h).
//
// Threads: deck_render runs on the core thread and the render workers at once, each on a
// different deck: it writes only its own deck's row (and, atomically, the fx_active byte
// of a linked channel's deck). Each render reads its own copy of the input state, so its
// mouse layer selection reaches no other render. Everything else runs on the core thread.
#pragma once

#include "core/modules.h"

#include <cstdint>

struct deck {
    char name[16];        // by which scripts address the deck
    char short_name[16];
    int32_t module;       // registry row, -1 = empty
    char state_name[32];  // a module typed for this deck, not yet put into it
    void *state;          // the instance buffer, module_state_max bytes
    uint8_t fx_active;    // the last result of the deck's posteffects channel
    uint8_t changed;      // the module answered a message with changed
    uint8_t speed;        // time speed in percent
    uint8_t wants_steps;  // the module wants its time in 20-ms steps
};

constexpr int deck_count = 7;
extern deck decks[deck_count];

// The layer that has the keyboard focus: 0..3 a deck, 4 decks 0 and 1, 8 the tool deck.
extern int32_t focus_layer;

// The posteffects channels of decks 0 to 3.
struct deck_pfx_glue {
    void *channels[4];  // each channel's state
    int32_t state_size; // as the posteffects module reports it
    void *work_state;   // the posteffects module's working state
};
extern deck_pfx_glue deck_pfx_channels;

// The posteffects module's procedure: null until the engine installs posteffects_proc at
// load time of the program (tests put a recorder here).
extern module_proc pfx_module_proc;

// The deck rows that the GUI's two source panels edit (-1: none); the GUI sets them.
extern int32_t gui_source_panel_rows[2];

// The layer number a row passes to its module with message 4 (0..3; 8 for the tool deck;
// -1 for rows that are never rendered).
int32_t deck_layer(uint32_t row);

// The mouse layer of a row: row + 3 for rows 0 to 4. The second tool slot and the scratch
// row share the tool deck's layer 7, the last of the eight.
int32_t deck_mouse_layer(uint32_t row);

// 1 when the deck row has the keyboard focus.
uint8_t deck_has_focus(uint32_t row);

// Message to the deck's module with close and changed handling; an empty deck gets nothing.
void deck_send(uint32_t row, uint32_t code, module_msg *msg);
// Message 7, then the deck is empty (rows 0 to 5).
void deck_close(uint32_t row);
// Message 1, then the fresh working state is copied into the deck (rows 0 to 5, not empty).
void deck_reset(uint32_t row);
// The deck's instance into the module's working state, or back (rows 0 to 5, not empty).
void deck_state_load(uint32_t row);
void deck_state_store(uint32_t row);
// Module and instance copied from src to dst, then message 8; with_pfx copies the channel.
// A deck copied onto itself keeps its module and state and only receives message 8.
void deck_copy(uint32_t src, uint32_t dst, uint8_t with_pfx);
// Message 10, then the two decks exchange module, instance and flags.
void deck_swap(uint32_t a, uint32_t b, uint8_t with_pfx);
// Message 15, then rows 0..2 (four == 0) or 0..3 move on by one; the last becomes row 0.
void decks_rotate(uint8_t four, uint8_t with_pfx);
// Message 4 into the held frame (null holder: work_frame), then the deck's channel. Rows
// above 4 only clear the held frame.
void deck_render(uint32_t row, uint32_t **holder);
// Message 4 only (rows 0 to 3; other rows clear the held frame).
void deck_render_source(uint32_t row, uint32_t **holder);

// Message to the posteffects module for channel 0..3; returns its result.
uint8_t deck_pfx_send(uint32_t channel, uint32_t code, module_msg *msg);
void deck_pfx_state_load(uint32_t channel);
void deck_pfx_state_store(uint32_t channel);
void deck_pfx_reset(uint32_t channel);
// Message 2 to every deck, the overcontrol module and the channels, with the frame time
// scaled by each deck's speed. Called by the engine clock.
void decks_time_advance(int32_t ms);

// Allocates the seven instance buffers of size bytes, zeroed (the engine's modules_load).
void decks_alloc_instances(int32_t size);

// Puts the seven rows, the focus, the time accumulators and the channels back to their
// starting values (instance buffers and channel states are released).
void decks_reset();
