// input.h: the current input state that the shell fills every frame, and the saved mouse
// state of the eight mouse layers.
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
};

// The current input state. Each thread has its own: the render workers select their deck's
// mouse layer into theirs without disturbing the core thread's or each other's.
extern thread_local constinit input_block input_state;

// One saved mouse state; the eight layers are selected by mouse_layer_select.
struct mouse_layer {
    int32_t x, y;
    int32_t wheel;
    uint8_t button1, button2, wheel_button;
};
extern mouse_layer mouse_layers[8];

// Copies mouse layer 0..7 (-1: the layer of the current mixer mode) into the calling
// thread's input_state.
void mouse_layer_select(int32_t layer);

// What the output shows (the mixer's view); 8 is the tool deck.
extern uint8_t mixer_mode;
