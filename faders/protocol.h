// protocol.h: the fader types and the protocol through which the mixer calls them.
//
// Three faders cross two pictures each: the first fader decks 0 and 1, the second fader the
// first one's result and deck 2, the third fader the mix so far and deck 3. Each fader has a
// type, chosen by name from fader_types, and a parameter text that the type interprets. The
// mixer keeps each fader's type name, parameter and a ring of the eight types chosen last in
// its state; it tells the faders where those fields are with faders_bind_mixer.
//
// A type is one function taking a message and a fader_msg:
//   0 render   position, param and slot set; fader_inputs point at the mixer's getters.
//              The type fetches its pictures by calling the getters and leaves its result in
//              the frame that input A returned (written in place, or by exchanging that frame
//              pointer with a scratch frame's). At position 0 it calls input A alone, at 255
//              input B alone (the getter then leaves B where A's picture would be). It must
//              work without an earlier start message (a ring playing, a restored state).
//   1 start    param = "": the type may write its default parameter, which the fader keeps.
//   2 stop     param = the fader's parameter; the type is being left.
//   3 edit     param = the fader's parameter, input = the current input event; the type may
//              rewrite param (the fader stores a change) or its settings in the mixer state.
//
// Everything here runs on the core thread (mixer frame, script executor, keyboard, GUI) and
// takes no lock.
#pragma once

#include "core/input.h"

#include <cstdint>

struct fader_msg {
    int32_t position;          // 0 (all input A) .. 255 (all input B); message 0 only
    char param[30];            // the parameter text, zero-terminated
    uint8_t slot;              // 1 first and second fader, 2 third fader; message 0 only
    const input_block *input;  // the current input event; message 3 only
};

enum : uint8_t { fader_render = 0, fader_start = 1, fader_stop = 2, fader_edit = 3 };

using fader_fn = void (*)(uint8_t message, fader_msg *msg);

// One row of the type table: the function, the name and the key character that selects the
// type from the mixer's keyboard (a digit or an upper-case letter).
struct fader_type {
    fader_fn proc;
    const char *name;
    char key;
};

// The 26 types in their fixed order (a type's index is its row), then an end row with a null
// function and an empty name. A row whose function is null is a type this program does not
// have: no lookup finds it, so it can never be selected or rendered. Lookups walk the rows
// from row 0 to the end row.
constexpr int fader_type_count = 26;
extern fader_type fader_types[fader_type_count + 1];

// The row of the type called name (exact, case-sensitive), or -1.
int fader_type_find(const char *name);

// The first row whose key character is key, or -1.
int fader_type_find_key(char key);

// The two input getters: each returns a frame of the render size. Both hold
// noop_return_zero (which returns null) from faders_init until the mixer points them at its
// deck getters before each render call. A type that gets a null frame renders nothing.
using fader_input_fn = uint32_t *(*)();
struct fader_input_getters {
    fader_input_fn a;
    fader_input_fn b;
};
extern fader_input_getters fader_inputs;
uint32_t *noop_return_zero();

// Where one fader's texts lie in the mixer's state.
struct fader_texts_fields {
    char *type_name;          // char[30]
    char *param;              // char[30]
    char (*ring_types)[30];   // the eight ring steps' type names
    char (*ring_params)[30];  // and parameters
    int32_t *ring_write;      // 0..7, the step the next type choice is written into
};

// Where the settings of the fader being rendered lie. The mixer keeps them in its first
// fader's fields and loads the second and third fader's values there while those run.
struct fader_current_fields {
    int32_t *map;             // row of fader_maps (the map types)
    int32_t *map_3rd;         // 1: the map types take deck 2's luma as their map
    int32_t *outline;         // 0/1: draw an outline
    uint8_t *outline_rgb;     // R, G, B: this frame's outline colour
    int32_t *rotate_pos;      // 0..255: rotation of the map values
    int32_t *key_level;       // 0..127: the luma types' key level
    uint8_t *deck_rendered;   // four flags: deck 0..3 rendered this frame
    uint8_t (*deck_uses)[4];  // [showing deck][deck whose previous frame it shows]
};

struct fader_mixer_fields {
    fader_texts_fields faders[3]; // first, second, third fader
    fader_current_fields current;
    uint8_t *mouse_marker;        // non-zero: the frame overlay marks the mouse position
    fader_input_fn deck2_image;   // the mixer's deck 2 getter (brings deck 2 up to date)
};

// Tells the faders where the mixer keeps their fields (called by the mixer's start-up).
// Until then the set-type and param-edit operations do nothing (so does a fader whose text
// fields are left null), and the types read the current settings and the mouse marker from
// zeros of their own (also for each field left null); a null deck 2 getter is not called.
void faders_bind_mixer(const fader_mixer_fields &fields);

// The fields bound last (the types read their settings through fader_current()).
const fader_mixer_fields &fader_mixer();
inline const fader_current_fields &fader_current()
{
    return fader_mixer().current;
}

// Records a changed parameter as an event (name "fader_param", "fader2_param" or
// "fader3_param", the parameter as value) at the engine's current time, already fired.
// Registered by the engine, which owns the clock and the event list; null records nothing.
extern void (*fader_param_recorder)(const char *event_name, const char *param);

// Switch the first, second or third fader to the named type: the current type (when the
// table has it) gets message 2 with the parameter; an unknown new name stops there. Else the
// fader's mouse layer (1, 2, 0) is selected, the new type gets message 1 with an empty
// parameter, the fader takes the row's name and the parameter the type wrote, and both go
// into the ring step at the write position, which advances by one (mod 8).
void fader1_set_type(const char *name);
void fader2_set_type(const char *name);
void fader3_set_type(const char *name);

// Let the current type of the first, second or third fader edit its parameter from the
// current input event (message 3, after selecting the fader's mouse layer 1, 2, 0). A changed
// parameter is stored, recorded through fader_param_recorder and copied into the ring step
// written last. A current name the table does not have does nothing.
void fader1_param_edit();
void fader2_param_edit();
void fader3_param_edit();
