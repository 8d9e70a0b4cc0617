// midi.h: the MIDI control map and the per-frame MIDI and grid-controller input.
#pragma once

// Builds the MIDI control map from the configuration. Called once by engine_init.
void midi_mapper_init();

// Handles this frame's MIDI and grid-controller input. Called by engine_frame.
void midi_frame();
