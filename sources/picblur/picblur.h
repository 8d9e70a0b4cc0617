// picblur.h: the picblur source, banks of pictures shown through a trail.
//
// At load (message 0) picblur reads its list files into a table of up to 1024 entries:
// "pictures\<picblur_dir>\list.txt" and, depth first through its "bank,<n>,<folder>[,noload]"
// lines, "pictures\<picblur_dir>\<folder>\list.txt". An entry is a still picture (TGA or
// JPEG, loaded and registered under the owner tag "picblur", or with "noload" only its
// header, loaded on first use), a GIF animation (read from disk under dat\, its frames made
// on first use) or a "<browse>" entry that shows one JPEG of a folder at a time. Every entry
// has a bank and a key character. Pictures announced by message 14 and files of "load"
// state lines are appended.
//
// A deck shows one entry: placed by pos_x/pos_y inside a larger picture (zoomed by scale
// when larger both ways, fitted to the frame width when smaller), moved on an orbit,
// shifted and jittered, blended into the row's trail frame (blur; fire and flash act on
// the trail), then written to the deck's frame through a colour cut. Keys, mouse, MIDI and
// the two "PICBLUR" panels pick banks and pictures; at most one picture change takes
// effect per rendered frame (the changed flag).
//
// Threads: renders of several decks run at once. The table, its pixels and the row buffers
// are guarded by one reader-writer lock: a render reads under the shared lock; whatever
// frees pixels, reallocates the row buffers or appends entries (selection, release, browse
// step, message 0, message 14, "load" lines) takes it exclusively, so it waits for the
// renders reading. An entry loaded on first use is loaded under its own lock, once, even
// when two decks reach it at once. Rows 0..3 have a row buffer and a trail each; a deck
// in another row shows a cleared frame.
//
// The procedure is picblur_proc (sources/module_procs.h); registry row "picblur", enabled
// by "source_picblur"; its folder is the configuration key "picblur_dir" ("<none>": no
// list is read).
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

struct gif_file;

constexpr int32_t picblur_max_entries = 1024;
// List files read for one table: far more than a tree of lists that fills the table needs.
constexpr int32_t picblur_max_lists = 4096;
constexpr int32_t picblur_rows = 4;

// One entry of the picture table.
struct picblur_entry {
    uint8_t browse;       // a "<browse>" entry
    uint8_t animated;     // a GIF animation
    uint8_t bank;         // low byte of the bank number of the list that brought it in
    uint8_t on_demand;    // pixels made on first use, freed when no deck holds them
    picture pic;          // the still (for a GIF: type 2 and the screen size; noload: header)
    gif_file *gif;        // an animation's file, kept for the life of the entry
    picture **frames;     // an animation's frames, made on first use
    int32_t frame_count;
    char key;             // upper case
    char name[128];       // as written in the list, or the file of a "load" line
    char path[128];
    char label[32];       // "name=" of a "load" line
    char folder[128];     // a browse entry's folder
    int32_t browse_index;
    std::atomic<int32_t> ref_count; // deck instances holding the on-demand pixels
    // New whenever the entry is made or a browse step replaces its picture: an instance that
    // saw another generation forgets its reference and takes the new picture at its next
    // render.
    uint32_t generation;
    picture *shared;      // the record registered for pic (its pixels stay with the registry)
    uint8_t borrowed;     // pic's pixels belong to another module (message 14)
    std::mutex load_lock; // one on-demand load at a time
};

// The table: entries 0 .. count - 1.
extern picblur_entry picblur_entries[picblur_max_entries];
extern std::atomic<int32_t> picblur_count;

// Guards the table's entries, their pixels and the row buffers (see the opening lines).
extern std::shared_mutex picblur_table_lock;

// The row buffers of deck rows 0..3, all allocated at one size; picblur_row_capacity is that
// size in pixels (the render may reshape a buffer within it).
extern picture picblur_row_buffers[picblur_rows];
extern int64_t picblur_row_capacity;
// Bumped whenever the row buffers are made again: an instance built on older buffers
// rebuilds its scaled picture.
extern std::atomic<uint32_t> picblur_buffer_generation;

// Width and height of the source picture that the last render of each row used.
extern int32_t picblur_last_width[picblur_rows];
extern int32_t picblur_last_height[picblur_rows];

// The instance state of one deck and the module's working state. No pointers: copies of it
// move freely between decks.
struct picblur_state {
    int32_t index;
    uint8_t animated;   // copy of the current entry's animated flag
    uint8_t bank;
    uint8_t changed;    // rebuild the scaled picture; controls may not select until cleared
    uint8_t holds_ref;  // holds a reference to the entry's on-demand pixels
    uint8_t load_error;
    float pos_x, pos_y;
    int32_t shift_size;
    int32_t rand_size;
    int32_t rot_size;
    float rot_pos;
    int32_t rot_speed;
    int32_t blur;
    uint8_t blur_flash, fire, flash;
    int32_t color_cut;
    int32_t color_cut_type;
    uint8_t color_cut_rand, red_on, green_on, blue_on;
    int32_t scale;
    int32_t cached_scale;
    int32_t cached_index;
    uint8_t cached_row;
    uint8_t scale_anim;
    int32_t scale_anim_min;
    int32_t anim_scale;
    uint8_t anim_running;
    int32_t scale_anim_time;
    int32_t anim_start;
    float frame_pos;
    int32_t frame;
    int32_t gif_speed;
    // The entry generation that holds_ref and animated belong to, and the row buffers'
    // generation of the last rebuild.
    uint32_t entry_generation;
    uint32_t buffer_generation;
};

extern picblur_state picblur_working;

// ---- The table (message 0, 14, "load" lines) ---------------------------------------------

// Message 0: the table read anew from the lists, then the row buffers.
void picblur_table_load();
// Reads one list file (sub: "" or "<folder>\") and appends its entries, depth first.
void picblur_folder_load(const char *sub, int32_t bank, bool noload);
// Sizes and allocates the four row buffers for the table (caller holds the lock).
void picblur_row_buffers_alloc();
// Message 14: appends the announced picture (its pixels stay the sender's).
void picblur_add_picture(uint8_t kind, picture *pic);
// A "load" line's value: "<key> <file> [name=<label>]...".
void picblur_add_file(const char *value);
// Releases every entry's pixels, animations and the row buffers and empties the table
// (tests; the program keeps the table to its end).
void picblur_forget();

// ---- Selection ----------------------------------------------------------------------------

// Makes entry i the instance's picture (dropping its reference to the old one).
void picblur_select(picblur_state &st, int32_t i);
// Drops the instance's reference to its entry's on-demand pixels, if it holds one that is
// still valid; frees them when it was the last.
void picblur_drop(picblur_state &st);
// Message 8 and 16: the instance is a copy, which holds the reference too.
void picblur_copied(picblur_state &st);
// Steps a browse entry to the next (+1) or previous (-1) JPEG of its folder.
void picblur_browse_step(int32_t index, int32_t direction);
// Render side: loads the instance's on-demand entry if needed (under the entry's lock) and
// takes a reference. False on a load error. Caller holds the shared table lock.
bool picblur_demand(picblur_state &st);

// The next (+1) or previous (-1) entry of the state's bank from its index, or -1.
int32_t picblur_bank_step(const picblur_state &st, int32_t direction);

// ---- Messages -----------------------------------------------------------------------------

void picblur_reset(picblur_state &st, uint8_t row);
void picblur_time_step(picblur_state &st, uint8_t ms, int32_t now);
void picblur_render(picblur_state &st, uint32_t *frame, uint32_t row);
void picblur_lines_write(const module_msg *msg, const picblur_state &st);
void picblur_line_read(const char *line, picblur_state &st, uint32_t row);
void picblur_input(const input_block &in, picblur_state &st, uint32_t row);
void picblur_swap_rows(uint32_t a, uint32_t b);
// Message 9: the trail frames and the preview scratch frame released.
void picblur_frames_free();

// Whether a 32-bit source is blended by cross-fade (the engine's "mmx" key, read at load)
// rather than through the blend table.
extern bool picblur_crossfade;

// ---- Panels -------------------------------------------------------------------------------

void picblur_panels_build(module_msg *msg);
// The previews of deck rows 0..3, 80 x 60, and their dirty bytes (set once rendered in the
// current update pass).
extern picture picblur_previews[picblur_rows];
extern uint8_t picblur_preview_dirty[picblur_rows];
// Renders deck row d into the preview scratch frame and samples it into its preview.
void picblur_preview_render(int32_t d);
// Message 9: the preview's scratch frame released.
void picblur_preview_free();
// The panels' prev (0) and next (1) labels, on the working state.
void picblur_prev_next(int32_t label);
// Wheel steps over the preview, on the working state.
void picblur_wheel_steps(int32_t wheel);
