// input.h: the input state that the frame thread fills every frame, the copies that deck
// renders read, and the saved mouse state of the eight mouse layers.
#pragma once

#include <cstdint>

struct input_block {
    int32_t kind;        // -1 none, 1 key released, 2 key pressed, 3 mouse, 4 MIDI
    int32_t mouse_x;     // frame pixels
    int32_t mouse_y;
    uint8_t button1, button2;
    int32_t wheel;
    uint8_t wheel_button;
    uint8_t input_key;   // virtual-key code
    int32_t input_scan;  // scan code
    uint8_t input_ctrl, input_lctrl, input_rctrl; // either, left, right Ctrl held
    uint8_t input_alt, input_lalt, input_ralt;    // either, left, right Alt held
    uint8_t input_shift;                          // either Shift held
    uint8_t input_win;
    uint8_t input_enter;
    uint8_t modifier_mask; // 0x01 Shift, 0x02 Ctrl, 0x04 left Ctrl, 0x08 right Ctrl, 0x10 Alt,
                           // 0x20 left Alt, 0x40 right Alt, 0x80 left Windows key
    uint8_t caps_toggle;   // flips on each Caps Lock press
    // The MIDI relative controller banks of the current controller event (kind 4): one bank
    // of eight per deck row 0..3, entry row * 8 + k, each a signed step and a changed flag.
    int8_t relative_delta[32];
    uint8_t relative_changed[32];
};

// Clears the MIDI relative knobs of an event: all 32 changed flags and the steps of the
// first two banks (entries 0..15). A step counts only while its flag is set.
void input_relative_reset(input_block &in);

// The one input state. The frame thread fills it from the shell's queues at the start of
// every frame, while no deck renders; code on the frame thread reads and writes it directly
// (key tests, the debug overlay, messages 2 and 3). Render workers never write it.
extern input_block input_state;

// The input state the calling code sees: inside a deck render (input_render_copy) the
// render's own copy, elsewhere input_state itself.
input_block &input_current();

// While it lives, input_current() on the constructing thread is a copy of input_state taken
// at construction. Every deck render holds one, and selects its deck's mouse layer into it:
// renders on different threads see the same keys and mouse and never write each other's
// state or the frame thread's. Copies nest; each restores the view it found.
class input_render_copy {
public:
    input_render_copy();
    ~input_render_copy();
    input_render_copy(const input_render_copy &) = delete;
    input_render_copy &operator=(const input_render_copy &) = delete;

private:
    input_block copy_;
    input_block *previous_;
};

// The hook flags of the current key (the extended flag is bit 0), kept by the shell's
// per-frame keyboard handling.
extern int32_t input_key_flags;

// One saved mouse state; the eight layers are selected by mouse_layer_select.
struct mouse_layer {
    int32_t x, y;
    int32_t wheel;
    uint8_t button1, button2, wheel_button;
};
extern mouse_layer mouse_layers[8];

// Copies mouse layer 0..7 (x, y, wheel and the three button bytes) into input_current(),
// changing no other field and not the layer. -1 stands for the layer of the current mixer
// mode: modes 0..8 use layers 0, 3, 4, 5, 6, 1, 2, none, 7, a mode above 8 layer 1; mode 7
// has no single layer and loads nothing. Any other layer number loads nothing.
void mouse_layer_select(int32_t layer);

// What the output shows (the mixer's view): 0 the final mix, 1..4 decks 0..3 alone, 5 the
// first fader's result, 6 the second fader's, 7 the quad view, 8 the tool deck.
extern uint8_t mixer_mode;

// The mouse layer of the current view: 0, 3, 4, 5, 6, 1, 2, -1 (none), 7 for modes 0..8,
// and 1 for any higher mode.
int32_t mixer_mode_layer();
