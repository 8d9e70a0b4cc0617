// overlay_ground.h: what the three overlay windows' header callbacks share (internal to
// gui/windows/).
#pragma once

#include <cstdint>
#include <string>

// Empties the window's 80 x 60 cells from (col, row) and fills the w x h cells from
// (col + dx, row + dy) with blanks of attribute 20: the window's ground.
void overlay_ground(int32_t col, int32_t row, int32_t dx, int32_t dy, int32_t w, int32_t h);

// n horizontal line glyphs (code 196) as markup.
std::string overlay_rule(int32_t n);
