#include "midi/midi.h"

// MIDI input is not part of this build yet: there is no map to build and no input to read.
void midi_mapper_init() {}
void midi_frame() {}
