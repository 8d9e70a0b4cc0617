// engine.h: engine start and stop, and the settings they read from the configuration.
//
// engine_init brings the engine from a filled configuration table to a state in which
// modules can be loaded and frames stepped: it clears the settings, allocates the frames
// (engine_start), reads the display, output, frame-rate, recording and rendering keys and
// sets up the graphics tables, fonts, faders, mixer, MIDI map, launcher presets and timeline
// in that order, and loads the output pass picture (output_shader, mixer/mixer.h).
// engine_stop saves the recorded events and shuts the modules down.
// All of it runs on the core thread before the render workers start or after they end.
#pragma once

#include "core/engine_settings.h"

#include <cstdint>

// Once, on the core thread, with the configuration filled and render_size set.
void engine_init();

// Seeds the core thread's generator, allocates the engine's frames, loads a "replay"
// script and reads the folder and AVI keys. Called by engine_init only.
void engine_start();

// Installs the engine's clock, frame requests, about-screen source, combos and the mixer
// keyboard into records_links (records/records.h). Called by engine_init.
void engine_records_links_install();

// Installs the frame requests, the GUI's icon flashes and redraw, the timeline's toggle and
// the record line parser into mixer_links (mixer/mixer.h), leaving the entries of the MIDI
// input and the shell as they are. Called by engine_init.
void engine_mixer_links_install();

// Saves the events to "record" (unless "norecord") and shuts the modules down.
void engine_stop();

// The 27 frames engine_start allocated, in allocation order (null where allocation failed).
constexpr int engine_frame_count = 27;
uint32_t *engine_frame_buffer(int index);
