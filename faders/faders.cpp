#include "faders/faders.h"

uint32_t *fader_tool_deck_frame = nullptr;

// The fader types are not part of this build yet: nothing to read or allocate.
void faders_init() {}
