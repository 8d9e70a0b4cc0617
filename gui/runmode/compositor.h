// compositor.h: the run-mode screen, the operator screen of a live performance, composed once
// per frame onto a display surface.
//
// The screen: the output preview (640 x 480 pixels at x = 160 x gui_wide, y = 0) with a strip
// of 160 x gui_wide pixels left of it (together the preview area), and the GUI windows around
// and over it: OUTPUT PREVIEW (gui/runmode/output_preview.h), MIXER ALL, UPBAR, PRESETS and
// TIMELINE while their flags are set, INFOVIEW, MENU / STRUCTURE / ABOUT over the preview while
// shown, the posteffects window of pfx_gui_channel and the two slot views. gui_wide is
// gui_state.main_view_column.
//
// How to call: start the GUI (gui_start) at the screen's size with mouse_clamp_width/height the
// size of the whole surface, start the engine's modules and posteffects, call
// gui_runmode_windows_build once, gui_runmode_start, optionally gui_runmode_cursor_set, and set
// gui_state.full_redraw_countdown to redraw_count so that the first frames draw every window.
// Then per frame paint the output preview into the surface (the compositor never restores
// what lies under the cursor there) and call gui_compose_frame. No part of the program opens
// this screen: the shell shows only the setup screen.
//
// Everything runs on the thread that runs the GUI; no locks.
#pragma once

#include <cstdint>

// The compositor's own values beside gui_state.
struct gui_runmode_block {
    int32_t surface_offset;       // pixels from the surface start to the GUI origin
    int32_t first_clear_count;    // frames that still clear the whole surface first (1 at start)
    uint8_t background_on;        // clearing copies background_pixels instead of filling 0
    const uint32_t *background_pixels; // mouse_clamp_height rows of mouse_clamp_width pixels
    // The software cursor, drawn on full-screen surfaces only (dirty_mode 0). Pixels of the
    // value 0xFF000000 are transparent.
    int32_t cursor_width, cursor_height;
    const uint32_t *cursor_pixels; // rows of cursor_width
    // Four save slots of what lies under the cursor, one per display buffer: consecutive
    // frames on one surface pointer alternate between two slots (a flip chain behind one
    // pointer), other GUI origins take slots of their own, the fifth and later share slot 3.
    int32_t cursor_slot;                  // the slot of this frame, 0..3
    uintptr_t cursor_slot_surface[4];     // GUI origin each slot serves; cursor_slot_free
    int32_t cursor_slot_x[4], cursor_slot_y[4]; // where the cursor was drawn; x -1: nothing
    uint32_t *cursor_slot_buffer[4];      // cursor_width x cursor_height pixels each
    const uint32_t *previous_surface;     // the surface of the previous frame
};
extern gui_runmode_block gui_runmode;
constexpr uintptr_t cursor_slot_free = ~uintptr_t{0};

// Optional windows no part of the program shows: the PRESETS window while presets_shown is set
// (timeline_shown, gui/windows/timeline_editor.h, does the same for TIMELINE).
extern uint8_t presets_shown;

// Puts the compositor back to its start: the next frame clears first, every slot is free with
// nothing to restore, no previous surface. The cursor picture and background stay.
void gui_runmode_start();

// The cursor picture (w x h pixels, kept by the caller) and four save buffers of its size,
// allocated and counted; earlier buffers are released. False (and no cursor) when the size is
// not positive or memory ran out.
bool gui_runmode_cursor_set(const uint32_t *pixels, int32_t w, int32_t h);

// Builds every run-mode window once through its own builder (mixer, toolbar, presets,
// timeline, info view, MENU, STRUCTURE, ABOUT, posteffects windows, the modules' panels, both
// slot views and the output preview) and closes the ones whose flags do not show them, so
// that gui_open_all_windows decides what is on screen. The posteffects module must have had
// its message 0 and the modules theirs. Later calls build nothing new.
void gui_runmode_windows_build();

// The screen rebuild: opens every run-mode window in this order (a later window's cells cover
// an earlier one's): OUTPUT PREVIEW, MIXER ALL, UPBAR, PRESETS if presets_shown, TIMELINE if
// timeline_shown, INFOVIEW, MENU / STRUCTURE / ABOUT if shown, the posteffects window of
// pfx_gui_channel (none for a value outside 0..3), then with d the deck of the active slot
// view the panels d and 4 + d of slot_panel_sequence, and the two slot tab rows. Both slot
// views rebuild their module panels at their next update. Windows never built are skipped.
// No window flag changes.
void gui_open_all_windows();

// One frame of the run-mode screen on a surface (its first pixel), with the GUI origin offset
// pixels from it and pitch bytes per row (stepped with its two low bits cleared):
//  - nothing at all once the run state is quit (2);
//  - the first frame clears the whole surface (mouse_clamp_width x mouse_clamp_height from the
//    surface start) and, on a full-screen surface, ends there; windowed, it reports the whole
//    GUI as one dirty rectangle and goes on;
//  - full-screen: the old cursor of this frame's slot is put back where it lay outside the
//    preview area;
//  - the update pass of every shown panel runs with channel pfx_gui_channel's posteffects
//    state in the working state; while gui_state.full_redraw_countdown is not 0 the frame first
//    clears the surface and every text cell and rebuilds (gui_open_all_windows), counting down;
//  - while MENU, STRUCTURE or ABOUT is shown the cells of their rectangle are drawn
//    translucent; the changed cells are drawn; while STRUCTURE is shown its diagram is drawn;
//  - full-screen: what lies under the cursor is saved into the slot and the cursor drawn.
// The cursor is cut to the surface (mouse_clamp_width x mouse_clamp_height from its start).
void gui_compose_frame(uint32_t *surface, int32_t offset, int32_t pitch);
