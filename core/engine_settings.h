// engine_settings.h: the engine's settings, which engine_init (engine/engine.h) reads from
// the configuration and the decks, subsystems and shell read.
#pragma once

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
    char program_dir[256]; // the folder of the program's executable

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

    // Set by the core thread just before its first frame, never cleared afterwards.
    uint8_t frame_loop;
};
extern engine_settings_block engine_settings;
