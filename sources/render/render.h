// render.h: the render source, which shows one of the frames the mixer stored in the
// engine's eight-frame store one to eight mixing steps earlier (video delay and feedback).
//
// The mixer fills the store (frame_store, frame_store_index, mixer/mixer.h) while at least
// one render instance exists (render_instance_count) at the store point render_store_point
// (0 "mixer": after the deck faders, 1 "output": the mixed output). A render copies the slot
// render_pos steps back from the newest into the deck's frame; the first render after a
// reset copies nothing, and a "clear" state line blacks the frame before the next render.
//
// Keys 1..8 (no Ctrl) set render_pos 0..7 on the deck's instance, M and O the store point;
// the deck's relative knob 0 steps render_pos, held to 0..7. State lines "store_point"
// ("mixer" / "output"), "render_pos" (held to 0..7 when read) and "clear". The instance
// count rises at the first reset of a deck row and falls at that row's close; a row's
// repeated resets count once, rows swapped or rotated keep their mark, and a copied deck
// is not counted, so the count never drifts. Two panels "RENDER" show an 80 x 60 preview
// of the deck, the store point and render_pos.
//
// Procedure render_proc (sources/module_procs.h), registry row "render", enabled by
// "source_render".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"

#include <cstddef>
#include <cstdint>

struct render_state {
    int32_t skip_next_copy; // non-zero: the next render copies nothing and clears this
    int32_t render_pos;     // store slots back from the newest, 0..7
    uint8_t clear;          // non-zero: the next render clears the frame first
};
static_assert(offsetof(render_state, render_pos) == 4);
static_assert(offsetof(render_state, clear) == 8);

// The working (default) state: skip_next_copy 1, render_pos 7 after message 1.
extern render_state render_working;

// The deck rows (bit per row 0..6) whose reset raised the instance count.
extern uint8_t render_counted_rows;

// Message 1 from deck row: counts the row once, sets the store point to "mixer" and the
// defaults. Message 7: uncounts the row.
void render_reset(uint32_t row);
void render_close(uint32_t row);
// Message 10 (rows a and b exchanged) and message 15 from deck row (rows 0..n-1 rotated).
void render_rows_swapped(uint32_t a, uint32_t b);
void render_rows_rotated(uint32_t row, uint8_t four);

// Message 3 on the deck's instance.
void render_input(const input_block &in, uint32_t row, render_state &inst);

// Message 4: clears the frame on "clear", then copies the chosen store slot (render_size)
// unless skip_next_copy is set. Nothing without a frame or while the slot is missing.
void render_render(render_state &inst, uint32_t *frame);

// Messages 5 and 6.
void render_lines_write(const module_msg *msg, const render_state &inst);
void render_line_read(const char *line, render_state &inst);

// Message 11: the two "RENDER" panels and the four 80 x 60 previews of deck rows 0..3.
void render_build_panels(module_msg *msg);
extern picture render_previews[4];
// Renders deck row 0..3, when it holds the render source, into the preview's own frame and
// points it into the row's preview picture.
void render_preview_render(int32_t row);
