// tomel_editor.h: what the tomel source's own files share of the editor (not for others).
#pragma once

#include "sources/tomel/tomel.h"

// True while a brush written by the editor or a reset stands in the world at the working
// state's cursor, over the cell kept in saved_cell; false in a new world.
extern bool tomel_brush_in_world;

// The working brush into the world cell at the cursor coordinates (its reserved word kept).
void tomel_brush_write();

// The working state's saved_cell back into the world at the cursor coordinates.
void tomel_saved_cell_restore();

// The state's pickers from the three shades of its palette entry 0..32.
void tomel_pickers_load(tomel_state &st, int32_t entry);
