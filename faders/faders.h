// faders.h: the fader types and maps that cross between two deck frames.
#pragma once

#include <cstdint>

// Reads the fader map list and the maps and allocates the faders' deck frames (among them
// fader_tool_deck_frame, core/frames.h). Called once by engine_init after the graphics
// tables.
void faders_init();
