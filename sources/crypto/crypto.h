// crypto.h: the crypto source, which draws a cipher-wheel puzzle.
//
// A chain of toothed wheels (radius 90, 27 teeth), one for each character of a built-in
// message and a blank one after the last, is drawn in white on black. Every wheel shows its
// character; the first wheel and each wheel marked "+" also show a ring of the 27 symbols
// (symbol s is the character 64 + s: "@", "A".."Z") of one of three alphabets shuffled from a
// fixed seed, "+" moving on to the next alphabet. Each wheel's successor sits 171 pixels
// away in the direction in which the wheel's own character stands on that ring, turned on by
// whole teeth while that place lies closer than 185 pixels to an earlier wheel; the teeth
// added show as a disc and a number. A wheel marked "_" is crossed out. When no direction is
// free the frame's two diagonals end the chain. The first wheel sits on the deck's latest
// mouse position; "ang" turns the whole arrangement (1/320 of a turn a step) and "pos" adds
// teeth to the first step.
//
// The panel's "snap" label asks the next render to write the puzzle as an SVG drawing
// (lines and circles, no characters) into the data folder as "puzzle.svg", or as the first
// free numbered name ("puzzle001.svg", ...) when that exists. The drawing is built in the
// state's 262,144-byte text; elements that would not fit are left out (logged), and the
// file always ends with "</svg>".
//
// Limits: the chain holds at most 64 wheels and three alphabets; a longer message ends the
// chain at its 64th wheel, a third "+" keeps the last alphabet. The three colour levels of
// the black template (keys, knobs, state lines) are carried but not drawn.
//
// Threads: a render writes only its deck's instance, its frame and, when asked, its own file
// (files are created and written one at a time).
//
// The procedure is crypto_proc (sources/module_procs.h): 1 reset, 3 keys, knobs and mouse,
// 4 render, 5 and 6 the levels' state lines, 11 the two panels "BLACK"; its registry row
// "crypto", enabled by "source_crypto".
#pragma once

#include "core/input.h"
#include "core/modules.h"

#include <cstddef>
#include <cstdint>

struct crypto_wheel {
    int32_t x, y; // centre, truncated to whole pixels
    int32_t skip; // teeth the search added to place this wheel (0 for the first)
};

constexpr int crypto_max_wheels = 64;
constexpr int crypto_symbols = 27;
constexpr int crypto_alphabet_count = 3;
constexpr int32_t crypto_svg_capacity = 262144;

struct crypto_state {
    int32_t red_level, green_level, blue_level; // the template's levels, not drawn
    crypto_wheel wheels[crypto_max_wheels];    // the last render's chain
    int32_t wheel_count;
    int32_t mouse_x, mouse_y; // the first wheel's centre
    int32_t ang;              // turn of the arrangement, 0..320
    int32_t pos;              // teeth added to the first step, 0..27
    int32_t svg_request;      // non-zero: the next render writes the SVG file
    char svg_text[crypto_svg_capacity];
    uint8_t alphabets[crypto_alphabet_count][crypto_symbols]; // permutations of 0..26
    int32_t alphabet; // the alphabet in use while the chain is drawn
};
static_assert(sizeof(crypto_state) == 263036);
static_assert(offsetof(crypto_state, wheel_count) == 780);
static_assert(offsetof(crypto_state, ang) == 792);
static_assert(offsetof(crypto_state, svg_text) == 804);
static_assert(offsetof(crypto_state, alphabets) == 262948);
static_assert(offsetof(crypto_state, alphabet) == 263032);

// The built-in message (24 characters: words of 2, 6, 7 and 6 letters joined by "@") and its
// marks ("_" at 6, 15, 22, "+" at 7, 16).
extern const char crypto_message[];
extern const char crypto_marks[];

// The seed of the alphabets.
constexpr uint32_t crypto_seed = 0x2C1F3A95u;

// The working state: the defaults and a fresh set of alphabets after message 1.
extern crypto_state crypto_working;

// Message 1: levels 0, ang 107, pos 23, the three alphabets shuffled from crypto_seed and
// logged, alphabet 0; the mouse, the chain and the SVG fields keep what they held.
void crypto_reset(crypto_state &st);

// The three alphabets: the identity shuffled by 128 passes of one swap each per alphabet,
// from the engine generator's sequence for the seed.
void crypto_shuffle(uint8_t (&alphabets)[crypto_alphabet_count][crypto_symbols], uint32_t seed);

// Message 3: keys and knobs on the working levels; a mouse event moves the deck's first
// wheel (inst may be null).
void crypto_input(crypto_state *inst, const input_block &in, uint32_t row);

// Message 4: the puzzle into the frame (and the SVG file when asked).
void crypto_render(crypto_state &inst, uint32_t *frame);

// One chain being drawn: what every wheel's call shares.
struct crypto_chain {
    crypto_state *state;
    uint32_t *frame;      // render size; null draws nothing but still lays the chain out
    float r;              // outer radius of the teeth
    int n;                // teeth per ring, at most crypto_symbols
    const char *message;  // zero-terminated
    const char *marks;    // a mark per character; a shorter text counts as blanks
    float angle;          // turn of the arrangement, radians
    int record;           // non-zero: append SVG elements to the state's text
    bool svg_cut;         // set when an element did not fit the text
};

// Lays out and draws the wheel of message character index centred on (cx, cy), then its
// successors; skip is the teeth the search added to place it, pos the teeth added to its
// own step.
void crypto_draw_puzzle(crypto_chain &chain, float cx, float cy, int index, int32_t skip, int32_t pos);

// The SVG text: its header for a width x height drawing, one line or circle element, and its
// end. Each appends to text (zero-terminated, crypto_svg_capacity bytes) and returns false,
// appending nothing, when the element would leave no room for the end tag.
bool crypto_svg_header(char *text, int32_t width, int32_t height);
bool crypto_svg_line(char *text, float x1, float y1, float x2, float y2);
bool crypto_svg_circle(char *text, float cx, float cy, float r);
void crypto_svg_end(char *text);

// Writes the text to "puzzle.svg" in the data folder (a taken name numbered); false when
// the file cannot be created or written whole.
bool crypto_svg_save(const char *text);

// Message 5: the levels' three state lines; message 6: one line into the levels.
void crypto_lines_write(const module_msg *msg, const crypto_state &inst);
void crypto_line_read(const char *line, crypto_state &inst);

// Message 11: two panels "BLACK" with the "ang" and "pos" faders and the "snap" label.
void crypto_build_panels(module_msg *msg);

// The "snap" label: index 0 asks the working state for an SVG drawing.
void crypto_gui_snap(int32_t index);

// Routines that no message uses:
// The standard CRC-32 (zlib's) over the low byte of each of count words, from crc.
uint32_t crc32_words(uint32_t crc, const int32_t *words, int32_t count);
// The 8 bits of value as nested halvings of the rectangle (x, y, w, h), alternately across
// its width and its height (width first for an even orientation), the most significant bit
// first unless low_first: the bit drawn k-th takes the left or top half, filled in grey
// 255 - 8k with a black "1" for a set bit, outlined in grey 128 with a white "0" for a clear
// one, and the rest go on in the other half.
void crypto_draw_byte_bits(uint32_t *frame, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t value,
                           int32_t orientation, uint8_t low_first);
// True when a wheel 0 .. wheel_count - 2 has its centre closer than 2r + 5 to (x, y).
bool crypto_wheel_overlaps(const crypto_state &st, int32_t x, int32_t y, int32_t r);
