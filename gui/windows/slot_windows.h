// slot_windows.h: the source and tool slot windows, the operator's look into the decks.
//
// Two views side by side (view 0 left, view 1 right, each 47 x 33 cells at row 62) show one
// deck each: which module runs in it, a list to choose another source or tool, none/init,
// speed and solo, copy/swap/roll of decks 0..3, and the module's own panel nested in the
// lower part. Each view is a stack of five panels of which only the one of its deck is open:
//   "SOURCE 1", "SOURCE 2", "SOURCE 3", "SOURCE M"  decks 0..3 ("down", "up", "right", "master")
//   "TOOL"                                          deck 4 ("tool") left, deck 5 ("tool2") right
// plus "NONE" (empty deck: a dotted cross) and "EFFECT NO GUI" (a module without panels: a
// white cross), which the views nest in place of a module panel. The deck tabs, the Alt+F1..F4
// keys and the "lock" switch sit in one row above each view ("SLOT TABS", "SLOT TABS R").
// The lock is the posteffects windows' link byte (pfx_slot_link.linked, pfx_windows.h):
// while it is set, a deck 0..3 chosen in the left view chooses that deck's posteffects
// channel, and a channel chosen there chooses the deck here.
//
// How to call: after the GUI started and the modules loaded, gui_source_panels_build() once
// (message 11 to every loaded module; their panels go into the registry rows), then
// slot_windows_build(0) and slot_windows_build(1). Deck choices then go through
// slot_deck_select / slot_deck_select_right. Copy, swap and roll are not done here: they are
// handed to the engine frame through slot_links.deck_op_request.
//
// Module panels are shared by every deck that runs the module: each pass over such a panel
// loads the view's deck instance into the module's working state first and stores it back
// after (slot_state_load_left/_right, slot_state_store_left/_right).
//
// Limits: everything runs on the thread that runs the GUI passes, without locks; choosing a
// source or tool closes and resets the deck at once.
#pragma once

#include "gui/panel.h"

#include <cstdint>

struct slot_state_block {
    uint8_t with_pfx[2];    // "+p" per view: copy, swap and roll take the posteffects channels
    uint8_t with_master[2]; // "+sm" per view: roll includes the master deck
    uint8_t deck_a[2], deck_b[2]; // per view, the decks of copy and swap: 0..3 (s1, s2, s3, sm)
    int32_t view_deck[2];   // the deck row each view shows, 0..5
    int32_t active_view;    // the view the last pass, callback or selection worked on
    char slot_label[2][32]; // each view's module label: the raw glyph bytes 151 and 165
                            // around the short name, at most 29 bytes
    int32_t shown_module[2]; // registry row whose panel each view nests; -1 none
};
extern slot_state_block slot_state;

// The panels of one view.
struct slot_view_panels {
    panel source[4]; // SOURCE 1, SOURCE 2, SOURCE 3, SOURCE M
    panel tool;      // TOOL
    panel none;      // NONE
    panel nogui;     // EFFECT NO GUI
    panel empty;     // nested when a module built no panel for this view (right view only)
    panel tabs;      // SLOT TABS / SLOT TABS R
};
extern slot_view_panels slot_views[2];

// The panel sequence the run-mode screen opens from: SOURCE 1..M of view 0 (0..3), of view 1
// (4..7), TOOL of view 0 (8), TOOL of view 1 (9); null for other indexes.
panel *slot_panel_sequence(int32_t index);

// The registry row of every entry of the source and tool lists, each ended by -1 (shared by
// both views; filled by slot_windows_build).
constexpr int32_t slot_list_max = 20;
extern int32_t slot_source_map[slot_list_max + 1];
extern int32_t slot_tool_map[slot_list_max + 1];

// What the views need of the engine: the frame's deck operation (view 0/1; operation 1 copy
// src onto dst, 2 swap, 3 roll decks 0..2, or 0..3 with rotate_four; with the posteffects
// channels when with_pfx is set). Null: not done.
struct slot_links_block {
    void (*deck_op_request)(int32_t view, uint8_t operation, uint8_t with_pfx, uint8_t rotate_four, uint8_t src,
                            uint8_t dst);
};
extern slot_links_block slot_links;

// The deck tabs' picture "wendarolith\gui\wslot_tabs.tga": 284 x 16, the five tabs
// selected in rows 0..7 and unselected in rows 8..15.
extern struct picture slot_tabs_picture;

// Builds the panels of view 0 or 1 (once per view; a second call does nothing): creates and
// registers the five deck panels and the tab row, lists the loaded sources and tools, and
// opens the panel of the view's deck.
void slot_windows_build(int32_t view);

// Message 11 to every loaded registry row; the answer's two panels (either may be null) go
// into the row's panels, the first for the left view, the second for the right one, with
// the load/store callbacks of their view.
void gui_source_panels_build();

// Deck choice of the left view: n 0..4 a deck, 5..9 deck n - 5 chosen by the posteffects
// windows (the tab follows, the posteffects windows are not called back). Other n: nothing.
// The build makes it the posteffects windows' pfx_slot_link.deck_select.
void slot_deck_select(int32_t n);
// The same for the right view; its tool deck is deck 5 (n 4 selects deck 5).
void slot_deck_select_right(int32_t n);
// The key item: Alt+F1..F4 choose decks 0..3 in the left view.
void slot_deck_keys();

// Pass brackets of the deck panels and the module panels.
void slot_state_load_left();
void slot_state_load_right();
void slot_state_store_left();
void slot_state_store_right();

// The panel open in the view for its deck.
panel *slot_open_panel(int32_t view);
// The panel nested in the view (NONE, EFFECT NO GUI, a module's panel or the empty one).
panel *slot_nested_panel(int32_t view);

// Item callbacks (tested directly; the tables bind them).
const char *slot_deck_label(int32_t arg, uint8_t *force);
const char *slot_module_label(int32_t arg, uint8_t *force);
int32_t slot_source_get(int32_t view);
int32_t slot_tool_get(int32_t view);
void slot_source_set(int32_t entry);
void slot_tool_set(int32_t entry);
void slot_clear_click(int32_t label);
int32_t slot_speed_get();
void slot_speed_set(int32_t speed);
int32_t slot_solo_get();
void slot_solo_set(int32_t index);
void slot_deck_op_click(int32_t view, int32_t label);
