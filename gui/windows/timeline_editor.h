// timeline_editor.h: the timeline editor window "TIMELINE".
//
// The window shows the timeline list (records/timeline.h) on a time axis, one thumbnail per
// entry, with the play cursor and the two loop markers; transport buttons (play, stop, loop
// start and loop end at the cursor), the music and loop switches, time fields for the loop,
// the cursor and the shown duration, zoom ("scale") and scroll ("position") faders, a save
// button, and the one-row sub-panel "TIMELINE PRESET" that edits the selected entry (arrows,
// index, time, transition switch, time and kind, delete, active switch) and is shown only
// while an entry is selected. What the window edits lives in the records' editor model
// (timeline_view, timeline_selection, timeline_state); the window is its view.
//
// Build it once with timeline_editor_build, after the GUI started: it builds, registers and
// opens the panel. The run-mode screen opens it again while timeline_shown is set. Pictures
// come from the data pack: "wendarolith\gui\tml.tga" (title band), "tml_cur.tga" (marker
// heads), "tml_buttons.tga" (transport buttons), and the presets window's selection mark
// "pst_sel.tga" and placeholder thumbnail "pst_noicon.tga"; a picture that does not load is
// left out (the placeholder is then a plain grey square, so that entries stay visible).
//
// Everything runs on the thread that runs the GUI; no locks.
#pragma once

#include "gui/panel.h"

#include <cstdint>

// "TIMELINE": 196 x 16 cells at column 0, row 96 (1568 x 128 pixels).
extern panel timeline_editor;

// Set while the run-mode screen shows the window; nothing in the engine sets it.
extern uint8_t timeline_shown;

// Builds, registers and opens the window, and sets the view's scale 16, duration 300000 and
// loop end 60000. Only the first call builds; later calls do nothing.
void timeline_editor_build();

// Has the time axis drawn again (the time fields' change callback).
void timeline_bar_redraw();
