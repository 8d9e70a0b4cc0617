// gui.h: the operator GUI's state, its input event and the entries the shell calls.
//
// The GUI is a character-cell screen drawn into a 32-bit surface that its caller owns
// (pixels, pitch): a text grid of 8 x 8 cells with inline markup (gui/text_grid.h), straight
// drawing and blits that report dirty rectangles (gui/draw.h), and panels of items
// (gui/panel.h). Everything runs on the thread that runs the GUI frame; no locks.
//
// Item code runs with gui_state's origin_col/origin_row set to the item's top-left cell and,
// for input, gui_event.x/y relative to the item's top-left pixel: it prints with gui_printf,
// tests the mouse with gui_mouse_in and, to start a drag, sets gui_state.capture_active (and
// clears it when button 1 is no longer held). A change is drawn on redraw_count frames.
#pragma once

#include "gui/draw.h"
#include "gui/panel.h"
#include "gui/text_grid.h"

#include <cstdint>

// Set to 1 to flash the GUI's screenshot icon (the frame step does so for every screenshot
// while the GUI is shown).
extern uint8_t gui_snap_icon_flash;

// Set to 1 to flash the GUI's state-snapshot icon.
extern uint8_t gui_state_icon_flash;

// The deck rows that the GUI's two source panels edit are gui_source_panel_rows
// (core/decks.h), which the deck renders read.

// The GUI's input event, one global that the shell fills before it routes the event.
struct gui_event_block {
    int32_t kind; // 0 mouse, 1 key, 3 application command, 4 character, 5 MIDI
    int32_t x, y; // GUI pixels; while an item is called, relative to its top-left pixel
    uint8_t button1_held, button2_held;
    uint8_t button1_pressed, button2_pressed; // down now, up at the previous mouse event
    int32_t wheel;    // wheel steps of this event, positive away from the user
    uint8_t button3;  // middle button held
    int32_t vk;       // virtual-key code
    int32_t scan;     // scan code (low byte)
    int32_t app_command;
    int32_t character;
    uint8_t midi_controller, midi_value;
    uint8_t ctrl, alt, shift; // held
};
extern gui_event_block gui_event;

// The GUI's values. The shell sets width and height before gui_setup_init and reads or sets
// the fields up to dirty_mode; the rest are the GUI's own.
struct gui_state_block {
    int32_t width, height;                 // the GUI surface in pixels
    int32_t display_width, display_height; // display mode of a display that shows the GUI
    int32_t redraw_count;                  // renders a change is drawn (2: one per flip buffer)
    int32_t full_redraw_countdown;
    int32_t main_view_column;              // the main view's left edge is 160 x this
    int32_t mouse_area;                    // 0 none, 1 main view, 2 deck previews
    int32_t mouse_slot;                    // over the deck previews: 10 + the mouse layer of
                                           // the preview (6, 5, 4, 3 from the top); else 0
    uint8_t overlay_panels[2];             // the toolbar's two overlay panels are shown
    uint8_t key_capture;                   // a GUI item holds the keyboard
    uint8_t dirty_mode;                    // every change of the surface is reported as a
                                           // dirty rectangle (windowed output)

    uint32_t *surface_pixels;              // the surface of this frame, rows top down
    int32_t surface_pitch;                 // bytes per surface row
    int32_t mouse_clamp_width, mouse_clamp_height;
    int32_t clip_x0, clip_y0, clip_x1, clip_y1; // the blits' clip rectangle, inclusive
    int32_t mouse_x, mouse_y;              // GUI mouse position in pixels
    int32_t origin_col, origin_row;        // top-left cell of the item being called
    int32_t panel_cols, panel_rows;        // size of the panel being processed
    uint8_t capture_active;                // an item holds the mouse for a drag
    uint8_t capture_taken;                 // an item was captured during this event
    panel_item captured_item;              // its copy: column, row hold its top-left pixel
    panel *capture_panel;
    panel_node *active_panels;             // registered panels, in registration order
};
extern gui_state_block gui_state;

// mouse_x, mouse_y = x, y clamped to the mouse clamp size. The shell calls it before each
// mouse event.
void gui_mouse_set(int32_t x, int32_t y);

// 1 when x0 <= event x <= x1 and y0 <= event y <= y1 (item-relative pixels, ends included).
int gui_mouse_in(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Starts the GUI at the size the shell set (width, height): clears the event and the GUI's
// own state (the surface and the registered panels stay), turns dirty rectangles on, sets
// the mouse clamp and clip rectangle to the size, the panel size to the whole grid, the mouse
// to (512, 384) and redraw_count to 2, makes the text grid (grid_init) and the pattern
// picture. The start of gui_setup_init.
void gui_start();

// ---- The GUI frame and input routing ---------------------------------------------------------
//
// The setup loop of the shell: set gui_state.width/height, call gui_setup_init once, then
// per frame route each event (fill gui_event, gui_input), call gui_render_frame and copy the
// reported rectangles to the window with gui_dirty_rects_copy (gui/draw.h). The list is
// emptied by that copy, never before the frame, so what items change while input is routed
// reaches the window in the same pass.

// What a higher layer lends the GUI: the builder of the setup screen ("SETUP MAIN"), which
// the setup launcher installs; null builds no screen. The engine's frame rate: the rate
// measured over the last frame, which the toolbar shows and sets to 25.0 when fixed-rate
// timing goes on, and the mean of every frame's rate so far (null: 0).
struct gui_links_block {
    void (*setup_screen_build)();
    float *fps_measured;
    float (*fps_average)();
};
extern gui_links_block gui_links;

// The posteffects channel 0..3 that the posteffects windows work on (0 until they choose
// one): its state is loaded into the posteffects working state around every routed event
// and stored back after, once the channels exist.
extern int32_t pfx_gui_channel;

// Logs "> gui setup < init", starts the GUI (gui_start) with the display size set to the
// GUI size and no text entry's edit pending, then calls gui_links.setup_screen_build when
// the launcher installed one. The flag has no effect.
void gui_setup_init(uint8_t flag);

// One GUI frame on the given surface (pitch in bytes): the changed text cells are drawn,
// then every shown registered panel gets its update pass. The second argument has no
// effect.
void gui_render_frame(uint32_t *pixels, int32_t unused, int32_t pitch);

// Routes gui_event. Key and application-command events (kinds 1 and 3), while no item holds
// the keyboard, go to the visible key items (type 20) of every shown panel, without a hit
// test. Every other event goes to the captured item alone while a drag runs (position
// relative to it, negative to the left and above); otherwise to every visible item of every
// shown panel that contains the position, in registration order, until an item starts a
// drag. The event position, origin and panel size are put back afterwards.
void gui_input();

// Formats (1024-byte buffer, longer output cut) and prints the result as markup at cell
// (origin_col + dx, origin_row + dy). The result is not formatted again: '%' shows as '%'.
void gui_printf(int32_t dx, int32_t dy, const char *format, ...) __attribute__((format(printf, 3, 4)));
