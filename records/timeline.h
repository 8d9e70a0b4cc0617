// timeline.h: the timeline, a running order of presets with scene-fade transitions and music.
//
// The timeline list holds up to 1024 entries, each asking for one preset (a record script)
// to be inserted at one time, optionally with a scene-fade transition. Engine start reads it
// from the list file "timeline.ctd"; timeline_start turns its active entries into "insert"
// and "fx_scene_fade" events of the event list, sets the engine clock to the start time and
// starts the timeline music in sound slot 7 at the start time's whole second. From then on
// the playback step plays these events like any others.
//
// The list file: one entry a line, six fields separated by single blanks:
//
//   preset time xfade xfade_time xfade_type active
//   presets\intro.crs 0 0 0 cross 1
//   presets\city.crs 12000 1 2000 motion 1
//
// preset is the name "insert" reads (the data pack, then the data folder); time and
// xfade_time are ms; xfade and active are 0 or 1; xfade_type is a kind name of
// timeline_kind_list or its number. Fields are lowercased as they are read; fields missing at
// the end of a line, and the fields from the first that does not read, keep the previous
// line's values; a line beginning with ';' or '#' ends the list. The editor's save writes the
// same six fields and CR LF into the data folder, and loading reads the data folder's file
// first, then the data pack's, so what was saved is what the next start loads.
//
// The editor model below holds what the timeline editor window shows and edits: the view of
// the time axis, the cursor, the selection and the operations of its items. The window
// itself belongs to the operator GUI, which draws it from this model.
//
// Everything runs on the core thread; nothing takes a lock.
#pragma once

#include "gfx/picture.h"

#include <cstdint>

// The transition kinds, in index order: the scene fades of the same names.
constexpr const char *timeline_kind_list = "cross|adds|blow|stripe_shift|block_move|motion|adds_blur";
constexpr uint8_t timeline_kind_motion = 5; // centred on the entry's time
constexpr uint8_t timeline_kind_last = 6;

// The sound slot of the timeline music (the configuration key "timeline_music").
constexpr int32_t timeline_music_slot = 7;

struct timeline_entry {
    int32_t time;       // ms of the engine clock
    uint8_t xfade;      // non-zero: a transition leads into the preset
    uint8_t active;     // 0: timeline_start skips the entry
    int32_t xfade_time; // ms
    uint8_t xfade_type; // index into timeline_kind_list
    int32_t bank, slot; // the launcher preset the entry was made from (0, 0 when loaded)
    picture *thumb;     // that preset's thumbnail record (launcher_preset_thumb)
    char *name;         // owned copy of the preset's name, never null
};

constexpr int timeline_capacity = 1024;
struct timeline_list_block {
    timeline_entry entries[timeline_capacity];
    int32_t count; // entries 0..count-1; kept in the order read or appended, never sorted
};
extern timeline_list_block timeline_list;

struct timeline_state_block {
    uint8_t running;      // set by timeline_start, cleared by timeline_stop
    uint8_t loop;         // start from loop_start instead of "timeline_time"
    uint8_t music_loaded; // slot 7 holds the timeline music
    uint8_t music_on;     // the music is wanted (the editor's music switch)
    int32_t loop_start;   // ms
    int32_t loop_end;     // ms
};
extern timeline_state_block timeline_state;

// Engine initialisation, once: clears the state and the editor's selection, opens the file
// of "timeline_music" in slot 7 (logging "> timeline < error init sound file: %s" when it
// cannot), and reads the list file (an empty list when there is none).
void timeline_init();

// Inserts the active entries' events (unfired, or fired for entries before loop_start while
// the loop is on): "insert" with the preset's name at the entry's time and, for a
// transition, "fx_scene_fade" with "duration,kind,10" at the entry's time (half the duration
// earlier for "motion"); drops a running scene fade; sets the clock to the start time
// (loop_start with the loop on, else "timeline_time", else 0) and runs the music from the
// start time's whole second. A second call while the timeline runs inserts every event
// again and restarts clock and music.
void timeline_start();

// Stops the music, removes every event of the event list (not only the timeline's), drops a
// running scene fade and sets the clock to 0.
void timeline_stop();

// timeline_stop while the timeline runs, else timeline_start.
void timeline_toggle();

// With the timeline running and the loop on, timeline_start once the clock has reached
// loop_end (the event list is not cleared first). Nothing in the frame calls it.
void timeline_loop_check();

// Appends the launcher preset at bank, slot as an active entry at the editor's cursor time,
// without a transition. Nothing when the list is full or the slot holds no preset.
void timeline_append_preset(int32_t bank, int32_t slot);

// The same for the first launcher preset of that name; nothing when there is none.
void timeline_append_named(const char *name);

// ---- Editor model ----------------------------------------------------------------------------
//
// The time axis is 194 text cells of 8 pixels (1552 pixels) wide. At zoom scale it shows
// span = 194 x 480000 / ppm ms, ppm = scale x 16384 / 1000 pixels per minute (1 when that is
// 0), from view start = position x duration / 2048 on; a time t in view lies at pixel
// (t - start) x 1552 / span.

constexpr int32_t timeline_axis_width = 1552;

struct timeline_view_block {
    int32_t cursor;      // ms: the play cursor, where appended entries go
    int32_t scale;       // zoom 16..1000
    int32_t position;    // scroll 0..2048 over duration
    int32_t duration;    // ms of the scrollable range
    uint8_t axis_redraw; // the axis asks to be drawn again (the window clears it)
};
extern timeline_view_block timeline_view;

struct timeline_selection_block {
    int32_t selected;       // entry index, -1 none
    int32_t sel_time;       // edit copy of the selected entry's time
    int32_t sel_xfade_time; // edit copy of its transition time
};
extern timeline_selection_block timeline_selection;

// The window's starting values: nothing selected, scale 16, duration 300000, loop end 60000.
void timeline_editor_init();

int32_t timeline_ppm();        // pixels per minute
int32_t timeline_span();       // visible ms
int32_t timeline_view_start(); // ms at the axis's left edge

// The pixel of a time on the axis, -1 outside the view; the time of a pixel.
int32_t timeline_time_x(int32_t time_ms);
int32_t timeline_x_time(int32_t x);

// The markers: the x of the cursor and the loop bounds (-1 outside the view); setting one
// from a pixel stores the pixel's time and asks the axis to redraw.
int32_t timeline_cursor_x();
int32_t timeline_loop_start_x();
int32_t timeline_loop_end_x();
void timeline_cursor_set_x(int32_t x);
void timeline_loop_start_set_x(int32_t x);
void timeline_loop_end_set_x(int32_t x);

// Hit areas relative to the axis origin, mouse at (mx, my): the strip above the thumbnails
// (a press there moves the cursor), the cursor marker at x, a loop marker at x.
bool timeline_cursor_gate(int32_t mx, int32_t my);
bool timeline_cursor_hit(int32_t x, int32_t mx, int32_t my);
bool timeline_loop_hit(int32_t x, int32_t mx, int32_t my);

// Transport buttons 0 play, 1 stop, 2 loop start at the cursor, 3 loop end at the cursor;
// after every press the loop end is at least the loop start. Button 0 is lit while running.
void timeline_button_press(int32_t button);
uint8_t timeline_button_lit(int32_t button);

// The music switch: with music loaded, 0 stops slot 7 at once; 1 takes effect at the next
// timeline_start. Without music it changes nothing.
uint8_t timeline_music_get();
void timeline_music_set(uint8_t on);

// Every GUI pass: while the timeline runs the cursor follows the engine clock.
void timeline_cursor_follow();

// The axis's entries: the count; an entry's time and thumbnail (null when the thumbnail has
// no pixels: the window draws its placeholder); moving one (a drag).
int32_t timeline_bar_count();
struct timeline_bar_item {
    int32_t index;
    int32_t time;
    const picture *thumb;
};
timeline_bar_item timeline_bar_get(int32_t index);
void timeline_bar_move(int32_t index, int32_t time_ms);

// The time a dragged thumbnail that started at start_ms reaches after dx pixels: dx x 60000
// / ppm ms later, never before the axis's left edge.
int32_t timeline_drag_time(int32_t start_ms, int32_t dx);

// True when the entry is the selected one (the window draws the selection mark), whose time
// then becomes the edit copy.
bool timeline_bar_mark(int32_t index);

// A press on an entry's thumbnail: a different entry becomes selected with its edit copies.
void timeline_bar_select(int32_t index);

// The sub-panel's arrows: label 1 the next entry, 0 the previous, wrapping; the edit copies
// follow.
void timeline_select_step(int32_t label);

// The sub-panel's items. Each acts on the selected entry only while the selection names an
// entry of the list (the item that edits the index directly may point past the list's end).
void timeline_sel_time_apply();
void timeline_sel_xfade_time_apply();
uint8_t timeline_sel_xfade_get(); // 0 without a selection
void timeline_sel_xfade_set(uint8_t on);
int32_t timeline_sel_kind_get();  // -1 without a selection
void timeline_sel_kind_set(int32_t kind); // 0..timeline_kind_last
uint8_t timeline_sel_active_get();
void timeline_sel_active_set(uint8_t on);
void timeline_entry_delete(); // removes the selected entry; nothing is selected afterwards
// The selected entry takes the launcher preset at bank, slot (a copy of its name, its
// thumbnail); time, active byte and transition stay. 1 when done; 0 without a selected
// entry or when the slot has no name.
int timeline_sel_preset_set(int32_t bank, int32_t slot);

// Writes the list as "timeline.ctd" into the data folder and logs "timeline saved". 1 when
// written; 0 when the file could not be written (confman's error line is logged instead).
int timeline_save();
