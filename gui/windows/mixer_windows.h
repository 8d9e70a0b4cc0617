// mixer_windows.h: the operator's view of the mixer state, at the bottom of the run-mode
// screen (column 0, row 62):
//   "MIXER FADER1", "MIXER FADER2", "MIXER FADER3"  one window per fader: cross-fade bar,
//        fader type grid, outline, rotation, key level, map preview and the cross-fade's
//        generator
//   "MIXER MASTER"  the master values (blur, time distortion, colour, keys, effect row)
//   "MIXER ALL"     the frame that nests them side by side, with the pad and key focus
//                   read-outs; 80 columns wide, 100 with the third fader column (gui_wide 1)
// Every item binds a field of mixer_state, so the mixer takes a change in its next frame;
// fader types and blur modes chosen here are recorded as "fader", "fader2", "fader3" and
// "blur" events. Call mixer_windows_build once after the GUI started and the faders loaded
// their maps; it registers and opens MIXER ALL.
#pragma once

#include "gui/panel.h"

#include <cstdint>

extern panel mixer_fader_panels[3]; // MIXER FADER1..3
extern panel mixer_master_panel;
extern panel mixer_all_panel;

// The window state beside the panels.
struct mixer_windows_block {
    struct picture map_preview[3];  // 8-bit grey 32 x 24: each fader's current map
    int32_t map_preview_shown[3];   // map index shown in each preview; -1 forces a new copy
    int32_t mix_flag[3];            // the MIX switches; nothing else reads them
    char label[3][96];              // the faders' type labels
};
extern mixer_windows_block mixer_windows;

void mixer_windows_build();

// The master window's colour strips, loaded by the build at their stored size: the
// colorize colour's "wmix_ccol.tga" (40 x 32 RGBA) and the key colour's "wmix_keycl.tga"
// (16 x 32). Missing, 8-bit or smaller pictures are drawn as far as they reach.
extern struct picture colour_strip_picture;
extern struct picture key_colour_strip_picture;

// One row of the fader type labels: every fader type in the order of the fader type table,
// the label printed in the window (ten cells), and its place in the type grid (-1 none).
struct fader_type_label {
    const char *name;
    const char *label;
    int32_t position;
};
extern const fader_type_label fader_type_labels[]; // ends with a null name

// Callbacks of the fader windows, per fader (fader 0..2 = fader 1..3).
const char *mixer_fader_label(int32_t fader);
int32_t mixer_fader_type_get(int32_t fader);
void mixer_fader_type_set(int32_t fader, int32_t position);
void mixer_map_wheel(int32_t fader, int32_t wheel); // wheel steps over the preview
void mixer_map_preview(int32_t fader, picture_item *d);
void mixer_map_invert();

// The focus read-outs of MIXER ALL.
const char *mixer_key_focus_label(int32_t arg, uint8_t *force);
const char *mixer_pad_focus_label(int32_t arg, uint8_t *force);

// Draws the windows' frame and rules at pixel (x, y), the top-left of MIXER ALL.
void mixer_background_draw(int32_t x, int32_t y, custom_item *d);
