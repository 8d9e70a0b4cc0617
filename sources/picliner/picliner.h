// picliner.h: the picliner source, a photo painted by sweeping lines.
//
// Up to v1 one-pixel columns (the "hor" set) and v1 eleven-row strips (the "ver" set) sweep
// across the frame once per v2 ms, wobble on a sine whose phase lags from line to line, and
// each copy, with an alpha that swings on another sine, the part of the photo under it,
// shifted by a slow drift: vertical for a photo exactly as wide as the frame, horizontal
// (negative for a narrower one) otherwise. Strips lie over columns; dirh mirrors the columns.
// With keep_bg the deck's background frame keeps the drawing between renders, so the lines
// build the photo up and leave trails. Every position comes from the engine clock.
//
// Photos: "picliner\list.txt" (or the file of the configuration key "picliner_list" in the
// folder "picliner"), one file name a line, "#" and ";" lines skipped, loaded at message 0
// and registered under the tag "picliner"; then the registered 32-bit pictures of other
// owners (message 13) and those announced later (message 14), up to 1024.
//
// Limits: periods of 0 from state lines count as 1; keys and buttons do nothing on an empty
// list; a choice outside the list (a copied state) or a grey photo draws no lines; rows and
// columns of a strip whose source lies outside the photo (a drift beyond its edges) are cut,
// never read. dirv is kept, written and toggled, but no set reads it.
//
// The procedure is picliner_proc (sources/module_procs.h): 0 load, 1 reset, 3 keys, 4 render,
// 5 and 6 the 22 state lines, 9 frees, 11 the two "BLACK" panels, 13 and 14 the photo list.
// Registry row "picliner", enabled by "source_picliner".
#pragma once

#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstdint>

struct input_block;
struct picture;

// The state; the field names are the state-line keys.
struct picliner_state {
    int32_t photo;
    int32_t v1, v2, v3, v4, v5, v6, v7, v8, v9; // count, sweep, wobble, offset, spacing, drift
    int32_t v9_m, v9_s, v9_a;                   // drift lag per line
    int32_t v10, v11, v12, v13;                 // alpha base, period, swing, lag
    uint8_t keep_bg, hor, ver, dirh, dirv;
};

extern picliner_state picliner_working;
extern source_picture_list picliner_photos;

// Message 0: the list file and its photos (kept until the program ends).
void picliner_list_load();

// Message 1: the defaults.
void picliner_reset(picliner_state &st);

// Message 3: Q and W step the photo within the list.
void picliner_input(const input_block &in, picliner_state &st);

// One line's drift (photo pixels) and alpha at engine time now, for a photo of pw x ph.
struct picliner_drift {
    int32_t xoff, yoff, alpha;
};
picliner_drift picliner_drift_of(const picliner_state &st, int32_t i, int32_t now, int32_t pw, int32_t ph);

// The frame column of column line i (dirh applied) and the frame row of strip line i.
int32_t picliner_column(const picliner_state &st, int32_t i, int32_t now);
int32_t picliner_strip_row(const picliner_state &st, int32_t i, int32_t now);

// Message 4: paints frame for deck row row at engine time now.
void picliner_render(const picliner_state &st, uint32_t *frame, uint32_t row, int32_t now);

// Messages 5 and 6.
void picliner_state_write(const module_msg *msg, const picliner_state &st);
void picliner_state_parse(const char *line, picliner_state &st);

// Message 11 and the panels' action.
void picliner_panel_build(module_msg *msg);
void picliner_photo_step(int32_t button);
