// aviplay.h: the aviplay source, which plays AVI clips chosen by bank and key.
//
// Clips come from two text lists read at load (message 0): the HD list ("aviplay_hd_list")
// and the main list ("aviplay_list", else "aviplay\list.txt"), one clip a line
// "<bank> <key> <file> [options]", or "_ _ <file>" for the next free key, with wildcards,
// '#'/';' comments, "/* ... */" blocks, "into_bank=" and "bank_free=" control lines and 19
// options. They fill one table of at most 2600 clips in 100 banks (0..99), shared by every
// deck; a running hash of the lines read names the thumbnail cache. The state line "load"
// appends a clip later. Nothing removes a clip.
//
// Each deck holding the source carries an aviplay_state with its own AVI reader. A clip's
// use_count counts the slots that play it; the last slot to release it frees its display
// buffers. A deck copy (message 8) or a clipboard paste (message 16) reopens the copied
// clip on the new slot's own reader.
// Every frame decode takes the clip lock (aviplay_clip_lock), since several decks render at
// once; the table is written on the core thread only, each record complete before the
// count grows.
//
// Message 2 moves a slot's position from its anchor at the clip's rate and speed (looping,
// ping-pong, next/prev chains, groups); message 3 takes the bank and clip keys, the LCtrl
// letters, the wheel, MIDI controllers and the touch pad; message 4 decodes the position's
// frame and places it into the deck frame (aviplay_render). While the GUI is shown, message
// 0 also gives every clip its 36 x 27 thumbnail, through a cache file beside the list.
// LCtrl V records the slot's stroke painting into a vector video (".vec", sources/vecvideo).
// Message 11 builds the two "AVIPLAY" operator panels.
//
// Limits: bank words above 99 (or below 0) are refused, words, paths and names longer than
// their fields are cut (a path that would not fit refuses its line). The "midi=<n>" option
// (n a controller 0..127) binds a MIDI controller; "midi" alone binds none.
//
// The procedure is aviplay_proc (sources/module_procs.h), registry row "aviplay".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"
#include "gui/panel.h"
#include "sources/aviplay/avi_reader.h"
#include "sources/vecvideo/vecvideo.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

// ---- The clip table --------------------------------------------------------------------

struct aviplay_clip {
    char path[128];        // "dat\aviplay\" + the list's file word, or the word when it is a full path
    uint8_t opened_ok;     // opened with at least two frames
    uint8_t unplayable;    // opening failed or too short: never opened again
    int32_t width;
    int32_t height;
    double rate;           // frames per second, doubled for a deinterlaced clip
    int32_t length;        // frames
    int32_t position;      // the frame (field) last shown
    uint8_t bank;          // 0..99
    char key;              // key letter, upper case
    int32_t midi_controller; // -1 none
    int32_t use_count;     // slots playing the clip; changed only atomically
    uint8_t preload;
    uint8_t loop;
    uint8_t pingpong;
    int32_t start_frame;   // -1 when not given
    int32_t end_frame;
    int32_t start_time;    // milliseconds, -1 when not given
    int32_t end_time;
    char name[32];
    char group[32];
    char next[32];
    char prev[32];
    uint8_t has_sound;
    char sound_path[128];
    uint8_t direct_stream;
    uint8_t deinterlace;
    uint8_t field_select;  // 0 odd field first, 1 even field
    uint8_t zoom_all;
    uint8_t nostretch;
    int32_t *zoom_map;     // render-size map of source byte offsets, or null
    uint32_t *field_buffer; // one deinterlaced picture, or null
    char thumb_path[128];  // path with its extension replaced by ".tga" (".tga" appended without one)
    picture thumb;         // 36 x 27 thumbnail
    // The picture and frame sizes that zoom_map and field_buffer were built for: a render
    // uses them only for a decoded picture of that size in a frame of that size.
    int32_t buffers_width, buffers_height;
    int32_t buffers_frame_width, buffers_frame_height;
};

constexpr int32_t aviplay_max_clips = 2600;
constexpr int32_t aviplay_banks = 100;

extern aviplay_clip aviplay_clips[aviplay_max_clips];
extern int32_t aviplay_clip_count;
extern int32_t aviplay_bank_count[aviplay_banks];
extern int32_t aviplay_into_bank;       // bank of automatic lines, -1 = search a free key
extern int32_t aviplay_free_bank_start; // first bank of the free-key search
extern uint32_t aviplay_list_hash;
extern char aviplay_list_path[128];     // the list path that names the thumbnail cache
extern const char aviplay_key_order[27]; // "qwertyuiopasdfghjklzxcvbnm" upper-cased

// The clip lock: held around every frame decode and the building of a clip's buffers.
extern std::mutex aviplay_clip_lock;

// Empties the table and reads the HD list and the main list the configuration names.
void aviplay_clip_lists_load();

// Reads a list from an open handle until its end or until the table is full. The comment
// block state is local to one call.
void aviplay_list_read(int handle);

// Parses one trimmed, lower-case list line and adds at most one clip; match_name (or null)
// replaces the file word's last component. Callers skip it when the table is full.
void aviplay_list_line_parse(const char *line, const char *match_name);

// Adds the bytes to the running list hash and returns the new value.
uint32_t aviplay_list_hash_update(uint32_t hash, const char *bytes, size_t length);

// ---- The slot state --------------------------------------------------------------------

struct aviplay_state {
    int32_t vector_paint;
    int32_t bank;
    int32_t clip;            // index in the clip table, -1 none
    avi_reader reader;       // this slot's own reader of the clip
    int32_t range_first;
    int32_t range_count;
    int32_t anchor_frame;
    int32_t anchor_time;
    int32_t frame;
    int32_t fade_marker;
    float frame_exact;
    int32_t scrub_base;
    int32_t backward;
    int32_t frame_start;
    int32_t frame_end;
    int32_t fps_scale_applied;
    int32_t fps_scale;
    int32_t fps_scale_pending;
    const uint32_t *frame_bits;
    int32_t rewind_forward;
    int32_t rewind_backward;
    uint8_t rand_frame;
    uint8_t mouse_pos;
    uint8_t wheel_scrub;
    uint8_t keep_position;
    int32_t wheel_steps;
    int32_t frame_offset;
    int32_t group_countdown;
    int32_t group_period;
    char group[32];
    uint8_t direct_stream;
    uint8_t fade_on_switch;
    int32_t fade_start;
    int32_t fade_ms;
    float frame_exact_shown;
    int32_t vector_record;
};

// The working state (message 1 resets it; the engine copies it into decks).
extern aviplay_state aviplay_working;

// The bank a reset slot shows ("aviplay_bank_start", read at load).
extern int32_t aviplay_bank_start;

// Message 1's defaults into a state.
void aviplay_state_reset(aviplay_state &state);

// The clip the slot plays, or null when its index is not in the table.
aviplay_clip *aviplay_slot_clip(const aviplay_state &inst);

// The bank n brought into 0..99: the steps below 0 and past 99 wrap round.
int32_t aviplay_bank_wrap(int64_t n);

// Gives up the slot's clip: the use count goes down; the slot's reader is closed (kept open
// only for a preload clip that no other slot plays); the last user frees the clip's buffers
// and, for a clip that is not preload, clears opened_ok.
void aviplay_clip_release(aviplay_state &inst);

// Opens clip n in the slot (releasing its clip first). Nothing for an unplayable clip; a
// clip that fails becomes unplayable and leaves the slot empty.
void aviplay_clip_open(aviplay_state &inst, int32_t n);

// Opens the clip's file on a slot's reader and takes the clip's size, rate (doubled for a
// deinterlaced clip) and length from it. False, with the clip marked unplayable and logged
// ("AVI %s UNKNOWN CODEC", "AVI AT LEAST 2 FRAMES LONG :-) (%s)"), when the reader does not
// open or the clip has fewer than two frames; the reader may then still be open.
bool aviplay_clip_open_reader(aviplay_clip &clip, avi_reader &reader);

// Message 8: the slot is a byte copy of another slot; count it as one more user of its clip
// and open the clip on the slot's own reader.
void aviplay_state_copied(aviplay_state &inst);

// The first clip in table order, other than skip, whose path or name is exactly text; -1
// for none.
int32_t aviplay_clip_find(const char *text, int32_t skip = -1);

// Messages 5 and 6.
void aviplay_lines_write(const module_msg *msg, const aviplay_state &inst);
void aviplay_line_read(const char *line, aviplay_state &inst);

// ---- Rendering (message 4) -------------------------------------------------------------

// Decodes the slot's frame under the clip lock and places it into the deck frame: through
// the clip's zoom map, centred (nostretch), doubled (half the frame width) or between black
// bands (the frame width); deinterlaced, then the preview, the stroke painting, the switch
// fade and the copy into the row's hold frame. Without a clip the frame is cleared; without
// a decoded frame it is left as it was. The row's hold frame is the module's own (one per
// deck row, made at the row's first render, freed at message 9).
void aviplay_render(module_msg *msg, aviplay_state &inst);

// Builds clip n's field buffer (a deinterlaced clip) and zoom map (a clip that the fixed
// placements do not cover) for its size and the render size. The caller holds the clip
// lock. A clip of width or height 0 gets neither.
void aviplay_clip_buffers_build(int32_t n);

// Frees the clip's zoom map and field buffer.
void aviplay_clip_buffers_free(aviplay_clip &clip);

// Frees the rows' hold frames (message 9); renders make them anew.
void aviplay_render_frames_free();

// The deck previews of rows 0..3 (80 x 60), made at load while the GUI is shown. A render
// of a row that one of the GUI's source panels shows fills its preview and sets its flag.
extern picture aviplay_previews[4];
extern std::atomic<uint8_t> aviplay_preview_updated[4];

// ---- Vector-video recording ----------------------------------------------------------------
// One recording for the whole engine (sources/vecvideo): a slot with vector_paint and
// vector_record set hands its strokes to it and ends each rendered frame with its row's
// 30 x 17 colour grid. Slots recording at once share the one file; the recorder's lock keeps
// each record whole.

extern vector_recorder aviplay_vector_recorder;

// The stroke painter's callback: kind 4 a segment, kind 1 a triangle, in pixels of the frame.
void aviplay_vector_record_cb(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              const uint8_t *rgb, int32_t value);

// Appends a frame end with grid (30 x 17 pixels) to the open recording; nothing when none is.
void aviplay_vector_record_frame_end(const uint32_t *grid);

// LCtrl V: reverses vector_record; switched off, it closes the open recording (the next
// stroke starts a new file). Logs "vector save: %d".
void aviplay_vector_record_switch(aviplay_state &inst);

// ---- Operator panel values -------------------------------------------------------------------
// What the panel's controls read and change in a slot state; side is the panel slot (0, 1).
// Positions on the 160-pixel range bar: frame * 159 / (range_count - 1); a range of one frame
// puts every mark at 0 and a rate below 1 shows no time, never a division by zero.

enum class aviplay_marker { in_point, out_point, position };

// The marker's bar pixel, -1 without a clip.
int32_t aviplay_marker_get(const aviplay_state &inst, aviplay_marker m);

// A marker dragged to bar pixel x (0..159): the in point never past the current frame nor
// onto the out point, the out point likewise from the other side; the position moves the
// frame inside the loop range (or sets wheel_steps while scrubbing). Nothing without a clip.
void aviplay_marker_set(aviplay_state &inst, aviplay_marker m, int32_t x);

// The range bar's coloured part runs from pixel start to end.
void aviplay_range_bar_parts(const aviplay_state &inst, int32_t &start, int32_t &end);

// The scratch pad's point (0..127 each) from the rewinds and the frame offset, and back.
void aviplay_pad_get(const aviplay_state &inst, int32_t &x, int32_t &y);
void aviplay_pad_set(aviplay_state &inst, int32_t x, int32_t y);

// The bank decade (entry bank / 10), the bank step (entry 0 down, others up, wrapping) and
// the bank digits (lit: bank mod 10).
int32_t aviplay_bank_decade_get(const aviplay_state &inst);
void aviplay_bank_decade_set(aviplay_state &inst, int32_t entry);
void aviplay_bank_step(aviplay_state &inst, int32_t entry);
bool aviplay_bank_digit_on(const aviplay_state &inst, int32_t digit);
void aviplay_bank_digit_click(aviplay_state &inst, int32_t digit);

// The ten transport buttons: 0 rewind back, 1 rewind forward, 2 play backward, 3 play
// forward, 4 scrub, 5 step back, 6 step forward, 7 stop, 8 in point, 9 out point. The lit
// state of 5, 6, 8 and 9 is a flash of four tests after a click.
extern int32_t aviplay_panel_flash[2][4];
bool aviplay_transport_on(const aviplay_state &inst, int32_t side, int32_t button);
void aviplay_transport_click(aviplay_state &inst, int32_t side, int32_t button);

// The time display's text: "hh : mm : ss . mmm" of the frame at the clip's whole rate (true),
// or "-- : -- : -- . ---" without a clip or with a rate below 1 (false).
bool aviplay_time_text(const aviplay_state &inst, char *out, size_t size);

// ---- Operator panels (message 11) --------------------------------------------------------------
// Two "AVIPLAY" panels, one per GUI source panel slot (side), built at the first message 11
// and handed back after. The pictures under "wendarolith\gui\aviplay\" are loaded once.

struct aviplay_key_cell {
    char key;
    int32_t column, row;
};
// The 26 letters' cells of the 10 x 3 key grid (cell = row * 10 + column), keyboard rows.
extern const aviplay_key_cell aviplay_key_cells[26];

struct aviplay_panel_side {
    int32_t grid_bank;       // the bank the grid was built for, -1 none
    int32_t grid[30];        // the clip shown in each cell, -1 empty
    int32_t selected;        // the cell of the open clip, -1 none
    picture live;            // 36 x 27: the deck preview for the selected cell
    int32_t selected_since;  // engine ms when selected last changed
    picture time_picture;    // 80 x 8 grey: the time display
};
extern aviplay_panel_side aviplay_panel_sides[2];

struct aviplay_panel_pictures {
    picture buttons, icons, banks, info, corrupt;
};
extern aviplay_panel_pictures aviplay_panel_art;

// Message 11: loads the pictures (first time), gives broken clips the corrupt picture and
// builds (or hands back) the two panels.
void aviplay_panels_build(module_msg *msg);

// The built panel of a side, or null.
panel *aviplay_panel(int32_t side);

// Every unplayable clip without thumbnail pixels gets its own copy of the corrupt picture.
void aviplay_broken_clip_thumbs();

// A side's update pass: the preview refresh, then the grid refresh.
void aviplay_panel_update(int32_t side);

// The grid of the working state's bank (rebuilt when the bank changed) and the selected
// cell of the open clip.
void aviplay_grid_refresh(int32_t side);

// ---- Playback (messages 2 and 3) ---------------------------------------------------------

// Message 2 for a slot with a clip: the group countdown, rewinds, a pending speed, the
// position from the anchor and the clip's rate, and what happens past the loop range
// (next/prev clip, stop, ping-pong or wrap).
void aviplay_tick(const module_msg *msg, aviplay_state &inst);

// Opens a random clip of the slot's group (the countdown restarts), or ends the cycling
// when no clip has that group.
void aviplay_group_pick(aviplay_state &inst);

// Message 3: keys, mouse wheel, MIDI clip call-up, the row's relative knobs and the touch pad.
void aviplay_input(const input_block &in, aviplay_state &inst, uint32_t row);

// Scrubbing on (from the current frame) or off (the position anchored anew).
void aviplay_scrub_switch(aviplay_state &inst);

// The position anchored anew: from the current frame, now.
void aviplay_reanchor(aviplay_state &inst);

// The loop range in the position's units: frame_start and frame_end, doubled (fields) for a
// deinterlaced clip.
void aviplay_loop_range(const aviplay_state &inst, int64_t &s, int64_t &e);

// The slot's position as a frame of the loop range (fields halved).
int32_t aviplay_shown_frame(const aviplay_state &inst, const aviplay_clip &clip);

// Stop: the clip released, scrubbing and rewinds off; a cycling group opens its next clip.
void aviplay_stop(aviplay_state &inst);

// The in point (the loop range's start) or the out point (its end) set to the shown frame,
// when the range keeps more than two frames; else nothing.
void aviplay_in_point_set(aviplay_state &inst, const aviplay_clip &clip);
void aviplay_out_point_set(aviplay_state &inst, const aviplay_clip &clip);

// Makes the open clip's thumbnail anew from the slot's frame and saves it to thumb_path.
void aviplay_thumb_remake(const aviplay_state &inst);

// Appends "_ _ <path>" for the clip to "avi_list.txt" in the current folder; false when the
// file cannot be opened or written.
bool aviplay_list_append(const aviplay_clip &clip);

// ---- Thumbnails ----------------------------------------------------------------------------

// While the GUI is shown: every clip's 36 x 27 thumbnail from the cache file "dat" +
// aviplay_list_path + ".thumbcache" when it is valid for the lists and the clip count, else
// from the clip's own thumbnail file or its middle frame, and the cache written anew.
void aviplay_thumbs_load();

// Writes the cache file for the list path from the clips' thumbnails.
void aviplay_thumb_cache_save(const char *list_path);

// Makes the clip's thumbnail from frame index of its file (the middle frame without one),
// read on a reader of its own under the clip lock, and saves it to thumb_path. When the
// file does not open or the frame does not decode, the thumbnail is freed and "AVI %s
// CORRUPTED ? can't create thumbnail.." logged.
void aviplay_thumb_from_frame(aviplay_clip &clip, std::optional<int64_t> index);

// Frees the clip's thumbnail and clears its record.
void aviplay_thumb_free(aviplay_clip &clip);
