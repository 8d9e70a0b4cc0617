// output_preview.h: "OUTPUT PREVIEW", the run-mode screen's window around the output preview
// (gui/runmode/compositor.h) that shows and selects the mixer mode (core/input.h: what the
// output shows and where the mouse goes).
//
// One panel at cell (0, 0), 81 + 20 x gui_wide columns by 62 rows, holds five items:
//   border   (custom, at the preview's top-left cell)  two-pixel lines right of and below the
//            preview in the colour of the mixer mode, dashed in four colours for mode 7;
//            drawn with the strip picture under the preview
//   mode bar (picture areas, at the preview's column, row 60)  nine buttons F1..F8 and TOOL
//   keys     (key handler)  Shift+F1..F8 choose the modes of the first eight buttons; Shift+F12
//            flips preview_key_toggle and asks for a screen rebuild when it goes off
//   markers  (custom, at the screen origin)  the mouse layers' positions drawn on the preview
//            (and on the deck previews of the left strip) while the mouse is over them
//   watcher  (mode callback on updates)  keeps the markers drawn while the mouse is over them
// The pictures come from the pack: "wendarolith\gui\wpreview_modes.tga" (519 x 18: the buttons
// selected in rows 0..8, unselected in 9..17), "wpreview_strip.tga" (640 x 8) and
// "wpreview_markers.tga" (cells of 11 x 11, cell i for mouse layer i, black transparent); one
// that does not load leaves its picture empty and is not drawn.
//
// Build once with output_preview_build after the GUI started; it registers and opens the
// panel. Everything runs on the GUI's thread.
#pragma once

#include "gfx/picture.h"
#include "gui/panel.h"

#include <cstdint>

extern panel output_preview_panel;

extern picture preview_modebar_picture;
extern picture preview_strip_picture;
extern picture preview_marker_picture;

// Set by a mode change, cleared by every drawing of the border (which draws the strip only
// while it is clear).
extern int32_t preview_border_pending;

// Flipped by Shift+F12; nothing else in the program reads it.
extern uint8_t preview_key_toggle;

// Mixer mode of each mode-bar button (and of Shift+F1..F8): F1 final mix, F2 the quad view,
// F3 fader, F4 fader2, F5..F8 decks 0..3, the ninth button deck 4.
extern const uint8_t preview_mode_table[9];

// The items' descriptors.
extern custom_item preview_border_item;
extern picture_areas_table<9> preview_modebar_item;
extern key_item preview_keys_item;
extern custom_item preview_markers_item;
extern mode_callback_item preview_watch_item;

void output_preview_build();

// The preview's picture inside the preview: its height ph = 640 / (render width / render
// height) in single precision, truncated, and its letterbox top py = (480 - ph) >> 1; measured
// at the first marker drawing after a reset.
struct preview_geometry {
    int32_t height, top;
};
preview_geometry preview_geometry_get();
void preview_geometry_reset();

// Callbacks. Button i (0..8) chosen: the mixer mode of the table, the border redrawn.
void preview_mode_select(int32_t i);
// The border at the preview's top-left pixel (x, y); the strip goes to the screen's x 0.
void preview_border_draw(int32_t x, int32_t y, custom_item *d);
// Key events (kind 1) with Shift held: F1..F8 (scan 0x3B..0x42) and F12 (0x58).
void preview_keys();
// The markers (x, y: the item origin, the screen origin); their input over the preview.
void preview_markers_draw(int32_t x, int32_t y, custom_item *d);
void preview_markers_input(int32_t x, int32_t y, custom_item *d);
// Mask 2 (update): re-arms the markers while the mouse is over a preview.
void preview_markers_watch(int32_t mask);
