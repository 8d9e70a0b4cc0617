// banner.h: the banner source, which types up to two TrueType text banners into a black frame.
//
// The list "banner\list.txt" names the banners, one a line: a key character, the text file
// (under "banner\"), then options separated by single blanks: "name=", "font=" (a TrueType
// file under "banner\"), "size=" (points), "spacing=" (advance factor, 1.1), "shift=" (line
// factor, 1.6) and "unicode" (16-bit little-endian text behind a byte-order mark); two blanks
// in a row end the options, ";" or "#" begin a comment line. Each banner's text is set whole
// at load. A shown banner types itself in: after t ms of its show time the first
// (size - 1) * t / show + 1 bytes are drawn; it stays whole until its cycle time has passed
// and types in again. It stands where the deck's position says, or centred at the bottom
// for x -1, drawn as grey with alpha 0, its black background included. The first banner is
// drawn while the deck's show mode is 1 (the S key or "show"; H hides it, a digit key that
// selects a banner stops the display), the second whenever the mode is not 0.
//
// Limits: 128 banners, from the list and from "load" state lines. A list line whose name
// (31 characters), text path (127) or font path (130) would not fit, or whose file names
// leave the data folder (a full path or a ".." part), is refused and logged. An engine time
// before a banner's start counts as its start.
//
// Threads: the banner table is written at load and by "load" lines (core thread) and only
// read by renders; each deck row types into a picture of its own, so decks render the same
// banner at once.
//
// The procedure is banner_proc (sources/module_procs.h): 0 load the list, 1 and 7 reset,
// 3 keys on the deck's instance, 4 render, 5 write and 6 read the state lines, 9 shut down
// (releases the rows' pictures), 11 the two panels "BANNER"; its registry row "banner",
// enabled by "source_banner".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"

#include <cstddef>
#include <cstdint>

// One loaded banner. Holds pointers: its size is the platform's.
struct banner_entry {
    uint8_t loaded;     // set once the entry is complete
    uint8_t *text;      // the text's first byte (behind the byte-order mark of a wide text)
    int32_t text_size;  // the text's length in bytes
    picture image;      // the whole text set in the font (no pixels when that failed)
    char path[128];     // "banner\" and the text file's name
    char name[32];
    char key;           // the character whose key selects the banner
    char font[131];     // "banner\" and the font file's name
    int32_t size;       // point size
    float spacing;      // advance factor
    float shift;        // line factor
    uint8_t unicode;    // 16-bit characters
    uint8_t *file;      // the whole text file, owned by the entry
};

constexpr int banner_max = 128;

extern banner_entry banner_entries[banner_max];
extern int32_t banner_count;

struct banner_state {
    int32_t banner;      // first banner's entry, -1 none
    int32_t start_ms;    // engine time at which it started typing
    int32_t time_show;   // its typing time, ms
    int32_t pos_x;       // its left edge; -1 centres it at the bottom
    int32_t pos_y;       // its top edge
    uint8_t mode;        // 0 nothing shown, 1 first banner shown, 2 first banner hidden
    int32_t banner2;     // the second banner's
    int32_t start2_ms;
    int32_t time2_show;
    int32_t pos2_x;
    int32_t pos2_y;
    uint8_t mode2;       // set by "show2" and the S key; the render does not read it
    int32_t time_cycle;  // the first banner types in again after this many ms
    int32_t time2_cycle;
};
static_assert(sizeof(banner_state) == 56);
static_assert(offsetof(banner_state, mode) == 20);
static_assert(offsetof(banner_state, banner2) == 24);
static_assert(offsetof(banner_state, mode2) == 44);
static_assert(offsetof(banner_state, time2_cycle) == 52);

// The working state; message 1 writes the defaults.
extern banner_state banner_working;

// Message 1 (and 7): the defaults; start times and modes stay as they are.
void banner_defaults(banner_state &st);

// Message 0: releases the table and loads the list and every banner it names; false (logged
// "Banner: error load dat\banner\list.txt") when the list cannot be read.
bool banner_load_list();

// Adds the banner that a list line describes at the end of the table; false, the table as
// it was, when the line is refused, its text cannot be read or the table is full.
bool banner_load_text(const char *line);

// Releases every entry's text and picture; the table is empty afterwards.
void banner_release_entries();

// Releases the deck rows' pictures (message 9).
void banner_release_rows();

// The number of bytes of a text_size-byte text drawn elapsed ms after its start with show
// ms of typing: all of them from show on, 1 at the start; a negative elapsed counts as 0.
int32_t banner_typed_bytes(int32_t text_size, int64_t elapsed, int32_t show);

// Message 3: keys select and start banners on the deck's instance.
void banner_input(banner_state &inst, const input_block &in);

// Message 4 of deck row row: clears the frame and draws the shown banners.
void banner_render(banner_state &inst, uint32_t *frame, uint32_t row);

// Message 5: the twelve state lines (the name lines only for a selected banner).
void banner_lines_write(const module_msg *msg, const banner_state &inst);

// Message 6: one state line into the deck's instance.
void banner_line_read(const char *line, banner_state &inst);

// Message 11: two panels "BANNER" on private copies of the descriptors.
void banner_build_panels(module_msg *msg);
