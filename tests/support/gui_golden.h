// gui_golden: what the GUI's screen tests share beyond the screen itself: the GUI's own
// font and pictures as the build generates them, and the comparison of a screen with a
// golden picture that was looked at.
#pragma once

#include "tests/support/gui_screen.h"

#include <string>
#include <vector>

// The 2048 bytes of "guidev6.fnt" that gen_gui_font writes (empty when the tool failed).
std::vector<uint8_t> gui_real_font();

// Runs gen_gui_icons for each name (winfoview_sel, ico_...) and opens a data pack holding
// the results as "wendarolith\gui\<name>.tga", in the current folder (a temp_folder).
// Returns datapack_open's result, or -1 when a picture could not be made.
int gui_icons_pack_open(const std::vector<std::string> &names);

// A data file that a generator of tools/ writes (`<tool> <file> <arguments>`, in the current
// folder), packed as the entry ("wendarolith\coltab.dat").
struct generated_data {
    std::string tool, file, arguments, entry;
};

// Runs the generators in the current folder (a temp_folder) and opens a data pack of what
// they wrote. Returns datapack_open's result, or -1 when a file could not be made.
int generated_pack_open(const std::vector<generated_data> &files);

// A picture that a generator of tools/ writes (`<tool> <name>.tga <kind>`), for a pack that
// holds it as "wendarolith\gui\<name>.tga".
struct gui_generated_picture {
    std::string tool, name, kind;
};

// The same for pictures only.
int gui_pictures_pack_open(const std::vector<gui_generated_picture> &pictures);
// Their data entries, to pack with other files.
std::vector<generated_data> gui_pictures_data(const std::vector<gui_generated_picture> &pictures);

// Compares the w x h pixels at (x, y) of the screen's surface (all of it by default; colour
// bytes only) with tests/gui/golden/<name>; with WL_GOLDEN_UPDATE=1 in the environment it
// writes the golden picture afresh first. Reports a failure through GoogleTest with the
// number of pixels that differ.
void gui_golden_check(const gui_screen &screen, const std::string &name, int32_t x = 0, int32_t y = 0,
                      int32_t w = -1, int32_t h = -1);
