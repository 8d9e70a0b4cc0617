// panel_expect: checks a built panel's items against a table of what each should be, for
// tests of the modules' panels (message 11).
//
//     const panel_expect rows[] = {
//         {item_custom, 0, 0},
//         {item_fader, 1, 0, "wid", offsetof(my_state, v1), 3, 0, 256},
//         {item_fader, 1, 9, "lvl", offsetof(my_state, levels), 8, 0, 255, 1, 1}, // 8 x 1, horizontal
//         {item_toggle, 1, 10, "keep bg", offsetof(my_state, keep_bg)},
//         {item_int, 30, 10, "", offsetof(my_state, pic1), 0, -4, 1},
//         {item_label_list, 20, 10, "prev next"},
//         {item_button, 43, 21, "col"},
//     };
//     expect_panel_items(panel, rows, &my_working);
#pragma once

#include "gui/panel.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct panel_expect {
    int32_t type, column, row;
    // A fader's label, a toggle's label (its texts add the switch markup), an int item's
    // label, a button's text, a static text, or a label list's texts or a choice's names
    // joined by blanks (a choice row without them checks only the item's type and place).
    const char *label = nullptr;
    size_t field = 0;      // offset of the bound value in the state (faders, toggles, ints, choices)
    int32_t width = 0;     // a fader's width in cells
    int32_t min = 0, max = 0;
    int32_t height = 8;    // a fader's height in cells
    uint8_t horizontal = 0; // a horizontal fader bar
};

// One expectation failure (gtest) for each item that differs from its row, in order; the
// panel must hold exactly the rows. Help boxes are the GUI's shared help box; toggles and
// int items carry "^HELP^". With a null state only each item's type and place are checked.
void expect_panel_items(const panel *p, std::span<const panel_expect> rows, const void *state);

// The panel's item number index (from 0), or null.
const panel_item *panel_item_at(const panel *p, int index);
