// nocturn.h: the nocturn source, a night landscape of six picture layers in parallax.
//
// Sky, stars, moon, hills, village and rock ("nocturn\00-obloha.tga" .. "05-skala.tga",
// 32-bit with alpha) slide left at their own speeds, wrapping every 1900 pixels (the rock
// every 2300), while the sky and the rock drift up to a limit and the moon drifts on. Each
// layer is drawn three times side by side, blended by its own alpha, over the deck's frame,
// which is not cleared first. The panel's XY pad pans the whole scene.
//
// The state also carries a star table, a star level and three timed "rise" values that the
// keys 1..4 and the "fx" line drive; the drawing shows none of them. A missing layer picture
// is logged by the loader and draws nothing. Positions move with the deck's time.
//
// The procedure is nocturn_proc (sources/module_procs.h), registry row "nocturn", enabled by
// "source_nocturn": 0 load, 1 reset, 2 time step, 3 keys, 4 render, 6 the "fx" line,
// 11 one panel "BLACK"; it writes no state lines.
#pragma once

#include "core/modules.h"
#include "gfx/alpha.h"
#include "gfx/picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct input_block;

struct nocturn_state {
    int32_t start_time;      // engine time of the last reset, ms
    float layer_x[6];        // horizontal position of each layer
    float layer_y[6];        // its vertical drift
    int32_t layer_base_y[6]; // its vertical base position
    float rise[3];           // timed values: fall 0.4 a ms, held at 200 while their hold lasts
    int32_t hold[3];
    int32_t star_mode;       // 1 raises star_level, 2 lowers it, 3 cycles it
    float star_level;
    int32_t pan_x; // the XY pad's pan, taken off every layer's position
    int32_t pan_y;
};
static_assert(sizeof(nocturn_state) == 116);
static_assert(offsetof(nocturn_state, layer_base_y) == 52);
static_assert(offsetof(nocturn_state, pan_x) == 108);

// The layers' tile spacing, their speeds in pixels a ms and their number.
constexpr int nocturn_layer_count = 6;
extern const int32_t nocturn_spacing[nocturn_layer_count];

// The working state: the defaults after message 1.
extern nocturn_state nocturn_working;

// The layer pictures (message 0), module-wide, and the runs of each that can change the
// frame (img_alpha_runs): the render reads only those.
extern picture nocturn_layers[nocturn_layer_count];
extern std::vector<picture_run> nocturn_layer_runs[nocturn_layer_count];

// One star of the module-wide table that message 0 and every "fx" line fill.
struct nocturn_star {
    int32_t x, y, kind;
};
extern nocturn_star nocturn_stars[96];

void nocturn_defaults(nocturn_state &st);

// Message 0: the six layers, loaded anew, and the star table.
void nocturn_load();

// Finds the runs of every layer (message 0 after loading them; a test after replacing one).
void nocturn_index_layers();

// Frees the layer pictures (tests; the program keeps them to its end).
void nocturn_release();

// Message 2: moves the layers and the timed values by ms milliseconds at engine time now.
void nocturn_time_step(nocturn_state &st, int32_t ms, int32_t now);

// Message 3: the keys 1..4 set star_mode of the working state.
void nocturn_input(const input_block &in);

// Message 4: the six layers, three copies each, over frame.
void nocturn_render(const nocturn_state &st, uint32_t *frame);

// Message 6: "fx,<mode>".
void nocturn_line_read(const char *line, nocturn_state &st);

// Message 11: the panel "BLACK" with the help box and the pan pad.
void nocturn_build_panel(module_msg *msg);
