// toolbar.h: the toolbar "UPBAR", the strip of icons at the top of the run-mode screen
// (47 x 5 cells at column 81 + 20 x gui_wide, row 0).
//
// It shows a frame-rate graph (80 x 31, one column a frame, coloured from red through yellow
// and green to white as the rate rises) with its read-out, the wall-clock time, switches for
// fixed-rate timing and the monoscope card, buttons for AVI recording (with the saved frame
// count), screenshots and state snapshots (animated when pressed), the buttons that show the
// MENU, STRUCTURE and ABOUT windows one at a time, and the quit button with its Y/N prompt
// ("fastquit" in the configuration quits on the first click). The buttons only set request
// flags and switches; the engine acts on them in its next frame. Icons come from the pack:
// "wendarolith\gui\ico_*.tga"; one that does not load leaves its picture empty.
//
// Call toolbar_build once after the GUI started. The screenshot animation follows
// gui_snap_icon_flash, the snapshot animation gui_state_icon_flash (gui/gui.h): whoever sets
// the flag starts it. Everything runs on the GUI's thread.
#pragma once

#include "gui/panel.h"

#include <cstddef>
#include <cstdint>

extern panel toolbar_panel;

// The pictures (32-bit).
extern picture toolbar_fps_graph;   // 80 x 31, every byte 64 at start
extern picture toolbar_fixed_button; // 16 x 16
extern picture toolbar_record_button; // 16 x 16
extern picture toolbar_shot_button; // 17 x 16
extern picture toolbar_snapshot_button; // 17 x 16
extern picture toolbar_quit_button; // 24 x 17

// Formats the rate into dest (size bytes, cut to fit) through format, which takes two
// strings: zeros and the number. The number is "%.1f" of the rate capped at 999, the zeros
// "0000" cut to 5 - its length, so that the value fills five characters: 22.5 gives "0" and
// "22.5", 7 gives "00" and "7.0", 1500 gives "" and "999.0". Returns the length written.
int gui_print_fps(char *dest, size_t size, const char *format, float rate);

// Builds the pictures and "UPBAR", registers and opens it. Only the first call builds.
void toolbar_build();

// The frame-rate read-out's two callbacks: the custom item keeps its five cells drawn every
// frame (x, y: the item's pixel origin), the text item formats the measured rate
// ("#05#%s#0d#%s#00#~169~~170~#02#FPS").
void toolbar_cells_refresh(int32_t x, int32_t y, custom_item *d);
const char *toolbar_fps_text(int32_t arg, uint8_t *force);

// The graph's update: scrolls it one column left and paints the measured rate into the new
// column; sets text colour 13 to the rate's colour.
void toolbar_fps_graph_update(picture_item *d);

// Clicks. Fixed rate: flips the switch; turning it on shows 25.0 fps until the next
// measurement. Record: asks to stop while saving (state 2), else starts (state 1, count 0).
// Screenshot and snapshot: the request and the button's animation. The window buttons
// (0 MENU, 1 STRUCTURE, 2 ABOUT): close the window when shown, else open it and close the
// others. Quit: the icon asks (or quits at once with "fastquit"); while asking, Y quits and
// N cancels.
void toolbar_fps_fixed_click();
void toolbar_record_click();
void toolbar_screenshot_click();
void toolbar_snapshot_click();
void toolbar_window_click(int32_t window);
void toolbar_quit_click();

// Every frame: the quit prompt's blinking Y/N and the icon's green pulse while a quit is
// asked, and its fade back to full green over 7 frames after a "no".
void toolbar_quit_update();
