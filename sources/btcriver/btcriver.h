// btcriver.h: the btcriver source, a river of transactions.
//
// Message 0 reads "btcriver\data.csv" (comma-separated lines: field 0 whole seconds, field 1
// a 64-character hash, fields 7 and 9 values in hundred-millionths, field 8 whose first
// character shifts the second shape) into a table of at most 65,536 records, placed on the
// frame by their hashes, and loads "btcriver\logo.tga". Records of one second are spread
// over the time up to the next record.
//
// Each deck plays the records in real time against the engine clock, pass after pass: a
// record that comes due is drawn as a white disc (4 pixels a whole unit) and ring (1 pixel
// a hundredth), then held in one of 64 slots for five seconds while its shapes drift apart
// and fade. Deck row 1 flashes the logo now and then; deck row 2 plays a drum note and a
// melodic note per transaction through btcriver_midi_send (to btcriver_midi_out, none
// opened by the system). Placement times are kept per deck row, so decks do not disturb
// each other's fades.
//
// The three colour levels (keys Q..B, knobs 0..2, the "BLACK" panel's faders, state lines
// "red_level", "green_level", "blue_level") are state only: nothing draws with them.
// The procedure is btcriver_proc (sources/module_procs.h), registry row "btcriver".
#pragma once

#include "core/modules.h"
#include "gfx/picture.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

struct btcriver_state {
    int32_t red_level;
    int32_t green_level;
    int32_t blue_level;
    int32_t next_record;  // first record of the current pass not yet played
    int32_t start_ms;     // engine clock at which the pass began
    int32_t base_time;    // time of record 0 when the pass began
    int32_t slots[64];    // records on display, -1 free
    int32_t next_logo_ms; // engine clock after which row 1 shows the logo
    int32_t drum_on_ms[11];
    int32_t melody_on_ms;
    int32_t melody_note;
};
static_assert(sizeof(btcriver_state) == 336);
static_assert(offsetof(btcriver_state, slots) == 24);
static_assert(offsetof(btcriver_state, next_logo_ms) == 280);
static_assert(offsetof(btcriver_state, melody_note) == 332);

struct btcriver_record {
    int32_t time;      // whole seconds
    int32_t offset_ms; // added to time when played (records of one second are spread)
    int32_t value;
    int32_t shown_at;  // kept for the record's shape; placement times live per deck row
    int32_t value2;
    int32_t x;
    int32_t y;
    int32_t x_shift;
};
static_assert(sizeof(btcriver_record) == 32);

constexpr int32_t btcriver_capacity = 65536;
// Deck rows whose placement times are kept (the engine renders rows 0..5).
constexpr int btcriver_rows = 8;

extern btcriver_state btcriver_working;
extern btcriver_record *btcriver_records;
extern int32_t btcriver_record_count;
extern picture btcriver_logo;
// Placement times, per deck row: btcriver_placed[row * btcriver_capacity + record], the
// engine clock at which that row's render last put the record in a slot.
extern int32_t *btcriver_placed;

// The MIDI output the notes go to (0: none, which refuses every message) and the sender,
// which tests replace with a recording one.
extern sys_midi_out btcriver_midi_out;
extern void (*btcriver_midi_send)(uint32_t message);

// Message 0: reads the data file into the table and loads the logo; sets load_error when
// the data file cannot be read.
void btcriver_load(module_msg *msg);
// Reads every line of text (size bytes), makes records while the table has room, spreads.
void btcriver_parse_buffer(const uint8_t *text, int32_t size);
// One line into the next free record (nothing when the table is full).
void btcriver_parse_record(const char *line);
// Spreads the records of one second evenly up to the next record's second (7 ms early); the
// run that ends the table has no next record and keeps offsets 0.
void btcriver_spread_seconds();
// Empties the table (count 0, placement times 0); for tests that load again.
void btcriver_clear();

// Message 1 on the working state.
void btcriver_reset();
// Message 4: one frame of the deck (row picks logo and notes).
void btcriver_render(btcriver_state &st, uint32_t *frame, uint8_t row);
// One drum note on the first silent voice from first on, and one melodic note.
void btcriver_midi_note(btcriver_state &st, int first, int32_t v);

// Message 11: the panel "BLACK", a help box and faders "  r", "  g", "  b" (0..255).
void btcriver_build_panel(module_msg *msg);
