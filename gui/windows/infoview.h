// infoview.h: the info view "INFOVIEW", a window of 19 x 6 cells (152 x 48 pixels) at
// column 61 + 20 x gui_wide (gui_state.main_view_column), row 89 of the run-mode screen.
//
// A strip of five tabs selects what its 148 x 35-pixel area shows:
//   page 0  the output frame's colour histogram     drawn every frame
//   page 1  nothing (black)                         drawn on a page change
//   page 2  the five latest past events             drawn when the event list gains one
//   page 3  five lines of the log, wheel scrolls    drawn when the log gains a line or scrolls
//   page 4  the MIDI monitor ("NO MIDI PRESENT"     drawn when a monitor line arrives
//           while no MIDI input is open)
// The tab strip is "wendarolith\gui\winfoview_sel.tga" (152 wide: rows 0..6 the tabs
// selected, 7..13 unselected; a 3 x 7 separator at (32, 0)).
//
// Call infoview_build once after the GUI started: it makes the pictures and the tables,
// builds, registers and opens the panel.
//
// Threads: the view draws on the GUI's thread. The log is read under the log's lock. The
// event list belongs to the core thread, which takes no lock over it: its frame step calls
// infoview_events_copy, which copies the lines page 2 shows under the view's own lock, and
// the page draws from that copy.
#pragma once

#include "gfx/histogram.h"
#include "gfx/picture.h"
#include "gui/panel.h"

#include <cstdint>

extern panel infoview_panel;

extern int32_t infoview_page;       // 0..4, 0 at start; kept while the window is closed
extern int64_t infoview_last_head;  // identity of the page source's newest entry when drawn;
                                    // -1 after a page change, 0 after a scroll
extern int32_t infoview_log_scroll; // log lines skipped back from the newest, 0 or more

extern picture infoview_tabs_picture;      // the tab strip
extern picture infoview_text_picture;      // 152 x 35 grey, pages 1 to 4
extern picture infoview_histogram_picture; // 152 x 42 32-bit, page 0
extern bgr_histogram infoview_histogram;

// Histogram bin shown in area column j: j x 255 / 147.
extern int32_t infoview_bin_of_column[148];
// Shade of the histogram pixel in area row i (0 top .. 33 bottom) for a bar of height k
// (0..33), with r = 33 - i: 0 when k < r; 255 (k - r) / (k + 1) for bars up to 15;
// 14 + 16 (k - r) in the top 16 rows of a taller bar, 255 below them.
extern uint8_t infoview_bar_shades[34][34];

// Makes the pictures and tables, creates "INFOVIEW", registers and opens it. Only the first
// call builds.
void infoview_build();

// The tab callback: shows page i.
void infoview_page_select(int32_t i);

// Mode callback: 2 every update pass (re-arms the page when its source changed), 4 every
// input event (the wheel scrolls the log on page 3; Ctrl steps by five).
void infoview_watch(int32_t mask);

// The window's outline in the page's colour and the tab separators (item-origin pixels).
void infoview_frame_draw(int32_t x, int32_t y, custom_item *d);

// The page's content, shown at (x + 2, y + 12).
void infoview_page_draw(int32_t x, int32_t y, custom_item *d);

// Called on the thread that changes the event list, once a frame (the core thread's frame
// step), with the engine time: when the view is built and its tail changed or the view asked
// for it (a page change), copies the up to five latest events at or before now_ms for page 2.
void infoview_events_copy(int32_t now_ms);
