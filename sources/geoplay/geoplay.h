// geoplay.h: the geoplay source, which plays the stroke recordings of aviplay's vector mode.
//
// Message 0 reads the list "geoplay\list.txt" (or "geoplay\<geoplay_list>"), one video a
// line ('#' and ';' lines and empty ones skipped), and loads each named line recording
// "geoplay\<name>" whole, from the data pack or else from the data folder, so that new
// recordings play without repacking; it indexes their frames (sources/vecvideo/). A deck
// plays its video back and forth (frames 0 .. n-1 .. 0) at 40 frames a second at speed
// 100, drawn as its strokes (antialiased lines, every fill_freq-th stroke of a frame also
// filled as triangles of its successive points) or as the frame's 30 x 17 colour grid. The
// module remembers per video and deck row where playback stood, so that a video chosen again
// goes on from there unless the restart switch is on. Keys: 1 grid, 2 strokes, Q previous
// video, W next video. State lines "vid_file", "disp_type", "fill", "fill_freq",
// "fill_alfa", "restart" (written) and "vid" (read only).
//
// Limits: 48 videos, 512 frames a video. A video that did not load or holds no complete
// frame keeps its place in the numbering and shows nothing; so does a deck whose video
// number names no video. A frame number past the video's frames (after a resume) shows the
// frame that its ping-pong position means, or nothing past that. Only deck rows 0..3
// remember positions: on the other rows a chosen video starts at its first frame. State
// lines hold fill_freq to 1..99 and fill_alfa to 1..255, the panel's ranges.
//
// Threads: the video table is written at message 0 only; the remembered positions by the
// time step (message 2) on the core thread, each row its own; renders only read both.
//
// The procedure is geoplay_proc (sources/module_procs.h), registry row "geoplay", enabled by
// "source_geoplay".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/vecvideo/vecvideo.h"

#include <cstddef>
#include <cstdint>

struct geoplay_state {
    uint8_t disp_type; // 0 the colour grid, else the strokes
    int32_t frame;     // frame shown, 0..n-1
    int32_t video;     // index in the video table
    float position;    // play position in frames, 0 .. 2n - 1
    uint8_t fill;      // fill every fill_freq-th stroke
    uint8_t restart;   // a newly chosen video starts at frame 0
    int32_t fill_freq; // fill period in strokes
    int32_t fill_alfa; // alpha of the fills, 255 opaque
};
static_assert(sizeof(geoplay_state) == 28);
static_assert(offsetof(geoplay_state, position) == 12 && offsetof(geoplay_state, fill_freq) == 20);

extern geoplay_state geoplay_working;

constexpr int32_t geoplay_max_videos = 48;
constexpr int32_t geoplay_remembered_rows = 4;

struct geoplay_video {
    char *name;     // the list line (trimmed, lower case), malloc'ed
    uint8_t *data;  // the file's bytes, or null
    int32_t size;   // its size, -1 when it did not load
    vector_video index;
    int32_t remembered[geoplay_remembered_rows]; // per deck row, the whole position last reached
};

// The module's video table, filled by message 0.
extern geoplay_video geoplay_videos[geoplay_max_videos];
extern int32_t geoplay_video_count;

// Message 0: releases a table loaded before, reads the list and loads and indexes its
// videos. Returns false (the load error) when the list was read but named no video.
bool geoplay_load();

// The frame count of video v, 0 for a number that names no video.
int32_t geoplay_frames_of(int32_t v);

// Message 2: t ms further at 40 frames a second, folded into the ping-pong period; the
// whole position is remembered for the video and row.
void geoplay_tick(geoplay_state &st, uint8_t t, uint32_t row);

// Chooses video v (a valid index) for the deck on row: from its remembered position unless
// restart is on or the row remembers none, else from frame 0.
void geoplay_choose(geoplay_state &st, int32_t v, uint32_t row);

// Message 3: keys 1, 2, Q, W.
void geoplay_input(const input_block &in, geoplay_state &st, uint32_t row);

// The index of the frame a render of st shows, or -1 for none.
int32_t geoplay_shown_frame(const geoplay_state &st);

// Message 4: the deck's frame of its video into frame, triangle fills on render channel row.
void geoplay_render(const geoplay_state &st, uint32_t *frame, uint32_t row);

// Messages 5 and 6.
void geoplay_lines_write(const module_msg *msg, const geoplay_state &st);
void geoplay_line_read(const char *line, geoplay_state &st, uint32_t row);

// The panel's name text: the working state's video name cut to 32 characters ("" for none).
const char *geoplay_video_name_text();

// Message 11: the panel "GEOPLAY" in the first slot.
void geoplay_build_panel(module_msg *msg);
