// poemviz.h: the poemviz source, which flies the words of a text as a turning 3D cloud.
//
// The list "poemviz\list.txt" names the texts, one a line: a key character, the text file
// (under "poemviz\"), then options separated by single blanks: "name=", "font=" (a TrueType
// file under "fonts\"), "size=" (points), "spacing=" (advance factor, 1.1), "shift=" (line
// factor, 1.6) and "unicode" (the last two bytes of the file are not read); two blanks in a
// row end the options, ";" or "#" begin a comment line. Texts are 16-bit little-endian
// behind a byte-order mark; they are cut into words at blanks, ",", ".", "!", "?", CR and LF,
// and each word is set once, at load, into a grey picture and placed by a random walk.
//
// A deck's state selects one text by index and holds every setting of the cloud: offsets,
// turning, perspective, depth fades, lines between the words of a sentence, discs, colours.
// Keys: Ctrl with a text's key selects it, Q and W step through the texts (passing "none"),
// 1 to 4 lay the words out anew (walk, cube, grid, wide). Holding the first mouse button
// moves the centre of projection.
//
// Limits: 128 texts from the list and "load" state lines; a word keeps at most 1024
// characters; names longer than 31 characters, text paths longer than 127 and font paths
// longer than 126 are cut, and file names that leave the data folder are refused (the entry
// is kept, without text). Periods below 1 switch their wave off.
//
// Panels: two identical "POEMVIZ" panels edit the working state: the text selector and its
// name, fader bars for every offset, turning, depth, perspective, size, centre, drift and
// opacity setting, switches for discs, lines and fades, the gradient choice, labels 1 to 4
// for the layouts and buttons that reset groups of settings or take the first four shared
// colours. The selector's range is fixed when the panels are built (first message 11).
//
// Threads: the text table is written at load and by "load" lines (core thread). Layouts and
// drift move a text's words for every deck that shows it (keys and time steps, core thread);
// renders only read the words and keep their projected positions per deck row, each row
// drawing through a scratch picture of its own, so several decks render one text at once.
//
// The procedure is poemviz_proc (sources/module_procs.h): 0 load the list, 1 and 7 reset,
// 2 drift, 3 keys and mouse, 4 render, 5 write and 6 read the state lines, 9 free the texts
// and the scratch pictures, 11 the panels; registry row "poemviz", enabled by "source_poemviz".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"

#include <cstdint>

// Deck rows with their own projected positions and scratch picture.
constexpr int poemviz_rows = 7;

// Where one deck row last projected a word.
struct poemviz_projection {
    float rx, ry, rz; // after rotation and offset
    float sx, sy;     // screen position, whole numbers
};

// One word of a text. Holds pointers: its size is the platform's.
struct poemviz_word {
    uint16_t *chars;  // the word's UTF-16 units and a zero unit
    picture glyphs;   // the word set in the text's font (8-bit grey; no pixels when that failed)
    int32_t length;   // bytes, 2 per character
    float x, y, z;    // position in the text's cube
    poemviz_projection at[poemviz_rows];
    poemviz_word *next;
    uint8_t sentence_end; // closed by ".", "!" or "?"
};

struct poemviz_entry {
    uint8_t loaded;
    uint16_t *text;      // the whole file as read
    int32_t size;        // bytes taken into account
    poemviz_word *words; // first word, or null
    char path[128];      // "poemviz\" and the text file's name
    char name[32];
    char key;            // upper case
    char font[127];      // "fonts\" and the font file's name
    int32_t point_size;
    float spacing;
    float shift;
    uint8_t unicode;
};

constexpr int poemviz_max = 128;
constexpr int poemviz_word_max = 1024;

extern poemviz_entry poemviz_entries[poemviz_max];
extern int32_t poemviz_count;

struct poemviz_rgb {
    uint8_t r, g, b;
};

struct poemviz_state {
    int32_t entry;
    int32_t layout;
    int32_t show_time;
    int32_t time_show;
    int32_t x, y;
    uint8_t shown;
    float angle_x, angle_y, angle_z;
    float offset_x, offset_y, offset_z;
    float persp;
    int32_t alfa_max, alfa_freq, alfa_fmul, alfa_amp;
    int32_t scale, scale_time, scale_fmul, scale_amp;
    int32_t hor_s, hor_e;
    int32_t pos_x, pos_xs, pos_xa;
    int32_t pos_y, pos_ys, pos_ya;
    int32_t pos_z, pos_zs, pos_za;
    int32_t rot_x, rot_xs, rot_xa, rot_xadd;
    int32_t rot_y, rot_ys, rot_ya, rot_yadd;
    int32_t rot_z, rot_zs, rot_za, rot_zadd;
    int32_t shift_x, shift_y, shift_z;
    float zmin, zmax, xmin, xmax, ymin, ymax;
    uint8_t global_z, line, circ, circ_full, alfa_inv, alfa_mid, line_alfa_glob, circ_alfa_glob;
    int32_t line_alfa, circ_alfa, line_n, line_scale, circ_scale;
    int32_t mid_x, mid_y;
    int32_t mid_x_freq, mid_x_fmul, mid_x_amp;
    int32_t mid_y_freq, mid_y_fmul, mid_y_amp;
    int32_t font_scale, font_scale_freq, font_scale_fmul, font_scale_amp;
    poemviz_rgb col1, col2, col3, col4;
    uint8_t col_grad, grad_type, grad_swap;
    int32_t param1, param2;
};

// The working state; messages 1 and 7 write the defaults.
extern poemviz_state poemviz_working;

// The defaults for a render size of width x height.
void poemviz_defaults(poemviz_state &st, int32_t width, int32_t height);

// Message 0: empties the table, reads the list and makes the scratch pictures; false
// (logged "Poemviz: error load dat\poemviz\list.txt") when the list cannot be read.
bool poemviz_load_list();

// Fills the next entry from one list line and counts it, also when its text is missing;
// nothing when the table is full.
void poemviz_entry_load(const char *line);

// Frees every entry, its words and the scratch pictures (message 9 and tests).
void poemviz_release();

// The scratch pictures for the current render size, made when missing; false when out of
// memory.
bool poemviz_scratch_make();

// Lays the selected text's words out anew (layouts 0 walk, 1 cube, 2 grid, 3 wide).
void poemviz_scatter(poemviz_state &st, int32_t layout);

// Message 2: drifts the selected text's words by dt ms.
void poemviz_drift(const poemviz_state &st, int32_t dt);

// Message 3: keys and mouse on the deck's instance.
void poemviz_input(poemviz_state &st, const input_block &in);

// Message 4 of deck row row at engine time now_ms.
void poemviz_render(poemviz_state &st, uint32_t *frame, uint32_t row, int32_t now_ms);

// Message 5: the state lines.
void poemviz_lines_write(const module_msg *msg, const poemviz_state &st);

// Message 6: one state line.
void poemviz_line_read(const char *line, poemviz_state &st);

// Message 11: the two "POEMVIZ" panels, built at the first call (the text selector then
// ranges over -1 .. count - 1) and handed back by later calls.
void poemviz_panel_build(module_msg *msg);
