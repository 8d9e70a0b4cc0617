// maps.h: the fader maps, the deck image buffers and the faders' start-up.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// A fader map: a grey picture whose pixel values give the order in which the map-driven
// fader types switch pixels from input A to input B (value v switches at position v).
struct fader_map_row {
    char key;            // selects the map from the mixer's keyboard: a letter or digit, 'q' last
    picture map;         // 8-bit grey at the render size
    picture thumbnail;   // 32 x 24 grey, point-sampled from the map, for the GUI
    char *name;          // the path the map was loaded from, or "missing-fader"
};

// Up to 64 maps from the list, then one more row: key 'q', name "missing-fader", an all-zero
// map. That row is always there after faders_init, so fader_map_count is at least 1 and
// every map index below it is valid.
constexpr int fader_map_list_max = 64;
extern fader_map_row fader_maps[fader_map_list_max + 1];
extern int32_t fader_map_count;

// The fader map row an index stands for, held to the loaded rows (an index below 0 takes the
// first row, one past them the last, "missing-fader"); null while no map is loaded.
fader_map_row *fader_map_held(int32_t index);

// Nine frames of the render size with one spare row, zero at start:
//   0..3 the images of decks 0..3 as the mixer's fader inputs leave them;
//   4..7 the previous frames of decks 0..3 (the core thread exchanges them with 0..3 each
//        frame);
//   8    the tool deck's render target (also fader_tool_deck_frame, core/frames.h).
extern uint32_t *deck_image_buffers[9];

// The colour-key fader's key set: one byte per colour of 6 bits a channel.
constexpr int32_t colour_key_set_bytes = 262144;
extern uint8_t *colour_key_set;

// Engine start-up of the faders, after the render size is set and before the mixer's:
// logs "> faders < init"; points fader_inputs at noop_return_zero; loads the map list
// "wendarolith\fadermaps\" + the value of the configuration key "fader_list", or
// "wendarolith\fadermaps\list.txt" (logging "faders: load error" when it cannot be read);
// loads each listed map at the render size, fitted to the render width, with its thumbnail;
// appends the "missing-fader" row; allocates deck_image_buffers, builds luma-key sets 0..3
// at level 0 and allocates colour_key_set. A second call first releases what the first
// loaded and allocated.
//
// The list: one map a line, lines ending at LF or the byte 15 (CR dropped), trimmed and
// lower-cased, cut after 127 characters (the rest counts as the next line). Empty lines and
// lines starting with '#' or ';' are skipped. Otherwise field 0 (up to the first space) gives
// the key, its first character upper-cased, and field 1 the picture file, loaded as
// "wendarolith\fadermaps\" + field 1. A picture that does not load skips its line.
void faders_init();

// A source's picture choice. choice -1 .. -4 names the previous frame of deck 0 .. 3: 0 when
// that is the caller's own deck, else the mixer's deck-usage mark [caller][deck] is set (for
// a caller deck 0..3) and out describes a 32-bit picture of the render size over
// deck_image_buffers[4 + deck], result 1. A choice of 0 or more copies *given into out
// (pixels shared) when have_given is not 0, result 1, else 0. Other choices give 0.
int deck_picture_select(int32_t caller_deck, int32_t choice, picture *out, const picture *given, int have_given);
