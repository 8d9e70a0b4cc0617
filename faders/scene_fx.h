// scene_fx.h: the scene fades and overlays that the mixer runs over its finished frame.
//
// A scene fade blends, for a given time, a frozen picture of what was shown before it began
// (the start frame) with the live mix; an overlay is a timed effect drawn over the output
// that fades in, holds and fades out. Starters (the script executor, the launch-pad tool)
// fill fx_scene_fade_state or an overlay row; every mixing frame the mixer captures the
// start frame, steps the running fade and draws the running overlays. Everything here is
// used on the core thread.
#pragma once

#include <cstdint>

// One kind of scene fade; a row whose name is null ends the table.
struct fx_scene_fade_row {
    const char *name;
    void (*prepare)(uint32_t *start_frame); // once, in the fade's first running frame; or null
    int32_t capture;                         // low byte 1: the fade freezes the frame shown last
    // Writes the frame of the fade into scratch from the start frame and the new mix.
    void (*effect)(uint32_t *scratch, uint32_t *start_frame, uint32_t *output, int32_t elapsed_ms,
                   int32_t duration_ms, int32_t parameter);
    int32_t (*parse)(const char *text); // the parameter text as a number; or null
};

struct fx_scene_fade_block {
    uint8_t active;        // 0 idle, 1 start requested, 2 running, 3 start requested (launch pad)
    uint8_t type;          // row of fx_scene_fade_rows
    int32_t parameter;
    int32_t duration;      // ms
    int32_t start_time;    // engine ms of the first running frame
    uint8_t overlay_count; // overlay rows that are enabled
};
extern fx_scene_fade_block fx_scene_fade_state;

// One overlay; a row whose name is null ends the table.
struct fx_overlay_row {
    const char *name;
    int32_t reserved;
    // Draws over the output at level 0..2047.
    void (*draw)(uint32_t *output, uint32_t *buffer, int32_t level, int32_t parameter);
    int32_t (*setup)(const char *text); // the parameter text as a number; or null
    uint8_t enabled;                    // running
    uint8_t buffer_wanted;              // wants a copy of the frame shown before it started
    uint8_t shown;                      // 0: keeps its timing but draws nothing
    uint32_t *buffer;
    int32_t parameter;
    int32_t start_time; // engine ms of its first frame, -1 until then
    int32_t end;        // fade_in + hold + fade_out
    int32_t fade_in, hold, fade_out; // ms
    int32_t start_level, peak_level; // percent
};

// The two tables (tests point them at tables of their own). Scene fades: "cross", "adds",
// "blow", "stripe_shift" (parameter "hor" or "ver"), "block_move" (parameter: the blocks'
// travel in pixels), "motion", "adds_blur"; every one but "motion" freezes the frame shown
// last. Overlays: "fade", "rgb_split" (mode 0..2, "rnd" adds a random shift), "fft_osci"
// ("x-y[-line][-velm]"), "fft_hex" ("x-y"), "fft_lines" ("x-y"), "flash", "pic" (a
// registered picture's name, optionally "+col:" and a hex tint colour). faders/fx/fx.h
// describes each picture.
extern const fx_scene_fade_row *fx_scene_fade_rows;
extern fx_overlay_row *fx_overlay_rows;

// Lays the mesh of the "blow" scene fade over the render size (a 40 x 30 grid of cells,
// 32 x 24 pixels each at 1280 x 720) and allocates the frame the "motion" fade holds. Once,
// at mixer start; a second call (tests) lays the mesh again for the render size of then.
// While the render size differs from the mesh's, "blow" shows the new mix alone.
void fx_blow_mesh_init();

// A frame buffer of the render size for every overlay row that wants one (once, at mixer
// start; a second call replaces them). No row of the table wants one.
void fx_overlay_buffers_alloc();

// The engine's sound spectrum, which the spectrum overlays draw: at least 512 values. The
// engine registers its getter at start; while it is null those overlays draw nothing.
extern float *(*fx_sound_spectrum)();
