// mixer.h: the mixer, which turns the decks into the picture that is shown.
//
// Once per engine frame, on the core thread, mixer_frame builds the output frame: the
// monoscope card, the about screen or a deck shown alone when one of them is asked for,
// otherwise the mix: the three faders cross the decks in the work frame (with the frame
// store feed and the mouse generator), then the master posteffects, the row offset and the
// blur work on it, the colour tables carry it into the output frame, the time distortion,
// the late third fader, the scene fade, the overlays and the output finish (shift, output
// shader picture, master level, scanline blanking) work on that. Its settings live in
// mixer_state (core/mixer_state.h); this header adds the start-up, the defaults, the table
// of named values that scripts, the change recorder and snapshots use, the cross-fade
// generators, the blur modes, the time distortion that sources also use, and the globals
// of the frame.
//
// Frames change roles by exchanging their pointers (work_frame, output_frame, ...), never by
// copying pixels, so a caller reads a frame pointer again after every call here.
// Everything runs on the core thread and takes no lock, but for time_distort_frame.
#pragma once

#include "core/mixer_state.h"
#include "core/modules.h"
#include "gfx/picture.h"

#include <cstdint>

// ---- Start-up ---------------------------------------------------------------------------

// Logs "> mixer < init", allocates the mixer's buffers for the render size (counted in
// mem_usage), fills its tables, reads the function-key sources, draws the monoscope card
// (its pictures, also counted, are made once and kept) and asks the effect layer for its
// mesh and overlay buffers. When a buffer cannot be had it stops there and returns
// false: alloc_mem has then logged "ALLOC_MEM ERROR [size:%d]" and set io_error_flag, the
// engine's memory error, and mixer_frame does nothing. Called once by engine_init after
// faders_init; a second call (tests) replaces the buffers of the first.
bool mixer_init();

extern uint32_t *blur_frame;              // the blur stage's feedback frame (spare row as every frame)
extern uint32_t *time_distort_history;    // 17 frames of the render size, back to back
extern uint8_t *time_distort_map_plane;   // one byte per pixel
extern uint8_t mixer_sat_table[512];      // [x + y]: the saturating sum of two bytes
extern uint8_t grey_sum_table[768];       // [R + G + B]: the grey level (R + G + B) / 3
extern const char *fkey_sources[10];      // values of the keys "f1".."f10", null when absent
extern const char *ctrl_fkey_sources[10]; // values of the keys "cf1".."cf10", null when absent

// Gives mixer_state its defaults: everything 0 or empty except brightness 64, each
// fader's rotate_add 32, rotate_dir and outline_fade_dir 1, the three cross-fade
// generators on, the fader types and their 24 sequence steps "cross", the blur mode and
// its 8 steps "motion", master_levels 255, and the scanline blanking from the keys
// "output_scanline_blank", "output_scanline_blank_top_hei" and
// "output_scanline_blank_bottom_hei" (heights held to 1..H/2, 60 without the key).
void mixer_state_reset();

// The reset of the mixer key R and of the MENU window's "MIXER RESET": mixer_state_reset,
// then the typed line, the state browsing and the monoscope switch go off.
void mixer_reset();

// ---- Named values -----------------------------------------------------------------------

// One row of mixer_values: a name and the mixer_state integer it stands for, the value the
// change recorder last saw for it (-1 before engine start) and the range a value set by
// name is held to.
struct mixer_value {
    const char *name;
    int32_t *value;
    int32_t last_recorded;
    int32_t min, max;
};

// The 94 named values in their fixed order (the order of recording and of snapshots),
// then an end row whose name is null.
constexpr int mixer_value_count = 94;
extern mixer_value mixer_values[mixer_value_count + 1];

// Sets the value called name (exact match; an unknown name does nothing) from text:
// - a switch row (0..1): "0" and "off" set 0, "1" and "on" set 1, other texts change
//   nothing; the first fader's outline direction also takes a negative number as -1;
// - a direction row (-1..1): "down" and "up", or a number by its sign; 0 and other texts
//   change nothing, so the row keeps 1 or -1;
// - "time_distort_type": "norm" 1, "fast" 2, "framemap" 3, else the number held to 0..3;
// - any other row: the number held to the row's range (a text without digits is 0).
// The row's last recorded value becomes its value, so a scripted change is not recorded.
void mixer_value_set(const char *name, const char *text);

// Marks every row as recorded at its current value (engine start, after the defaults).
void mixer_values_mark_recorded();

// Once per engine frame: for each row, in order, whose value differs from the last
// recorded one, records it and inserts a fired "mixer" event "%s,%d" (name, value) at the
// engine time. Changes made by hand thus become one event per row and frame.
void mixer_changes_record();

// ---- The frame --------------------------------------------------------------------------

// Builds the output frame; frame_ms is the engine clock's advance since the last frame.
// Does nothing while the engine's frames or the mixer's buffers are missing.
void mixer_frame(int32_t frame_ms);

// The hue circle that colorize_color and key_color pick from: 256 fully saturated colours,
// bytes R, G, B; entry 0 red, 41 yellow, 85 green, 131 cyan, 171 blue, 218 magenta.
extern const uint8_t hue_palette[256][3];

// ---- The fader stage --------------------------------------------------------------------

// At every engine clock tick, after frame_ms is stored: the mix slots take the set
// cross-fades, the shared generator moves by frame_ms, and each cross-fade generator that
// is on moves by frame_ms / 20 and adds its first output to its set cross-fade (held to
// 0..255). Until mixer_crossfade_swap the set slots hold the modulated values, which the
// choice of decks to render reads.
void mixer_generators_step();

// After the decks of the frame are rendered and before the engine frame step: the set and
// the mix slots of the three cross-fades change places, so the named values, the recorder
// and the controls see the values set by hand and the faders mix at the modulated ones.
void mixer_crossfade_swap();

// The parameter edit of the fader whose mouse layer this is: 0 the third fader, 1 the
// first, 2 the second; other layers do nothing.
void fader_param_edit_by_layer(int32_t layer);

// The second fader's input B, deck 2's picture; also the map source of the first fader's
// types while fader_map_3rd is set. Renders deck 2 on demand (once a frame) without render
// workers.
uint32_t *mixer_deck2_image();

// ---- Blur modes -------------------------------------------------------------------------

// A blur mode: its function (the work frame and the blur frame, at an amount of 1..127), its
// name and the key character that selects it from the mixer keyboard.
struct blur_mode {
    void (*blur)(int32_t amount);
    const char *name;
    int32_t key;
};

// "motion", "lumasatur", "luma" (feedback blurs), "horizontal", "vertical", "gausian" (box
// blurs), then an end row without a function.
constexpr int blur_mode_count = 6;
extern const blur_mode blur_modes[blur_mode_count + 1];

// The row of the mode called name (exact, case-sensitive), or -1.
int blur_mode_find(const char *name);

// Chooses a blur mode by hand or by script: the name (any name, cut to the field) becomes
// blur_mode_name and is written into the blur sequence step blur_seq_rec, which advances by
// one (mod 8). With record set, a fired "blur" event with the name is recorded.
void blur_mode_select(const char *name, uint8_t record);

// ---- Time distortion ----------------------------------------------------------------------

// Shows every pixel of a render-size frame as it was some frames earlier, in place: pushes
// the frame into the ring the mixer's own stage also uses (into all 17 slots first while
// *filled is 0, which it then sets to 1) and rewrites it from the ring through the map of
// time_distort_type (type 0 blends as type 1) at the amount time_distort (through the
// shared generator while time_distort_gen is set). The copper source calls it with a flag
// of its own. Safe to call from a render worker: one lock covers the ring, and no other
// frame is touched. Does nothing while the mixer's buffers are missing.
void time_distort_frame(uint32_t *frame, int32_t *filled);

// ---- The special outputs ----------------------------------------------------------------

extern uint8_t monoscope_on;    // show the monoscope test card instead of the mix
extern uint8_t about_screen_on; // show the about screen instead of the mix

// The monoscope test card, drawn by mixer_init: a 640 x 480 32-bit picture, and the clock's
// glyphs, an 8-bit strip 24 pixels wide of eleven cells 50 rows apart, each 24 x 40: cells
// 0..9 the digits, cell 10 the colon; the value 127 is transparent.
constexpr int32_t monoscope_width = 640, monoscope_height = 480;
extern picture monoscope_card;
extern picture monoscope_digits;

// Composes the card into the frame work_frame names, at the render size: the card with a
// 160 x 120 patch of grey noise at its top right (a draw of sys_rand per pixel, its low 8
// bits as B, G and R; the card's alpha kept) and the local time's hours and minutes at
// y = 40 (glyphs at x = 510, 530, 570, 590, the colon at 550 while the seconds are odd).
// At 640 x 480 the card is composed in place; at any other size it is composed with rows
// 640 pixels apart in channel 0's work frame when the render size holds a card (width x
// height at least 640 x 480 pixels), else in a card-sized buffer of the mixer's own, and resampled bilinearly (B, G, R) into the
// frame. Without its pictures (a failed start) the frame is cleared to black.
void monoscope_draw();

// The picture the output is multiplied by, loaded by engine_init from the file that
// "output_shader" names: no pixels unless a 32-bit picture of the render size loaded.
extern picture output_shader;

// The frame store's state, which the render source keeps and the mixer feeds: the number
// of render-source instances, where the store is fed (0 after the faders, 1 at the
// output) and the slot written last (0..7).
extern uint8_t render_instance_count;
extern uint8_t render_store_point;
extern uint8_t frame_store_index;
// render_instance_count as the last mixing frame left it; a change refills all 8 slots.
extern int32_t frame_store_users_seen;

// ---- Calls into the layers above --------------------------------------------------------

// What the mixer needs of the engine, the records and the sources. engine_init installs
// them; a null entry is not called (nothing is recorded, delivered or drawn).
struct mixer_upcalls {
    int32_t (*clock_ms)(); // the engine time in ms
    void (*event_insert)(int32_t time_ms, const char *name, const char *value, uint8_t fired);
    void (*input_to_focus_deck)(); // hands the current input event to the focus deck(s)
    module_proc about_screen;      // the about screen's module procedure
};
extern mixer_upcalls mixer_calls;

// ---- The keyboard and the MIDI controls ----------------------------------------------------

// What the mixer's keyboard commands and MIDI controls need of the layers above. Each entry
// is installed by its owner (the MIDI input, the records, the engine, the GUI, the shell); a
// null entry is not called, and what would call it does nothing more.
struct mixer_control_links {
    // MIDI input: the value of the named control while the event of its controller is being
    // dispatched (the control map has an enabled row of exactly that name bound to the
    // event's controller), else -1.
    int32_t (*midi_control_value)(const char *name);
    // MIDI input: closes every MIDI input.
    void (*midi_inputs_close)();
    // Records: stops a playing timeline or starts a stopped one.
    void (*timeline_toggle)();
    // Records: inserts a line of a record script as an unfired event (split 0: the whole
    // line is one event) at *time_ms, or at the time the line gives, written back.
    int (*record_line_parse)(int32_t *time_ms, char *line, uint8_t split);
    // Engine frame step, after this frame's mixer frame: a screenshot of the output frame; a
    // whole-state snapshot; a source snapshot of deck 0; the deck operation in request slot
    // 0 (kind 1 copy, 2 swap) from deck source to deck target.
    void (*screenshot_request)();
    void (*state_snap_request)();
    void (*source_snap_request)();
    void (*deck_op_request)(uint8_t kind, uint8_t source, uint8_t target);
    // GUI: starts the flash of the toolbar's screenshot or state-snapshot icon; has the
    // operator screens redrawn whole.
    void (*gui_snap_flash)();
    void (*gui_state_flash)();
    void (*gui_redraw)();
    // Shell: releases every display, then re-creates the GUI's displays and the output's.
    void (*displays_recreate)();
};
extern mixer_control_links mixer_links;

// The operator's keys to the mixer and the decks, once for each key-down event that the key
// router does not keep for a deck (the letters, digits and a few more keys reach the mixer
// only while a fader has the focus; focus_layer 5..7). From input_state it reads the key
// code K and the modifiers, and in this order:
//  1. the typed record line (fader focus, typed_line_enabled, Enter down): Enter opens it
//     (typed_line_char receives the characters) or runs it as a record line and closes it;
//     while it is open every other key ends here;
//  2. left Windows key (fader focus): with M all MIDI inputs close; the key ends here;
//  3. Right Ctrl (fader focus): with Right Alt, S asks for a source snapshot of deck 0;
//     else 1 re-creates the displays, A closes decks 0..3 and does R, R resets the mixer
//     state (and clears typed_line_enabled, state_browse_index and monoscope_on), B flips
//     the monoscope, C key_level_clear, F the GUI's redraw, G gray, I typed_line_enabled,
//     Q and W insert the previous or next state file of "browse_states_dir", S a state
//     snapshot, T, Y, U time distortion type 1, 2, 3 or back to 0, Z scanline blanking;
//  4. Left Ctrl (fader focus): the focused fader's parameter edit;
//  5. F1..F10 (deck focus 0..4, no Alt or Shift): the source named by "f1".."f10" (with
//     Ctrl "cf1".."cf10") waits in the focused deck(s) and Enter counts as down;
//  6. fader maps by key character: Shift sets the focused fader's map, Alt the time
//     distortion's; Left Ctrl+3 flips fader_map_3rd (first fader);
//  7. arrows: Down, Up, Right focus decks 0, 1, 2, Left the first fader, Right Ctrl+Left
//     the second; Right Ctrl+Right deck 3, or pressed again within 200 ms the third fader
//     (with Right Alt deck 4); Left Ctrl+Down/Up/Right restarts deck 0/1/2's source; Right
//     Ctrl+Down/Up asks for a copy of deck 1 onto 0 / 0 onto 1 when the source deck holds one;
//  8. without modifiers, a fader type's key switches the focused fader and records its
//     "fader", "fader2" or "fader3" event ("type" or "type,parameter");
//  9. 0 without Shift or Alt flips the focused fader's sequence and goes on with step 12;
// 10. End asks a running AVI saving to finish;
// 11. Home, Insert, Delete and Pause edit the rotation and outline of the first fader's
//     block (the second's with focus 6): Home inverts the map once and turns the rotation
//     round (with Shift only inverts), Insert flips the rotation (Shift: rotate_add - 1,
//     not below 0), Delete stops it (Shift: rotate_add + 1, not above 255), Pause flips the
//     outline or, with Alt, turns the outline's fade round (Shift: flips the outline fade);
// 12. (fader focus) M flips the blur sequence; a blur mode's key without modifiers selects
//     it (blur_mode_select, recorded);
// 13. Tab without Ctrl or Alt asks for the swap of decks 0 and 1;
// 14. with Enter down, each of decks 0..3 whose state_name names a loaded module switches
//     to it ("source" event "deck,module"; close, then reset); state_name is then emptied.
void mixer_keyboard();

// The character callback of the open typed line: Backspace removes the last character,
// Enter is ignored, any other character is appended while the line holds fewer than 64.
void typed_line_char(int character);

extern uint8_t typed_line_enabled; // Right Ctrl+I: Enter opens and runs the typed line
extern int32_t state_browse_index; // the state file that state browsing inserted last
extern int32_t focus_right_time;   // engine ms of the last single Right Ctrl+Right, 0 after a double

// Engine start: the typed line closed and empty (its callback removed), the keyboard's
// switches and counters 0.
void mixer_keyboard_reset();

// Once per controller event, from the MIDI input's dispatch: each named control whose
// controller is the event's acts, in a fixed order (so that names sharing a controller all
// act, "midi_timeline_play" last), with the event's value v held to 0..127:
// - cross-fades, colorize colour, key band and outline colours: 2 v, 127 giving 255;
// - blur, time distortion, contrast, brightness, colorize, key levels, rotation speeds,
//   sequence delays and generator settings: v; the row effect's start, position and size
//   controls set their random part instead while Ctrl is held;
// - fader maps and the time distortion's map: the map row (fader_map_count - 1) v / 127;
// - outline, rotation, sequence, fader_map_3rd and monoscope switches flip; rotation
//   directions are negated (0 stays 0);
// - "midi_snap_screen", "midi_snap_state": the request, and the icon's flash while the GUI
//   is shown; "midi_save_avi": saving starts with a new file (state 1, frame 0) or, while it
//   runs, is asked to finish (state 2); "midi_timeline_play": timeline_toggle.
// Switches, negations and actions act on every message, whatever its value.
void mixer_midi_apply();

// ---- Switches of the mixer's keyboard and MIDI controls ---------------------------------

extern int32_t master_volume_percent; // 0..100
extern uint8_t info_display;          // the debug overlay is switched on
extern uint8_t cursor_display;        // the mouse cursor icon is switched on

// The typed record line: open is not 0 while the line is open.
struct typed_record_line {
    uint8_t open;
    char text[65];
};
extern typed_record_line typed_line;
