// launchpad.h: the grid controller ("launch pad") and its launcher list.
//
// An 8 x 8 grid of pads with a column of eight side buttons and a row of eight top buttons,
// every one with a two-colour light. The top buttons choose one of eight pages, the side
// buttons a bank within the page, the pads a target: a source or record file, a stored
// combo, a toggle. MIDI layout (channel 1): pad (row r, column c) note r*16 + c, side button
// of row r note r*16 + 8, top button k control change 104 + k. A light is a note-on or
// control change whose value is the colour: red level in bits 0-1, green in bits 4-5, sent
// with bits 2-3 set (0x0C alone is dark).
//
// Pages and their targets (index page*64 + row*8 + col, 512 entries):
//   0 sources: bank & 1 picks rows 0-7 or 8-15 (entries 0..127), bank >> 1 the deck
//   1 combos: entry (bank & 1)*64 + row*8 + col up to the combo count, bank >> 1 the channel
//   3 toggles (none are ever made)    4, 5, 6 records: bank 0 plays, banks 1-7 edit enables
//   2, 7: nothing
// A press is handled by midi_frame; the lights of the current page are sent by the main
// thread's pump when leds_pending is set; record targets follow the state snapshots.
//
// Threads: launchpad_midi_in runs on the MIDI input's thread and only leaves the message;
// launchpad_leds_update runs on the main thread; everything else on the core thread. One
// lock keeps the main thread's light update from reading the state while the core thread
// changes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr int launchpad_target_count = 512;

struct launchpad_state_block {
    uint8_t page;    // 0..7
    uint8_t bank[8]; // the side-button row chosen on each page
    // The waiting message: launchpad_message_pending | status | data1 << 8 | data2 << 16;
    // 0 while none waits. A later message replaces one not yet taken.
    std::atomic<uint32_t> message;
    std::atomic<uint8_t> leds_pending; // the page or a bank changed: send the lights again
    uint8_t cursor_col[64];            // cursor pad of page*8 + slot; 0xFF none
    uint8_t cursor_row[64];
    uint8_t *target_data[launchpad_target_count]; // a target's file text; page 3: a toggle byte
    uint8_t target_enabled[launchpad_target_count]; // record targets in the random pick
    char *target_name[launchpad_target_count];       // a record target's path
    int32_t toggle_count;                            // toggles on page 3 (always 0)
    int32_t record_count;                            // loaded record targets on pages 4-6
    const uint8_t *next_source; // the source chosen last on page 0
    int32_t next_source_deck;   // and its deck 0..3
    const uint8_t *next_record; // the record chosen last (a bank-0 press or the random pick)
    int32_t next_combo_channel; // the channel and combo slot chosen last on page 1
    int32_t next_combo_slot = -1;
};
constexpr uint32_t launchpad_message_pending = 1u << 24;
extern launchpad_state_block launchpad_state;

// The port number of the grid controller's MIDI input (instance of its messages), -1 none.
extern std::atomic<int32_t> launchpad_device;

// The colour tables, before the OR with 0x0C: the highlight colour of the cursor pad and the
// chosen side button, the normal colour of a pad that holds something, and the colour of
// the lit top button.
extern const uint8_t launchpad_on_colours[8][8];
extern const uint8_t launchpad_dim_colours[8][8];
extern const uint8_t launchpad_page_colours[8];

// Receives every light message (status | data1 << 8 | data2 << 16). The default sends it
// to the grid controller's MIDI output and drops it while none is open; tests record here.
extern void (*launchpad_light_sink)(uint32_t message);

// MIDI input's thread: leaves the message for the next frame step.
void launchpad_midi_in(int32_t status, int32_t data1, int32_t data2);

// 1 while the lights wait to be sent (the main thread's pump asks).
uint8_t launchpad_refresh_pending();

// Main thread: the top buttons, the side buttons and the grid of the current page; clears
// leds_pending.
void launchpad_leds_update();

// The 64 pad lights of the current page (pages 2 and 7 send nothing).
void launchpad_grid_update();

// Restores the pad under the page's old cursor, moves the cursor (not in banks above 0 on
// pages 3-6) and lights the pressed pad.
void launchpad_cursor_move(int32_t col, int32_t row);

// Shut-down: every light dark (72 note-ons and 8 control changes of value 0); nothing while
// no grid controller is set.
void launchpad_leds_off();

// A state file written under a new name goes into the first free record target of pages
// 4, 5, 6 (read from the data folder), and the grid is sent. With no free target only the
// grid is sent; a file that cannot be read logs "launcher records: error loading target
// %s" and sends nothing.
void launchpad_record_add(const char *path);

// A state file written again: the first record target of that name reads it anew and the
// grid is sent (only the grid when none has the name). When it cannot be read, after
// "launcher records: error loading target %s", the target is left empty and free.
void launchpad_record_reload(const char *path);

// Chooses one enabled record target that holds a file at random as next_record; nothing
// while no record is loaded or none is enabled.
void launchpad_pick_random_sample();

// The grid controller's start-up (only with a grid controller): logs "> midi < launch pad
// init", darkens the pads, resets banks, cursors, enables and targets, sends the buttons,
// fills the targets from the launcher list "wendarolith\launcher\list.txt" (and, with the
// key "launchpad_load_states", from the state folder's .crs files), counts the records and
// sends the grid.
void launchpad_init();

// Copies text into out (out_size bytes, cut to fit) with every "%source%" replaced by the
// short name of deck row deck ("s1", "s2", "s3", "mst", ...; nothing for another row).
void launcher_source_expand(char *out, size_t out_size, const char *text, int32_t deck);
