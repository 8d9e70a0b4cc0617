// mixer_switches.h: the item shapes the mixer windows share: the two-state switches with
// their texts, the generator block, and the master window's part of the build.
#pragma once

#include "core/param_gen.h"
#include "gui/panel.h"

#include <vector>

// Switch looks: index 0 off, index 1 on.
enum mixer_switch_kind { switch_gen, switch_seq, switch_oln, switch_fad, switch_dir, switch_mix, switch_ms3,
                         switch_rot, switch_gray, switch_clear, switch_td };
extern const text_row mixer_switch_rows[][2];

// A text cycle of two rows read and written through the callbacks; a click sets the next row.
cycle_item switch_item(mixer_switch_kind kind, int32_t (*get)(), void (*set)(int32_t), const text_row *rows = nullptr);

// A generator's ten items: bars and numbers of rand, sin, freq and hold, a title and a
// scope of its first output whose drag writes its base.
struct generator_block {
    fader_item bars[4];
    text_item title;
    int_item values[4];
    scope_item scope;
};
void generator_block_init(generator_block &b, param_gen &gen, const char *title);
// Appends its rows with the block's top-left at cell (gx, gy).
void generator_block_rows(std::vector<panel_item_row> &t, generator_block &b, int32_t gx, int32_t gy);

// The master window: its map maximum, its items, and the two colour strips it draws from.
void mixer_master_prepare(int32_t last_map);
void mixer_master_add_items(panel *p);
void mixer_strips_load();
