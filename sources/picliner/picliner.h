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
// Map of the render (message 4, picliner_render.cpp). Its stages, in order:
//   1. Drifts and alphas of every line (picliner_drifts), the column and strip row of each.
//   2. Paths: picliner_paths_now (picliner_paths.cpp), the only reader of the vector width
//      (vector_lanes) and of the blend table's kind (coltab_rows_built_in), chooses once; the
//      value goes down to every stage below, which never reads either itself.
//   3. Hidden strips (picliner_find_hidden): where the table's ends are exact and the photo
//      pixels read are opaque, lines a later opaque line covers whole are left out.
//   4. Strip listing (picliner_strips.cpp): equal strips in a row form groups, listed by frame
//      row, or as pieces by top row (picliner_strip_starts.cpp) where that is shorter.
//   5. Strip settling (picliner_settle_strips): pixels that a row's last strips settle
//      whatever lies under them are stored first and flagged final.
//   6. Hidden columns, then the column set in bands of rows (picliner_columns.cpp), leaving
//      the flagged pixels; the hidden columns' A bytes fixed (picliner_hidden_fix).
//   7. The strip rows (picliner_finish_strips, picliner_strip_rows.cpp); hidden strips' fix.
//
// Paths, each with the condition that selects it and what reaches it (the panel holds the
// count v1 to 64, so 64 lines at most; state lines and scripts allow 100000):
//   | path                                   | selected where                                   | reached by   |
//   |----------------------------------------|--------------------------------------------------|--------------|
//   | strips by row                          | fewer than picliner_piece_row_entries (384)      | panel, state |
//   |                                        | entries a row on average                         |              |
//   | strips as pieces                       | at least that many, frame at most INT16_MAX wide | state only   |
//   | no settling                            | every row under fewer than picliner_suffix_strips| panel, state |
//   |                                        | (24) strips, or not avx512_built_in              |              |
//   | settling from the last tail_blends (96)| a row under 24 or more, avx512_built_in          | panel, state |
//   | and again from long_tail_blends (384)  | a row under long_tail_strips (2048) or more      | state only   |
//   | columns run by run, band_rows (16)     | not avx512_built_in; each run through            | panel, state |
//   |                                        | picliner_composite_repeat_column at repeat_lanes |              |
//   | column bands in 512-bit blocks         | avx512_built_in, picliner_turn_pays false        | panel, state |
//   | ... reading each block's columns turned| avx512_built_in, turn pays, every block's reads  | panel, state |
//   |                                        | within picliner_photo_window::most (64) columns  |              |
//   | ... reading the whole photo turned     | turn pays, some block's reads wider than that    | panel, state |
//
// Within a band (picliner_column_block.cpp) a column is worked out from its last runs where
// it has suffix_runs (12) or more and a window (picliner_column_suffix_window, its round
// from picliner_column_suffix_cycle), held split where it has few_runs (8) or more, else run
// by run; long faint runs take a repeat table (below).
//
// The bodies of a frame row of strips (picliner_strip_rows.cpp), tried in this order:
//   | body                                          | selected where                             |
//   |-----------------------------------------------|--------------------------------------------|
//   | settled blocks left as they are               | flagged in stage 5                         |
//   | from each pixel's last blends                 | 24 or more strips, avx512_built_in:        |
//   |   (picliner_row_suffix_avx512), in this order:|                                            |
//   |   same photo pixels, value by value           | picliner_blends_same_pixels, runs close    |
//   |   byte runs (picliner_lane_runs_row_avx512)   | opaque rows, last picliner_lane_tail (8)   |
//   |                                               | read one place, <= picliner_lane_sources(8)|
//   |   photo terms (picliner_strip_terms_avx512)   | opaque, one table row, spread <= 8 x width |
//   |   suffix16 from the frame, rounds passed over | else; rounds: picliner_find_blend_cycle    |
//   |                                               | (picliner_longest_round 64, cut 2, share 4)|
//   |                                               | or picliner_find_blend_stretches           |
//   | row ends (picliner_blend_edges_avx512)        | columns only some of those strips cover    |
//   | repeat table (picliner_repeat_row_avx512)     | other rows: a run of picliner_repeat_fewest|
//   |                                               | (16) or more at table rows 1 .. 8, opaque  |
//   |                                               | photo row, avx512_built_in                 |
//   | each run in turn (picliner_composite_repeat)  | the rest: 512-, 256-bit or plain lanes by  |
//   |                                               | repeat_lanes, watched past short_run (4)   |
//
// picliner_paths: lanes sse2 / avx2 / avx512 as vector_lanes allows, built_in as the table
// is; avx512_built_in() (lanes avx512 and the built-in table) selects every 512-bit strategy
// above; repeat_lanes() is the lanes for runs of equal blends (sse2 with another table).
// Without avx512_built_in the render is the plain path: each line blended in turn by runs.
//
// Work tables: the render's (places, drifts, hidden lines, both sets' listings) are kept a
// deck row and released by message 9 (picliner_render_work_free); the strip rows' and column
// bands' scratch vectors (picliner_strip_suffix.cpp, picliner_lane_runs.cpp, ...) are still
// thread_local, sized by the blends over one row or column.
//
// Tests that hold the paths to the plain path (img_composite line by line): the whole render
// at every width and both tables, PiclinerRender.ManyLaggingLinesInBothSetsEndAsEveryLineInTurn;
// the choice itself, PiclinerPaths; listings, PiclinerStripListing; settling and each body,
// PiclinerStripSuffix, PiclinerLaneRuns, PiclinerBlendCycleRows, PiclinerLongTail,
// PiclinerStripEdges, PiclinerRepeatRow; columns, PiclinerColumns, PiclinerColumnBlock,
// PiclinerColumnBands, PiclinerColumnCycle; runs of equal blends at every width and both
// tables, PiclinerComposite; hidden lines, PiclinerHidden.
//
// The procedure is picliner_proc (sources/module_procs.h): 0 load, 1 reset, 3 keys, 4 render,
// 5 and 6 the 22 state lines, 9 frees (the background frames and the render work), 11 the two
// "BLACK" panels, 13 and 14 the photo list.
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

// Message 4: paints frame for deck row row at engine time now. Each deck row keeps the work
// tables of its renders (so that a frame allocates nothing once they have grown).
void picliner_render(const picliner_state &st, uint32_t *frame, uint32_t row, int32_t now);
// Message 9: releases every deck row's render work; a later render makes its row's anew.
void picliner_render_work_free();
// How many deck rows hold render work now.
int32_t picliner_render_work_rows();

// Messages 5 and 6.
void picliner_state_write(const module_msg *msg, const picliner_state &st);
void picliner_state_parse(const char *line, picliner_state &st);

// Message 11 and the panels' action.
void picliner_panel_build(module_msg *msg);
void picliner_photo_step(int32_t button);
