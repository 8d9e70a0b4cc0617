// overlay_windows.h: the three windows that lie over the run-mode screen's output preview,
// each 80 x 60 cells at column 20 x gui_wide (gui_state.main_view_column), row 0:
//   "MENU"       the runtime settings: frame-rate limit, automatic screenshots, video rate,
//                scanline blanking, output shift and scanlines (ranges from the render size),
//                the AVI, screenshot and state folders, and MIXER RESET / RESET ALL / MIDI INIT
//   "STRUCTURE"  the render pipeline as a diagram of boxes (sources, posteffects, the three
//                mixes, the final stage, the output) for the "master with fx" and "master
//                last" switches, which it also edits
//   "ABOUT"      the engine's name, render size, cores, configuration, memory and average
//                frame rate
// At most one is shown: the toolbar's buttons open and close them and keep them exclusive
// through the three flags (gui/toolbar/toolbar.h). Build each once, after the GUI started
// and the render size is set; the builders register the panels but do not open them.
#pragma once

#include "gui/panel.h"

#include <cstdint>

extern panel menu_panel;
extern panel structure_panel;
extern panel about_panel;

// Set while the window is shown; the run-mode compositor gives its cells a translucent
// background, and draws the diagram every frame while STRUCTURE is shown.
extern uint8_t menu_shown;
extern uint8_t structure_shown;
extern uint8_t about_shown;

// What the MENU window edits that the engine keeps above the GUI: the automatic screenshot
// switch and its period in seconds. The engine lends them before the window is built; until
// then the window edits bytes of its own, which nothing reads.
struct menu_links_block {
    uint8_t *auto_snap;
    int32_t *auto_snap_period;
};
extern menu_links_block menu_links;

void menu_window_build();
void structure_window_build();
void about_window_build();

// The MENU window's buttons: 0 MIXER RESET (mixer_reset), 2 MIDI INIT (closes the MIDI
// inputs; nothing opens them again), 1 RESET ALL and anything else nothing.
void menu_reset_click(int32_t i);

// One box of the structure diagram.
struct structure_node {
    int32_t kind;      // 0..3 source of deck 0..3, 4..7 posteffects of channel 0..3, 8..10 mix of
                       // fader 1..3, 11 final stage, 12 output; -1 ends a table
    int32_t column;    // 0..7
    uint8_t colour[4]; // R, G, B of its outline and connectors
    int32_t input_a;   // kind of the first node feeding it
    int32_t input_b;   // kind of the second, -2 none
    int32_t spare;
    int32_t x, y;      // screen pixels, set by every drawing
};

// The four tables, indexed by master_last * 2 + master_with_fx.
extern structure_node *const structure_tables[4];

// Draws the diagram of the table the two switches choose (every frame while STRUCTURE is
// shown): the boxes with their labels and contents, connectors from their inputs, and a
// dotted frame around the boxes of the focused layer.
void structure_diagram_draw();

// The ABOUT window's texts: the memory the engine holds, and the average frame rate.
const char *about_memory_text(int32_t arg, uint8_t *force);
const char *about_fps_text(int32_t arg, uint8_t *force);
