// presets_window.h: "PRESETS", the launcher preset banks as pages of 8 x 8 thumbnails
// (47 x 54 cells at column 129 + 20 x gui_wide, row 5). A click picks a preset, a right
// click marks or unmarks it; with timeline mode on every pick is also appended to the
// timeline list at the editor's cursor. "update" saves the engine state into the last
// picked preset's file, "replac" puts that preset into the selected timeline entry.
// timeline_add_preset and preset_grid_refresh serve the grid controller and the state
// snapshot whether or not the window was built.
#pragma once

#include "gui/panel.h"

#include <cstdint>

extern panel presets_panel;
extern int32_t preset_page;              // the shown bank, 0..7
extern const char *preset_last_name;     // the last picked preset's name, null before a pick
extern uint8_t preset_last_bank, preset_last_slot;
extern uint8_t preset_timeline_mode;     // picks are appended to the timeline

// What the window asks of the engine above it: a state snapshot into the named file at the
// next frame (null: a new time-stamped name). Null until the engine lends it.
extern void (*preset_snap_request)(const char *path);

void presets_window_build();

// While timeline mode is on: appends the launcher preset of that name to the timeline list;
// nothing when no slot holds the name or the list is full.
void timeline_add_preset(const char *name);
// The grid draws all its cells again on the next passes.
void preset_grid_refresh();
void preset_page_set(int32_t page);

// The grid's callbacks (cell i is slot i of bank preset_page) and the window's.
int32_t preset_cell_exists(int32_t cell);
int32_t preset_cell_hit(int32_t cell, int32_t x, int32_t y);
void preset_cell_draw(int32_t cell, int32_t exists, int32_t x, int32_t y, int32_t hovered);
void preset_cell_click(int32_t cell, int32_t hit, int32_t button);
const char *preset_last_text(int32_t arg, uint8_t *force);
void preset_update_click();
void preset_replace_click();
void presets_background_draw(int32_t x, int32_t y, custom_item *d);
