#include "faders/faders.h"

// The fader types are not part of this build yet: nothing to read or allocate.
void faders_init() {}
