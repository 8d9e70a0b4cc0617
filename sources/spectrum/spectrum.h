// spectrum.h: the spectrum source, which draws the sound spectrum.
//
// Three drawings, chosen by the keys "1".."7" (modes 0..6): white line bars mirrored about a
// centre point in seven combinable styles, widened one pixel to the right each frame (mode 0);
// brightness graphs along one frame column and one frame row through the centre (mode 1); a
// 3D object (sphere, geosphere or pyramid of "spectrum\") whose vertices the spectrum pushes
// out, drawn as faint white triangle outlines (mode 4). Modes 2, 3, 5 and 6 draw nothing. The
// mouse sets the centre, keys the styles and switches, the deck's relative knobs 0 and 2
// (controllers 1 and 3) the bar height, the object's scale, the threshold and the band speed
// (knob 1 with the right Ctrl key a per-deck outline alpha that the drawing leaves unused).
// No state lines, no panels.
//
// Each render copies the spectrum, shifted by the deck's band offset and less its threshold,
// into the deck row's band store (32 rows of 1024 bands; with the history on, rows 1..31
// hold the spectra of the frames before). Every deck row has its own band store and its own
// deformed copies of the models, so decks render it at once. The drawing is laid out for the
// render size: the bar and graph loops run over its width and height, the centre stays in
// the frame, and the 3D object is turned and clipped by the centre's place in a 640 x 480
// frame of the same proportions. The object draws on deck rows 0..3 (the rows with a face
// renderer of the 3D engine).
//
// The procedure is spectrum_proc (sources/module_procs.h): its registry row "spectrum",
// enabled by "source_spectrum", which the built-in configuration does not set. It answers
// messages 0 to 4.
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "r3d/model3d.h"

#include <atomic>
#include <cstdint>

struct spectrum_state {
    uint8_t mode;          // 0 bars, 1 graphs, 4 the 3D object; 2, 3, 5, 6 nothing
    int32_t centre_x;      // the centre, frame pixels (the mouse sets it)
    int32_t centre_y;
    uint8_t clear;         // clear the frame before drawing
    float threshold;       // subtracted from every band (0: none)
    int32_t offset_speed;  // bands added to the band offset per time step
    int32_t band_offset;   // the first band read, 0..1023
    uint8_t bar_styles;    // bit set of the seven bar styles (1..64)
    uint8_t random_styles; // new bar styles at random every frame
    float phase;           // angle of the turning bar styles, radians
    uint8_t reverse;       // the phase runs backwards
    int32_t bar_height;    // 0..4000
    uint8_t graphs;        // 1 the column graph, 2 the row graph
    uint8_t blue, green, red; // the colour bytes the graphs write
    float object_scale;    // 0.1..1000
    uint8_t depth_from_y, mirror, geosphere, flip, rotate_x, rotate_y, pyramid, twist; // mode 4 switches
    uint8_t history;       // keep the last spectra in the band store
    int32_t outline_alpha; // 1..127, set by knob 1 with the right Ctrl key; drawing uses the defaults' 16
};

// The working state: the defaults after message 1 (the centre the middle of the frame).
extern spectrum_state spectrum_working;
void spectrum_defaults(spectrum_state &st);

// ---- Module-wide data ----------------------------------------------------------------------

constexpr int spectrum_store_rows = 32;
constexpr int spectrum_store_bands = 1024;
constexpr int spectrum_deck_rows = 7;    // deck rows with a band store of their own
constexpr int spectrum_draw_rows = 4;    // rows whose render channel draws faces (0..3)
constexpr int spectrum_shape_count = 3;  // sphere, geosphere, pyramid

// One band store per deck row: index i reads row i / 1024, band i mod 1024.
extern float spectrum_band_store[spectrum_deck_rows][spectrum_store_rows * spectrum_store_bands];

// The models as loaded (sphere, geosphere, pyramid, line, plane) and, per render channel
// 0..3, the deformed copies of the first three.
extern model3d spectrum_kept[5];
extern model3d spectrum_drawn[spectrum_draw_rows][spectrum_shape_count];

// The sample buffer: 65556 bytes, of which 65536 take samples; the write position in bytes.
constexpr int32_t spectrum_sample_room = 65536;
extern uint8_t spectrum_samples[spectrum_sample_room + 20];
extern std::atomic<int32_t> spectrum_sample_position;

// ---- Messages --------------------------------------------------------------------------------

// Message 0: loads the models (releasing those of an earlier load) and sets the loaded flag.
void spectrum_load();

// Message 2: the phase turns 0.0005 rad a unit of elapsed time (backwards with reverse); the
// band offset moves by the offset speed and stays within 0..1023.
void spectrum_time_step(spectrum_state &st, int32_t elapsed);

// Message 3: keys, mouse and the deck row's relative knobs.
void spectrum_input(const input_block &in, uint32_t row, spectrum_state &st);

// Message 4: the band store of the row, then the mode's drawing into the frame.
void spectrum_render(spectrum_state &st, uint32_t *frame, uint32_t row);

// The drawings, on the row's band store.
void spectrum_bars_draw(spectrum_state &st, uint32_t *frame, const float *bands);
void spectrum_graphs_draw(const spectrum_state &st, uint32_t *frame, const float *bands);
void spectrum_object_draw(const spectrum_state &st, uint32_t *frame, uint32_t row, const float *bands);

// The face renderer of mode 4: the face's outline in white at the defaults' outline alpha.
void spectrum_face_outline_cb(void *user, int channel, obj3d_face *face);

// Appends 16-bit samples (their high bytes, as 127 - byte) to the sample buffer after message
// 0 has run; nothing draws them.
void spectrum_samples_feed(const uint8_t *data, int32_t bytes);
