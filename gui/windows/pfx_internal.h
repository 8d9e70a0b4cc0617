// pfx_internal.h: what the files of the posteffects windows share (not for other folders).
#pragma once

#include "gui/panel.h"
#include "gui/windows/pfx_windows.h"

#include <cstdint>
#include <deque>
#include <vector>

// The pictures the build loads.
struct pfx_window_pictures {
    picture tabs;        // "wpesel_sub.tga": one 16-row band per channel
    picture pipe_in, pipe_out, pipe_order;
    picture combo_mark;  // "wpe_combo_sel.tga", keyed on (128, 128, 128)
    picture combo_brackets; // "wpe_combo_seln.tga": three 3-pixel variants at x 0, 3, 6
    picture zoom2x_preview; // 32 x 24 grey
    picture gamma_curve;    // 24 x 24 grey
};
extern pfx_window_pictures pfx_pictures;

// The channel of the window being drawn: pfx_gui_channel held to 0..3.
int32_t pfx_channel_shown();
// The window frame and page line colour of the channel shown, and its border pattern tile.
const uint8_t *pfx_frame_colour();
int32_t pfx_frame_tile();

// The page frame's common part at the page's pixel origin: black ground, pattern borders
// and the reset button's box.
void pfx_page_frame_draw(int32_t x, int32_t y);
// Empties the cells of a page from (col + 1, row + 1), 45 x 52.
void pfx_page_cells_clear(int32_t col, int32_t row, custom_item *d);

// Every page's RST button at (41, 52).
extern button_item pfx_reset_button;

// Descriptor storage of the built pages: records that stay at one address until the
// program ends.
template <typename T>
T *pfx_keep(const T &value)
{
    // A deque never moves what it holds; the store is never destroyed, since the GUI never
    // frees what it builds (item pictures included).
    static std::deque<T> &store = *new std::deque<T>;
    store.push_back(value);
    return &store.back();
}
const char *pfx_keep_text(const char *a, const char *b = "", const char *c = "");

// The parameter pages' tables (built once) and the items whose ranges pfx_gui_limits_fit
// rewrites.
std::vector<panel_item_row> pfx_set1_table();
std::vector<panel_item_row> pfx_set2_table();
std::vector<panel_item_row> pfx_set3_table();
struct pfx_limit_items {
    int_format_item *zoom2x_x, *zoom2x_y;
    int_format_item *position_x, *position_y;
    xy_pad_item *position_pad;
    int_item *offset_map;
    int_item *grad_map, *vector_grad_map;
    choice_name_cb_item *font_face;
    int_item *overlay_pic;
};
extern pfx_limit_items pfx_limits;

// The PIPELINE and COMBO pages' tables.
const panel_item_row *pfx_pipeline_table();
const panel_item_row *pfx_combo_table();

// The COMBO page's grid and name entry.
extern cell_grid_item pfx_combo_grid;
extern text_entry_item combo_name_entry;
