// overlays.h: the debug overlays that paint the engine's live state over a frame.
//
// Small text, one-pixel lines and 8-bit icons at fixed positions laid out for a 640 x 480
// frame: the record events up to now, the newest log lines, the decks' sources, the first two
// faders, a cross-fade gauge, MIDI monitor lines, the engine time, held modifier keys, the
// last captured key codes, the frame rate as a number and a scrolling graph, the typed record
// line, the quit prompt, the control switch and the input focus; a mouse cursor icon; and a
// ten-segment master volume meter. They only read engine state, apart from their own
// frame-rate history. Core thread only.
#pragma once

#include <cstdint>

// The frame-rate history of the graph: entry 0 the oldest, 127 the newest sample.
extern uint8_t fps_history[128];

// Clears the frame-rate history (engine_init).
void overlay_state_clear();
