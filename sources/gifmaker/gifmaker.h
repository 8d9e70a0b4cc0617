// gifmaker.h: the gifmaker tool, which records a rectangle of the engine's output into an
// animated GIF.
//
// The operator marks the rectangle by dragging with the left mouse button over the tool's
// picture (the first corner where the button goes down, the second where it is), through
// the panel's corner numbers, or by switching on the fixed 640 x 640 size. "add frame"
// grabs one frame at the next render; "auto snap" grabs one whenever 1000 / snap_fps ms
// have passed. The first grab of a GIF fixes its place and size and its loop count (0 with
// repeat off, 65535 with endless, else repeat_count); each frame's delay is 100 / snap_fps
// hundredths with snap_delay on, else frame_delay. "save" writes the GIF being built to
// "snap\velm-<stamp>.gif" (or "<snap_dir>\velm-<stamp>.gif" when the configuration holds
// snap_dir, which may be a full path: the operator chose that folder; "-2", "-3", ... after
// the stamp when that file exists) and the next grab begins a new GIF. A save that cannot
// write its file logs "error saving <path>" and keeps the frames: later grabs extend the
// same GIF and the next save writes them all. The tool's own picture is the output with
// the rectangle's outline over it.
//
// Limits: the rectangle is cut to the output frame when a GIF begins, at every render size,
// and a rectangle wholly outside the frame grabs nothing; a GIF whose rectangle no longer
// lies inside the frame begins again. The GIF lives in the codec's single GIF writer
// (codecs/gifmaker.h). The tool works from the tool row (row 4) on the core thread: the
// engine sends it message 2 every frame, and messages 3 and 4 only while the mixer shows
// the tool row. It writes and reads no state lines.
//
// The procedure is gifmaker_proc (sources/module_procs.h), registry row "gifmaker", a tool
// enabled by "tool_gifmaker".
#pragma once

#include "core/input.h"
#include "core/modules.h"

#include <cstddef>
#include <cstdint>

struct gifmaker_state {
    uint8_t add_frame;    // grab one frame at the next render
    uint8_t save;         // write the GIF at the next render
    int32_t frames;       // frames in the GIF being built; 0: the next grab begins one
    int32_t sx, sy;       // first corner, frame pixels
    int32_t ex, ey;       // second corner
    uint8_t dragging;     // a mouse drag of the corners is on
    uint8_t auto_snap;    // grab at snap_fps
    int32_t snap_fps;     // automatic grabs per second, 1..100
    int32_t frame_delay;  // hundredths of a second, when snap_delay is off
    uint8_t snap_delay;   // the delay follows from snap_fps
    uint8_t repeat;       // off: loop count 0
    int32_t repeat_count; // loop count with repeat on and endless off
    uint8_t endless;      // with repeat on: loop count 65535
    int32_t grab_x, grab_y, grab_w, grab_h; // the GIF's rectangle, fixed at its first frame
    int32_t last_grab_ms; // engine time of the last grab
    uint8_t fix_dim;      // keep the rectangle at fix_w x fix_h
    int32_t fix_w, fix_h;
};
static_assert(sizeof(gifmaker_state) == 80);
static_assert(offsetof(gifmaker_state, snap_fps) == 28);
static_assert(offsetof(gifmaker_state, grab_x) == 48);
static_assert(offsetof(gifmaker_state, fix_h) == 76);

extern gifmaker_state gifmaker_working;

// Message 1: the defaults for the render size (corners ((W - 640) / 2, (H - 640) / 2)
// rounded down and (W - 1, H - 1), 25 grabs a second, delay 25, snap delay, repeat and
// endless on, the fixed size 640 x 640).
void gifmaker_defaults(gifmaker_state &s);

// Message 2: with fix_dim on, the second corner fix_w - 1, fix_h - 1 past the first; where
// that leaves the frame, the first corner moves to 0 on that axis.
void gifmaker_fix_size(gifmaker_state &s);

// Message 3: mouse events drag the corners; other events are ignored.
void gifmaker_mouse(const input_block &in, gifmaker_state &s);

// Message 4 of the deck row: the grab (from output_frame, packed in the row's work frame),
// the save, then the tool's picture in frame (null: no picture).
void gifmaker_render(gifmaker_state &s, uint32_t *frame, uint32_t row);

// The panel's label list: 1 "add frame" and 2 "save" set their request in the working
// state; 0 "create", 3 "erase" and any other index do nothing.
void gifmaker_gui_button(int32_t index);

// Message 11: the two identical panels "GIFMAKER".
void gifmaker_build_panels(module_msg *msg);
