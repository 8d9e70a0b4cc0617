// gui.h: what the engine needs of the operator screens.
#pragma once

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
    int32_t x, y; // GUI pixels
    uint8_t button1_held, button2_held;
    uint8_t button1_pressed, button2_pressed; // down now, up at the previous mouse event
    int32_t wheel;
    uint8_t button3;  // middle button held
    int32_t vk;       // virtual-key code
    int32_t scan;     // scan code (low byte)
    int32_t app_command;
    int32_t character;
    uint8_t midi_controller, midi_value;
    uint8_t ctrl, alt, shift; // held
    uint8_t dragging;         // the GUI's mouse drag is in progress
};
extern gui_event_block gui_event;

// The GUI's values that the shell reads or sets.
struct gui_state_block {
    int32_t width, height;                 // the GUI surface in pixels
    int32_t display_width, display_height; // display mode of a display that shows the GUI
    int32_t redraw_count;                  // redraws per change
    int32_t full_redraw_countdown;
    int32_t main_view_column;              // the main view's left edge is 160 x this
    int32_t mouse_area;                    // 0 none, 1 main view, 2 deck previews
    uint8_t overlay_panels[2];             // the toolbar's two overlay panels are shown
    uint8_t key_capture;                   // a GUI item holds the keyboard
    uint8_t dirty_mode;                    // the GUI reports changed rectangles
};
extern gui_state_block gui_state;
