// pfx_windows.h: the operator's view of the posteffects chains.
//
// Four channel windows lie on top of each other at column 81 + 20 x gui_wide, row 5
// (47 x 54 cells): "POSTEFFECTS 1", "POSTEFFECTS 2", "POSTEFFECTS 3" for the channels of
// decks 0..2 and "MASTER POSTEFFECTS" for channel 3. Only the window of pfx_gui_channel
// (gui/gui.h) is open. Each shows a tab strip and one of five pages nested below it:
//   0 "POSTEFFECTS SET 1", 1 "POSTEFFECTS SET 2", 2 "POSTEFFECTS SET 3"  the effects'
//        switches and parameters, every item bound to a field of pfx_working_state
//   3 "POSTEFFECTS PIPELINE"  the chain order: effect labels dragged up and down
//   4 "POSTEFFECTS COMBO"     the 450 combo slots fifty a page, automatic change and fades
// The GUI's input routing loads the working state from channel pfx_gui_channel before each
// event and stores it back after it, so the pages edit that channel.
//
// Call posteffects_windows_build once after the GUI started and the posteffects module
// loaded (message 0): it loads the pictures, builds the nine panels, opens the current
// channel's window and installs the GUI's hooks of the posteffects module (labels of
// combos and of the pipeline, value limits, the reset layout).
#pragma once

#include "gfx/picture.h"
#include "gui/panel.h"
#include "posteffects/state.h"

#include <cstdint>

extern panel pfx_channel_panels[pfx_channel_count]; // the four windows, registered
extern panel pfx_page_panels[5];                    // the pages, reached by nesting only

constexpr int32_t pfx_page_set1 = 0, pfx_page_set2 = 1, pfx_page_set3 = 2, pfx_page_pipeline = 3,
                  pfx_page_combo = 4;

// Per channel window: the page chosen last (0..4).
extern int32_t pfx_page[pfx_channel_count];

// Set when the pipeline labels were laid out anew (by a reset); the PIPELINE page redraws
// its canvas and clears it.
extern uint8_t pfx_layout_changed;

// The source slot windows' side of the channel switch: while linked is set, a channel
// chosen here also chooses deck n + 5 there through deck_select, and their deck selector
// calls pfx_channel_select(n + 4) back. Null deck_select: no slot windows.
struct pfx_slot_link_block {
    uint8_t linked;
    void (*deck_select)(int32_t n);
};
extern pfx_slot_link_block pfx_slot_link;

void posteffects_windows_build();

// Points the posteffects module's GUI hooks at the windows (the build does it): combo labels
// from the combo loader, value limits when the picture list changes, the label layout on a
// reset, the map previews after a fader-map snapshot.
void pfx_gui_links_install();

// Switches the GUI to channel n (0..3), or to channel n - 4 for n 4..7 when the call comes
// from the slot windows' linked deck selector (which is then not called back): the working
// state goes back to the old channel and comes from the new one, title colour 14 takes the
// channel's tint, and only the new channel's window is open.
void pfx_channel_select(int32_t n);

// Shows page 0..4 in channel window 0..3.
void pfx_page_select(int32_t window, int32_t page);

// The key handlers of gui_event (kind 1, Alt held): F9, F10, F11, F12 choose SET 1, SET 2,
// SET 3, COMBO in the open window; F5..F8 choose channel 0..3 (a handler no window lists).
void pfx_page_keys();
void pfx_channel_keys();

// The RST button of every page: message 1 (reset) to channel pfx_gui_channel.
void pfx_reset_click();

// ---- The PIPELINE page ----------------------------------------------------------------------

// Moves the label of effect (0..59) of the working state to (x, y) on the canvas, held to
// the canvas; refused (false, nothing changes) when it would share a row with another label
// or touch one. An accepted move sorts the working state's effect order again.
bool pfx_pipeline_move(int32_t effect, int32_t x, int32_t y);

// ---- Labels, order and combo saving ---------------------------------------------------------

// The two name pictures of an effect (grey, width x 9): framed (name 255 in a frame of 200)
// and inverse (name 0 on 255); width = the name's width in font 0 + 3.
struct pfx_label_picture {
    picture framed;
    picture inverse;
    int32_t width;
};
extern pfx_label_picture pfx_label_image[pfx_effect_count];

// The width of effect i's label (its name in font 0 + 3), measured now.
int32_t pfx_label_width(int32_t effect);

// Writes the default pipeline positions of the 60 labels into state: effect i at row
// trunc(i x 5.983051) (59 at 353), in one of five columns by (i + 2) mod 5.
void pfx_labels_layout(pfx_state *state);

// (Re)draws the 60 pfx_label_image records.
void pfx_label_images_build();

// (Re)draws a combo slot's label picture (its name in font 0, 7 rows, 255 on 0).
void combo_label_make(int slot);

// Fits the ranges that depend on the frame size and on the loaded fonts, offset maps,
// fader maps and pictures; a count of 0 leaves its range as it was.
void pfx_gui_limits_fit();

// The name entry of the COMBO page (13 characters) and the description (39, no window
// shows it).
extern char combo_name_text[14];
extern char combo_desc_text[40];

// The SAVE button: saves channel pfx_gui_channel's state as a new combo named by the name
// entry, with an icon cut from the output frame at the mouse, and shows it on the COMBO
// page. A save that failed keeps the name in the entry; a successful one empties it.
// Returns the slot, or -1.
int combo_save_click();

// ---- The COMBO page -------------------------------------------------------------------------

// Redraws one cell (0..49) of the combo grid, or all of it for -1.
void combo_grid_redraw(int32_t cell);
// The page's Delete: the used slots of the page shown whose automatic-change byte is set
// are emptied (their files stay).
void combo_delete_click(int32_t row);
