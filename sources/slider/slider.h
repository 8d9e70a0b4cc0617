// slider.h: the slider source, which plays picture banks as timed slide shows.
//
// Message 0 reads the bank list "slider\list.txt": up to 36 banks, each bound to a key
// ('0'..'9', 'A'..'Z'), with a folder below "slider\", a still time, a cross time and an
// optional random order; each bank's own "slider\<folder>\list.txt" names its pictures (at
// most 2048 in all). While the operator GUI is on a display it also makes one 36 x 27
// thumbnail per bank, cached as a TGA file beside the bank's first picture below "dat\"
// ("<picture>_t.tga"; a picture path without an extension gets "<path>_t.tga", so that the
// cache never replaces a picture).
//
// A deck plays one bank: each picture is shown alone for the still time, then blends into
// the next over the cross time (cross-fade, additive or luma key, a setting of the bank),
// in list order or in an order dealt at random per deck row. Pictures are fitted to the
// frame width when the time step loads them; one taller than the frame is centred or
// scrolled from top to bottom during its slot. A next picture loaded while the current one
// is shown alone (before the cross time) is read and checked at once but fitted at the
// deck's following time step, and a current picture taller than the frame is fitted in
// parts, the rows a render may show first: so a step that loads both pictures (a bank's
// first) or a slot change shares its work with the next few; the frames drawn are the same.
// Keys pick a bank by its key, the space bar pauses, left Ctrl with C, S, L sets the bank's
// transition and with V the scroll mode; the deck's relative knobs 0 and 1 change the bank's
// still and cross times, the MIDI touchpad the show's speed and position. The bank's times,
// random flag and transition are shared by every deck that plays it.
//
// Limits: a bank plays only when it has pictures and still + cross time of at least 1 ms
// whose whole cycle fits 32 bits; any other bank stands still (no division by zero). A
// "bank" state line outside 0..35 is refused; a "time" line is held within the bank's
// cycle. Random order and the previews exist for deck rows 0..3; a deck in another row
// plays in list order. A later bank line with a key that an earlier line took is skipped
// (logged), so a bank's pictures stand together.
//
// Threads: renders of several decks run at once; each writes only its deck's frame and its
// own row's preview. The tables are written at message 0, and (order entries, the banks'
// times and settings) by time steps, input and panels on the core thread. The time steps of
// all decks decode their pictures into one set of blocks, kept for the module's life.
//
// The procedure is slider_proc (sources/module_procs.h): 0 load, 1 reset (the pictures the
// deck's instance loaded are released before the engine copies the fresh state over it),
// 2 time step, 3 input, 4 render, 5 and 6 state lines, 7 close, 8 copied and 16 pasted (the
// records are dropped without releasing pixels another deck owns), 10 swapped, 11 the two
// "SLIDER" panels, 15 rotated. Registry row "slider", enabled by "source_slider".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"
#include "gfx/tga.h"

#include <atomic>
#include <cstdint>

struct panel;

constexpr int32_t slider_bank_count = 36;
constexpr int32_t slider_picture_max = 2048;
constexpr int32_t slider_order_rows = 4; // deck rows with an order of their own and a preview

// Longest picture path: "slider\" + a folder and a file name of up to 127 characters each.
constexpr int32_t slider_path_size = 264;

struct slider_bank {
    char key;           // '0'..'9' or 'A'..'Z'; 0 for a slot no bank line filled
    uint8_t loaded;     // the bank has at least one picture
    char folder[130];   // lower case
    int32_t first;      // table index of the bank's position 0
    int32_t count;      // pictures, at first..first + count - 1 of the table
    int32_t still_ms;   // each picture alone
    int32_t cross_ms;   // the transition into the next
    uint8_t transition; // 0 cross-fade, 1 additive, 2 luma key
    uint8_t rand;       // 1: random order
    char thumb_path[slider_path_size + 8];
    picture thumbnail;  // 36 x 27, 32-bit, or no pixels
};

struct slider_picture {
    uint8_t bank;
    char path[slider_path_size]; // "slider\<folder>\<file>"
    // Per deck row 0..3: the table index shown at this entry's position in random order.
    int32_t order[slider_order_rows];
};

struct slider_picture_table {
    int32_t count;
    slider_picture entries[slider_picture_max];
};

extern slider_bank slider_banks[slider_bank_count];
extern slider_picture_table slider_pictures;

// The keyboard picture of the panel: 40 cells, four rows of ten, labelled row by row; '?'
// marks the four filler cells that never hold a bank.
extern const char slider_key_labels[41];

// The 36 keys with their place in that picture: the digits 1..9 and 0, then the letters
// row by row.
struct slider_key_place {
    char key;
    int8_t column, row;
};
extern const slider_key_place slider_key_places[slider_bank_count];

// The bank that a key character names ('0'..'9' banks 0..9, 'A'..'Z' banks 10..35, lower
// case letters as upper case), else -1.
int32_t slider_bank_of_key(char c);

// True when the bank (any number) can play: 0..35, pictures, still + cross time at least 1
// and a whole cycle within 32 bits.
bool slider_bank_playable(int32_t bank);
// The bank's cycle in ms, count x (still + cross), when it can play; else 0.
int32_t slider_bank_cycle(int32_t bank);

// A picture whose fit is not done: a next picture loaded while the current one is shown
// alone, whose fit waits for the deck's next time step, or a current picture taller than the
// frame, fitted in parts over a few steps. Its file's bytes (taken over from the decode
// blocks), where they lie, and for a waiting next picture the block of the picture that step
// released for it (counted in mem_usage), if any.
struct slider_unfitted {
    uint8_t *bytes;
    int64_t size;
    tga_stored stored;
    uint8_t *block;
    int64_t block_size;
    // Of a picture fitted in parts: its rows rows_from .. rows_to - 1 are fitted (none while
    // the two are equal).
    int32_t rows_from, rows_to;
};

// The per-deck state; it holds picture records, so its size is this platform's.
struct slider_state {
    int32_t bank;            // 0..35, -1 none
    int32_t time;            // show clock, ms within the bank's cycle (0 .. cycle - 1)
    int32_t phase;           // ms within the current slot
    int32_t still_ms;        // the bank's still and cross times, copied by every time step
    int32_t cross_ms;
    int32_t speed_offset;    // ms added to every time step (touchpad x)
    int32_t position_offset; // positions added to the slot number (touchpad y)
    uint8_t paused;
    picture current;         // the picture at the current position, fitted to the frame width
    int32_t current_index;   // its table index, -1 not loaded
    // current fitted in part (bytes not null): its rows outside rows_from .. rows_to - 1 are
    // still to come. Each time step fits at least every row a render may show before the
    // next step, in either scroll mode, and some more. Emptying current releases these bytes.
    slider_unfitted current_unfitted;
    picture next;
    int32_t next_index;
    uint8_t scroll;          // 0 centre tall pictures, 1 scroll them
    // next loaded but not yet fitted (bytes not null): next has no pixels until the deck's
    // next time step fits it (unless that step's deal empties next first). Emptying next
    // releases these blocks as it releases pixels.
    slider_unfitted next_unfitted;
    // The state whose time steps loaded the pictures these records hold: this one while it
    // holds its own, another one in a byte copy (the engine's copies, swaps and pastes),
    // anything in a buffer another module left. Message 1 releases the records only when it
    // names the instance itself.
    const slider_state *holder;
};

// The working state: the defaults after message 1, edited by the panels.
extern slider_state slider_working;

// Message 0: the bank and picture tables, then the thumbnails while the GUI is shown.
void slider_load();

// Message 1: the defaults into st.
void slider_defaults(slider_state &st);

// Empties both picture records: their pixels are released with release, else only dropped
// (a copied state shares the pixels of the deck it came from). The state then holds nothing.
void slider_records_empty(slider_state &st, bool release);

// Message 1 on the deck's instance, before the fresh state is copied over it: the pictures
// it loaded itself are released (a copy, or bytes another module left, release nothing).
void slider_reset_instance(slider_state &st);

// Starts the bank from its first slot: records emptied and released, time 0, unpaused.
void slider_bank_start(slider_state &st, int32_t bank);

// Message 2: the show clock advanced by ms, the pictures of deck row row loaded.
void slider_time_step(slider_state &st, uint32_t row, int32_t ms);

// Message 4 into frame (render size) for deck row row.
void slider_render(const slider_state &st, uint32_t *frame, uint32_t row);

// The first row a render shows of a picture of height rows: a tall one centred, or with
// scroll and scrolled moved from its top towards its bottom as the slot (st's phase, still
// and cross times) runs.
int32_t slider_first_row(const slider_state &st, int32_t height, bool scroll, bool scrolled);

// Message 3 on the deck's state.
void slider_input(const input_block &in, slider_state &st, uint32_t row);

// Messages 5 and 6.
void slider_lines_write(const module_msg *msg, const slider_state &st);
void slider_line_read(const char *line, slider_state &st);

// Message 10: every picture's order entries of rows a and b exchanged (rows 0..3).
void slider_rows_swap(uint32_t a, uint32_t b);

// ---- Panels (message 11) -------------------------------------------------------------------

// The 40 keyboard cells: the bank whose key is the cell's label, or -1.
extern int32_t slider_key_cells[40];

// Per deck row 0..3 the 80 x 60 preview that renders fill while a GUI side shows the row,
// and its ready flag.
extern picture slider_previews[slider_order_rows];
extern std::atomic<uint8_t> slider_preview_ready[slider_order_rows];

// One GUI side's panel data.
struct slider_panel_side {
    int32_t selected;       // cell of the playing bank, -1 none
    picture thumbnail;      // 36 x 27 live thumbnail of the side's deck
    int32_t selection_time; // engine ms when the selected cell last changed
};
extern slider_panel_side slider_sides[2];

// Message 11: previews, cell table and the two panels (built once).
void slider_panels_build(module_msg *msg);

// The panels' values, on the bank of the working state (0 and ignored without one).
int32_t slider_still_get();
void slider_still_set(int32_t v);
int32_t slider_cross_get();
void slider_cross_set(int32_t v);
int32_t slider_rand_get();
void slider_rand_set(int32_t v);
int32_t slider_transition_get();
void slider_transition_set(int32_t v);

// The bank name item's text: 33 characters.
const char *slider_bank_name(int32_t arg, uint8_t *force);

// The update pass of the panel of GUI side 0 or 1.
void slider_panel_update(int32_t side);

// The grid's click on a cell.
void slider_cell_click(int32_t cell, int32_t hit, int32_t button);

// The panel of side 0 or 1 (null before message 11).
panel *slider_panel(int32_t side);
