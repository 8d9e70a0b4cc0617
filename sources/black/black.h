// black.h: the black source, which fills its deck's frame with one colour.
//
// The colour is made of three levels, red, green and blue, 0..255. On its working state
// (the one the panels show), keys set a level to a fixed value (Q W E R T red 0, 64, 128,
// 192, 255; A S D F G green; Z X C V B blue; none while a Ctrl key is held) and the deck's
// relative knobs 0, 1, 2 move red, green, blue by 8 a step (16 while the left Ctrl key is
// held), unclamped. A deck takes them when the working state is stored into it. A render
// clamps the deck's levels to 0..255, writes them back and fills the frame with
// 0x00RRGGBB. The state lines are "red_level", "green_level" and "blue_level" (read also
// as "red", "green", "blue"), clamped to 0..255 when read. Two identical panels show the
// working levels as fader bars.
//
// Black is the template of the source modules: its procedure is black_proc
// (sources/module_procs.h), its registry row "black", enabled by "source_black".
#pragma once

#include "core/input.h"
#include "core/modules.h"

#include <cstddef>
#include <cstdint>

struct black_state {
    int32_t red_level;
    int32_t green_level;
    int32_t blue_level;
};
static_assert(sizeof(black_state) == 12);
static_assert(offsetof(black_state, blue_level) == 8);

// The working state: reset to 0, 0, 0 by message 1; changed by keys, knobs and the panels.
extern black_state black_working;

// Message 3: the event's keys and the knobs of deck row's bank change the working levels.
void black_input(const input_block &in, uint32_t row);

// Message 4: clamps the deck's levels to 0..255, writes them back and fills the frame (a
// colour of 0 clears it). Nothing without a frame.
void black_render(black_state &inst, uint32_t *frame);

// Message 5: the three state lines of the deck's levels.
void black_lines_write(const module_msg *msg, const black_state &inst);

// Message 6: one state line into the deck's levels.
void black_line_read(const char *line, black_state &inst);

// Message 11: two identical panels "BLACK", each a help box and three fader bars "  r",
// "  g", "  b" (0..255) bound to the working levels, with private copies of the descriptors.
void black_build_panels(module_msg *msg);
