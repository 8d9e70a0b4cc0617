// faders.h: the fader types and maps that cross between two deck frames.
#pragma once

#include <cstdint>

// Reads the fader map list and the maps and allocates the faders' deck frames. Called once by
// engine_init after the graphics tables.
void faders_init();

// The frame the tool deck renders into while the output shows that deck (null until
// faders_init allocates it).
extern uint32_t *fader_tool_deck_frame;
