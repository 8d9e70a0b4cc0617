// strings.h: the strings source, chains of quadratic Bezier segments in 3D displaced by a
// history of sound-spectrum values.
//
// Every render moves the history on by one row, rebuilds the strings from it and redraws
// the frame. With "type" 0 five upright strings run away from the viewer, drawn as white
// antialiased lines with faint circles; any other "type" draws one diagonal string whose
// spikes sweep in from the left ("fade" 0) or grow with time ("fade" non-zero), over a
// field of dotted lines. Nothing in this system fills the sound spectrum, so in the engine
// the strings are straight; tests fill it.
//
// Limits: the single-string render seeds the calling thread's generator with 291 on every
// frame. State lines are read ("type", "fade", unclamped integers) but none are written.
// The source makes no OpenGL call.
//
// The procedure is strings_proc (sources/module_procs.h): 1 reset, 4 render, 6 state line,
// 11 the panel "BLACK" with the help box only; its registry row "strings", enabled by
// "source_strings".
//
// Map of the render's paths (strings_render.cpp). Stages: the history moves on, the curves
// are rebuilt, the frame is cleared and drawn: type 0 the five strings straight onto the
// frame; other types the dotted field, then the single string's walk (circles in black, then
// step by step its piece, its spike's triangle and edges, its circle). The vector width is
// not read here: the grey plane's lines and circles choose their bodies in gfx/grey_plane.cpp.
//   | path                                   | condition                                     |
//   |----------------------------------------|-----------------------------------------------|
//   | plain: every call on the frame through | type 0; or a drawing-table entry (line_aa,    |
//   | the drawing table                      | line_aa_dotted, tri_fill, circle) swapped     |
//   | on the frame's grey plane, every step  | the engine's primitives, spikes shorter than  |
//   | drawn                                  | cover_pass_length or mostly rejected by       |
//   |                                        | tri_fill (fewer than 1 in cover_pass_share)   |
//   | grey plane with the cover pass: what   | spikes >= cover_pass_length (20 units), frame |
//   | later triangles cover is left out      | at most cover_map::widest wide, enough filled |
// Settings that reach them: "type" and "fade" come from state lines and scripts only (the
// panel is the help box); with "fade" non-zero the spikes grow with the time since the type
// line, so the cover pass starts a few seconds after it.
// Held to the plain path by tests/sources/strings/strings_test.cpp:
// StringsCover.LongSpikesLeaveOutOnlyWhatLaterSpikesCover (the show's frame size, short to
// very long spikes, at every vector width, against every call drawn on the frame) and the
// recorder tests of each type's calls.
#pragma once

#include "core/modules.h"

#include <cstddef>
#include <cstdint>

struct strings_point {
    float x, y, z;
};

// One string. Segment m (0..94) has the control points points[2m], [2m+1], [2m+2].
struct strings_curve {
    int32_t point_count;   // 191, the control points a build writes; nothing reads it
    int32_t reserved;      // 0
    float segment_count;   // 95.0 after a build
    float reserved_f;      // 5.3
    strings_point points[196];
};
static_assert(sizeof(strings_curve) == 2368);

constexpr int strings_segments = 95;
constexpr int strings_samples = 97; // history floats one string reads

struct strings_state {
    int32_t type;          // 0: five upright strings; other: one diagonal string
    int32_t frames_drawn;  // five-string frames since reset
    int32_t start_time;    // now_ms at reset and at every "type" line
    int32_t fade;          // 0: the spikes sweep in; other: they grow with time
    // Type 0: five blocks of 64 rows of four values (row 0 the latest). Other types: the
    // first 256 floats as 32 rows of eight smoothed values.
    float history[1280];
    strings_curve curves[5];
};
static_assert(sizeof(strings_state) == 16976);
static_assert(offsetof(strings_state, history) == 16);
static_assert(offsetof(strings_state, curves) == 5136);

// The working state, which message 1 resets and the engine copies into a deck.
extern strings_state strings_working;

// Fills curve from the samples r[0..96]: raw points P0..P96 (upright, flag 0: x = a +
// d sin(pi r[n/2]), y = 10n - 100 + d sin(pi r[n]), z = 60 + 16n; diagonal, flag non-zero:
// x = 5n + a + ..., y = n + b + ..., z = 10 + 3n; d = 100c), chained through their midpoints
// into 95 segments.
void strings_build_curve(strings_curve &curve, float a, float b, const float *r, float c, int variant);

// Message 4: advances the history from spectrum (at least 20 floats), rebuilds the strings
// and draws them into frame (render_size); channel is the render channel of the spike
// triangles (the deck row). The history moves even without a frame.
void strings_render(strings_state &st, uint32_t *frame, int channel, const float *spectrum);

// Message 9: frees every deck row's work tables of the single string.
void strings_release();

// Message 6: "type" (restarts start_time at now_ms) or "fade"; other keys change nothing.
void strings_line_read(const char *line, strings_state &st, int32_t now_ms);

// Alpha of a string's circle at projected row sy: low byte of trunc(sy * 255 / 1080), halved.
int32_t strings_circle_alpha(float sy);

// Alpha of a spike's edges whose rotated corner projects to x: low byte of trunc(255 - x/12).
uint8_t strings_spike_alpha(float x);

// Message 11: the panel "BLACK" in the first slot.
void strings_build_panel(module_msg *msg);
