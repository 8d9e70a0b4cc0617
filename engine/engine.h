// engine.h: engine start and stop, and the settings they read from the configuration.
//
// engine_init brings the engine from a filled configuration table to a state in which
// modules can be loaded and frames stepped: it clears the settings, allocates the frames
// (engine_start), reads the display, output, frame-rate, recording and rendering keys and
// sets up the graphics tables, fonts, faders, mixer, MIDI map, launcher presets and timeline
// in that order. engine_stop saves the recorded events and shuts the modules down.
// All of it runs on the core thread before the render workers start or after they end.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

struct engine_settings_block {
    // Displays: -1 none, 0 output, 1 GUI.
    int8_t display_primary;
    int8_t display_secondary;
    uint8_t gui_shown;          // the GUI is on a display
    uint8_t gui_single_display; // the GUI is on the primary display, no secondary display
    uint8_t gui_windowed;

    // Output.
    int32_t output_width, output_height;
    uint8_t output_nostretch;
    uint8_t output_keep_aspect;
    int32_t keep_aspect_left;
    int32_t scanline_start, scanline_end;
    int32_t output_shift_x, output_shift_y;
    picture output_shader; // no pixels unless a 32-bit picture of the render size loaded

    // Frame rate.
    uint8_t fps25;       // the fixed-step clock
    uint8_t fps_nolimit;
    int32_t fps_max;
    int32_t video_fps;   // fixed-step and AVI rate

    // Recording.
    uint8_t saveavi_state;  // 0 idle, 1 saving, 2 finish requested, 3 stop for lack of space
    int32_t saveavi_frame;  // frame counter of the current file
    int32_t split_seconds;
    uint8_t saveavi_nosplit;
    uint8_t saveavi_pal;
    uint8_t saveavi_wide;   // "saveavi_16:9"
    int32_t pal_x, pal_y;
    int32_t avi_x, avi_y, avi_width, avi_height;
    int32_t avi_offset;     // pixel offset of the AVI window in the output frame
    char avi_drive;

    // Folders.
    char snap_dir[256];
    char state_dir[256];
    char avi_dir[256];
    char program_dir[256];

    // Switches read elsewhere.
    uint8_t info_show;
    uint8_t interactive;
    uint8_t norecord;
    uint8_t app_switch_on;
    uint8_t mac_keyb;
    uint8_t master_with_fx;
    uint8_t master_last;
    int32_t render_cores; // 0, 2, 4, or 255 for "auto"
    uint8_t fast_kernels;
};
extern engine_settings_block engine_settings;

// Once, on the core thread, with the configuration filled and render_size set.
void engine_init();

// Seeds the core thread's generator, allocates the engine's frames, loads a "replay"
// script and reads the folder and AVI keys. Called by engine_init only.
void engine_start();

// Saves the events to "record" (unless "norecord") and shuts the modules down.
void engine_stop();

// The 27 frames engine_start allocated, in allocation order (null where allocation failed).
constexpr int engine_frame_count = 27;
uint32_t *engine_frame_buffer(int index);
