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
// Limits: bank words above 99 (or below 0) are refused, words, paths and names longer than
// their fields are cut (a path that would not fit refuses its line). The "midi=<n>" option
// (n a controller 0..127) binds a MIDI controller; "midi" alone binds none.
//
// The procedure is aviplay_proc (sources/module_procs.h), registry row "aviplay".
#pragma once

#include "core/modules.h"
#include "gfx/picture.h"
#include "sources/aviplay/avi_reader.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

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

// Messages 5 and 6.
void aviplay_lines_write(const module_msg *msg, const aviplay_state &inst);
void aviplay_line_read(const char *line, aviplay_state &inst);

// Message 4.
void aviplay_render(module_msg *msg, aviplay_state &inst);
