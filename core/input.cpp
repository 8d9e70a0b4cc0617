#include "core/input.h"

thread_local constinit input_block input_state = {};
mouse_layer mouse_layers[8] = {};
uint8_t mixer_mode = 0;

// Selecting saved mouse layers comes with the mixer's mouse routing, which is not part of
// this build yet: the input state stays as it is.
void mouse_layer_select(int32_t) {}
