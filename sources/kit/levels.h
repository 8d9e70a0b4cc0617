// levels.h: the template's three colour levels (red, green, blue) that the black source and
// the sources made from it carry: their keys and knobs (message 3) and their state lines
// (messages 5 and 6).
//
// The keys set a level to a fixed value (Q W E R T red 0, 64, 128, 192, 255; A S D F G
// green; Z X C V B blue; none while a Ctrl key is held); the deck's relative knobs 0, 1, 2
// move red, green, blue by 8 a step (16 while the left Ctrl key is held), not clamped to
// 0..255 but held to the 32-bit range. The state lines are "red_level", "green_level" and
// "blue_level" (read also as "red", "green", "blue"), clamped to 0..255 when read.
#pragma once

#include "core/input.h"
#include "sources/kit/kit.h"

#include <cstdint>
#include <span>

// The levels as a state record holds them: three int32 in the order red, green, blue.
struct source_levels {
    int32_t red_level;
    int32_t green_level;
    int32_t blue_level;
};
static_assert(sizeof(source_levels) == 12);

// Message 3: a plain key press or a knob of deck row's bank changes the levels.
void source_levels_input(const input_block &in, uint32_t row, int32_t &red, int32_t &green, int32_t &blue);

// The state-line keys of the levels, at offsets 0, 4, 8 of the record passed to
// source_lines_write and source_line_read: a state whose levels open it passes itself.
extern const std::span<const source_key> source_level_keys;
