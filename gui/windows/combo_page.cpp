// The COMBO page: the 450 combo slots fifty a page as icons with names, the name entry and
// SAVE, Delete, the page choice, and the automatic change and fade settings of the channel
// shown.
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/text_grid.h"
#include "gui/windows/pfx_internal.h"
#include "posteffects/combos.h"
#include "posteffects/module_data.h"

namespace {

// The grid item is laid out 5 x 10, which is where this 50 comes from; with the nine page rows it
// spans the 450 slots, so the three numbers have to change together.
constexpr int32_t page_slots = 50;
constexpr const char *help = "^HELP^";

// Set when the combo page changes: the grid area is cleared while it lasts.
uint8_t combo_grid_clear = 0;
// 1 while the mouse is over a combo's name rather than its icon.
int32_t combo_label_hover = 0;

// Looks up the shown channel again on each call, so the item callbacks below follow a channel
// change without being rebound. Keep the reference only within one callback.
pfx_channel &record()
{
    return pfx_channels[pfx_channel_shown()];
}

// The remainder keeps the result between 0 and 400 whatever byte the channel holds, so adding a
// cell of 0..49 stays inside the 450 slots. A stored page of 10 gives 1 and therefore slot 50.
int32_t page_first_slot()
{
    return (record().combo_page % 9) * page_slots;
}

// Does no range check of its own; callers test the cell against 0..49 first.
int32_t slot_of(int32_t cell)
{
    return page_first_slot() + cell;
}

// A slot whose label has no pixels counts as width 0, which lets the drawing and hit code centre
// it without a special case.
int32_t label_width(int32_t slot)
{
    return combo_slots[slot].label.pixels ? combo_slots[slot].label.width : 0;
}

// ---- The grid -------------------------------------------------------------------------------

int32_t cell_exists(int32_t cell)
{
    // The range tests come first so that the slot lookup is not reached with a cell outside the
    // page.
    return cell >= 0 && cell < page_slots && combo_slots[slot_of(cell)].used;
}

// Paints one 64 x 32 cell: the icon in the top 24 rows, the name centred on x + 32 below it. The
// order matters, since the mark and the hover outline lie on top of the icon, and drawing the icon
// again is what removes them.
void cell_draw(int32_t cell, int32_t in_use, int32_t x, int32_t y, int32_t hovered)
{
    static const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    if (cell < 0 || cell >= page_slots)
        return;
    const int32_t slot = slot_of(cell);
    const combo_slot &s = combo_slots[slot];
    if (!in_use || !s.used) {
        // Blackens the whole cell, so that the icon and name of a deleted combo do not stay on
        // screen.
        gui_fill_rect(x, y, 64, 32, black);
        return;
    }
    const int32_t w = label_width(slot);
    gui_blit_grey(x + 32 - w / 2, y + 25, -1, -1, &s.label, 0, 0);
    const bool chosen = record().autochange_select[slot] != 0;
    const picture *brackets = &pfx_pictures.combo_brackets;
    // The brackets hug the name. With a 40 pixel label the left one starts at x + 8, the name at x
    // + 12 and the right one at x + 52. An unchosen slot takes both from source column 6, painted
    // over whatever brackets were there before.
    gui_blit(x + 28 - w / 2, y + 25, 3, -1, brackets, chosen ? 0 : 6, 0);
    gui_blit(x + 32 - w / 2 + w, y + 25, 3, -1, brackets, chosen ? 3 : 6, 0);
    gui_blit(x, y, 64, 24, &s.icon, 0, 0);
    if (record().combo_marks[slot])
        gui_blit_keyed(x, y, -1, -1, &pfx_pictures.combo_mark, 0, 0, 0x808080);
    // combo_label_hover was set by cell_hit, so the outline appears only while the mouse is on the
    // icon and not on the name.
    if (hovered && !combo_label_hover) {
        gui_rect_outline(x, y, 64, 24, white);
        gui_rect_outline(x + 1, y + 1, 62, 22, black);
    }
}

// Tells icon (1), name (2) and miss (0) apart; cell_click receives such a code as its hit. As a
// side effect it records which part was hit for cell_draw, and a miss leaves that record as it
// was.
int32_t cell_hit(int32_t cell, int32_t x, int32_t y)
{
    const int32_t ex = gui_event.x, ey = gui_event.y;
    if (ex >= x && ex <= x + 63 && ey >= y && ey <= y + 23) {
        combo_label_hover = 0;
        return 1;
    }
    // The cell is checked here because the width needs a slot; the icon test above works from
    // coordinates alone. A 40 pixel name reacts from x + 12 to x + 52, both ends included.
    const int32_t w = cell >= 0 && cell < page_slots ? label_width(slot_of(cell)) : 0;
    if (ex >= x + 32 - w / 2 && ex <= x + 32 + w / 2 && ey >= y + 24 && ey <= y + 31) {
        combo_label_hover = 1;
        return 2;
    }
    return 0;
}

// Button 0 on the icon selects the combo for the channel shown. Button 1 flips one of two
// per-channel flags: the mark when on the icon, the choice for automatic change when on the name.
// That choice is also what combo_delete_click goes by.
void cell_click(int32_t cell, int32_t hit, int32_t button)
{
    if (cell < 0 || cell >= page_slots)
        return;
    const int32_t slot = slot_of(cell);
    if (hit == 1 && button == 0) {
        combo_select(pfx_channel_shown(), slot);
        return;
    }
    if (button != 1)
        return;
    if (hit == 1)
        record().combo_marks[slot] ^= 1;
    else if (hit == 2)
        record().autochange_select[slot] ^= 1;
    // Reached after button 1 only; the flags show up as the mark and the brackets, so the cell has
    // to be painted again.
    combo_grid_redraw(cell);
}

// ---- The page's items -----------------------------------------------------------------------

void frame_draw(int32_t x, int32_t y, custom_item *)
{
    pfx_page_frame_draw(x, y);
    gui_line(x, y + 371, x + 375, y + 371, 2, pfx_frame_colour());
    grid_redraw_texts(x / 8, y / 8, 47, 53);
}

// Runs only while page_set's flag is up. It blanks text cells and pixels alike, 45 x 40 cells
// being 360 x 320 pixels, and lowers the flag on the draw that finds one redraw left, so each of
// the armed redraws clears.
void grid_clear_draw(int32_t x, int32_t y, custom_item *d)
{
    static const uint8_t black[3] = {0, 0, 0};
    if (!combo_grid_clear)
        return;
    grid_clear(x / 8, y / 8, 45, 40);
    gui_fill_rect(x, y, 360, 320, black);
    if (d->pixel_redraws == 1)
        combo_grid_clear = 0;
}

custom_item frame = {0, frame_draw, pfx_page_cells_clear, nullptr, 0};
custom_item grid_clearing = {0, grid_clear_draw, nullptr, nullptr, 0};

// Reduces the stored value to 0 or 1, the two indices that the cycle item's pair of rows has.
int32_t autochange_get() { return record().autochange_on != 0; }
void autochange_set(int32_t on)
{
    pfx_channel &r = record();
    r.autochange_on = on != 0;
    if (on) {
        r.autochange_ticks = 0;
        r.autochange_last = -1; // the next step acts at once
    }
}
int32_t autochange_time_get() { return record().autochange_time; }
void autochange_time_set(int32_t v) { record().autochange_time = v; }
int32_t autochange_mode_get() { return record().autochange_mode; }
void autochange_mode_set(int32_t v) { record().autochange_mode = v; }
int32_t fade_get() { return record().autochange_fade != 0; }
void fade_set(int32_t v) { record().autochange_fade = v != 0; }
int32_t fade_time_get() { return record().fade_time; }
void fade_time_set(int32_t v) { record().fade_time = v; }
int32_t manual_get() { return record().fade_external != 0; }
// Turning manual off also ends a running fade and returns its position to 0; fade_bar_bind then
// sees no active fade and gives the bar its 0x81 flags again.
void manual_set(int32_t v)
{
    pfx_channel &r = record();
    r.fade_external = v != 0;
    if (!v) {
        r.fade_active = 0;
        r.fade_pos = 0;
    }
}
int32_t delux_get() { return record().fade_delux != 0; }
void delux_set(int32_t v) { record().fade_delux = v != 0; }
int32_t page_get() { return record().combo_page; }
// Besides storing the page, this arms the clearing item and marks the whole grid for redraw. Both
// are needed: the clear removes the old page, the redraw brings in the new one.
void page_set(int32_t page)
{
    record().combo_page = static_cast<uint8_t>(page);
    combo_grid_clear = 1;
    grid_clearing.pixel_redraws = gui_state.redraw_count;
    combo_grid_redraw(-1);
}

const text_row autochange_rows[2] = {{"#0e#autochange~166~#05#~160~~161~", help},
                                     {"#0e#autochange~166~#01#~162~~163~", help}};
const text_row fade_rows[2] = {{"#0e#xfade~166~#05#~160~~161~", help}, {"#0e#xfade~166~#01#~162~~163~", help}};
const text_row manual_rows[2] = {{"#03#man~166~#05#~160~~161~", help}, {"#03#man~166~#01#~162~~163~", help}};
const text_row delux_rows[2] = {{"#03#delux~166~#05#~160~~161~", help}, {"#03#delux~166~#01#~162~~163~", help}};
const text_row mode_rows[4] = {{"#0a#~183~#00#~24~#0a#~182~", help},
                               {"#0a#~183~#00#~25~#0a#~182~", help},
                               {"~24~+~25~", help},
                               {"rnd", help}};
const text_row page_rows[9] = {{"PAGE ~1~", help}, {"PAGE ~2~", help}, {"PAGE ~3~", help},
                               {"PAGE ~4~", help}, {"PAGE ~5~", help}, {"PAGE ~6~", help},
                               {"PAGE ~7~", help}, {"PAGE ~8~", help}, {"PAGE ~9~", help}};
const placed_text_row delete_rows[1] = {{0, 0, "#09#~175~delete~134~", help}};

cycle_item autochange = {2, -1, autochange_get, autochange_set, autochange_rows};
int_cb_item autochange_time = {"#02#~169~time", 1, 255, autochange_time_get, autochange_time_set, -1, help};
choice_cb_item autochange_mode = {4, autochange_mode_get, autochange_mode_set, -1, mode_rows};
cycle_item fade = {2, -1, fade_get, fade_set, fade_rows};
int_cb_item fade_time = {"#02#~169~time", 1, 255, fade_time_get, fade_time_set, -1, help};
// The value pointer starts null and is filled in by pfx_combo_table and then fade_bar_bind. The
// 0..255 range is that of the fade position.
fader_item fade_bar = {0x81, "", 8, 1, 0, 255, nullptr, -1, "", 0, nullptr, {}, 0, 0, 0, 0, 0};
cycle_item manual = {2, -1, manual_get, manual_set, manual_rows};
cycle_item delux = {2, -1, delux_get, delux_set, delux_rows};
label_list_item delete_list = {1, combo_delete_click, delete_rows};
choice_cb_item pages = {9, page_get, page_set, -1, page_rows};
button_item save_button = {"#09#~175~SAVE~134~", [] { combo_save_click(); }, help};

// Open and update: the fade bar shows the channel's fade position, and moves it only while
// a manual fade runs.
void fade_bar_bind(int32_t)
{
    pfx_channel &r = record();
    fade_bar.value = &r.fade_pos;
    fade_bar.flags = r.fade_external && r.fade_active ? 0x01 : 0x81;
}
mode_callback_item binder = {3, fade_bar_bind};

// The clearing item stands ahead of the grid so that cells are painted over the blanked area and
// not wiped by it. The item_table_end row closes the table and must stay last.
const panel_item_row combo_rows[] = {
    {item_mode_callback, 0, 0, &binder},
    {item_custom, 0, 0, &frame},
    {item_custom, 1, 1, &grid_clearing},
    {item_cell_grid, 1, 1, &pfx_combo_grid},
    {item_text_entry, 1, 47, &combo_name_entry},
    {item_button, 21, 47, &save_button},
    {item_cycle, 1, 51, &autochange},
    {item_int_cb, 15, 51, &autochange_time},
    {item_choice_cb, 24, 51, &autochange_mode},
    {item_cycle, 1, 50, &fade},
    {item_int_cb, 10, 50, &fade_time},
    {item_fader, 19, 50, &fade_bar},
    {item_cycle, 28, 50, &manual},
    {item_cycle, 35, 50, &delux},
    {item_label_list, 38, 48, &delete_list},
    {item_choice_cb, 36, 47, &pages},
    {item_button, 41, 52, &pfx_reset_button},
    {item_table_end, 0, 0, nullptr},
};

} // namespace

// Cells are 72 x 36 apart but only 64 x 32 is drawn in each, which leaves 8 pixels between columns
// and 4 between rows.
cell_grid_item pfx_combo_grid = {5, 10, 0, 0, cell_exists, 72, 36, cell_draw, cell_click, cell_hit, help, -1, -1, 0};
text_entry_item combo_name_entry = {"#0b#name", combo_name_text, 13, 13, 0, nullptr, help, nullptr, 0, 0};

// Gives the fade bar a valid target before the table is handed out; channel 0 serves until
// fade_bar_bind picks the channel shown.
const panel_item_row *pfx_combo_table()
{
    fade_bar.value = &pfx_channels[0].fade_pos;
    return combo_rows;
}

// Asks for one cell, or for the whole grid when the cell is outside 0..49. A pending full redraw
// is never narrowed: after page_set has stored -11, a request for cell 7 leaves it at -11 and only
// renews the redraw count.
void combo_grid_redraw(int32_t cell)
{
    if (cell < 0 || cell >= page_slots)
        pfx_combo_grid.previous_hover = -11; // every cell
    else if (pfx_combo_grid.previous_hover != -11)
        pfx_combo_grid.previous_hover = cell;
    pfx_combo_grid.redraws_left = gui_state.redraw_count;
}

void combo_delete_click(int32_t)
{
    // The slots of the page shown, which are the ones the operator sees chosen.
    pfx_channel &r = record();
    // With page index 2 shown this covers slots 100 to 149; chosen slots on other pages are left
    // alone.
    const int32_t first = page_first_slot();
    for (int32_t slot = first; slot < first + page_slots; ++slot) {
        if (!combo_slots[slot].used || !r.autochange_select[slot])
            continue;
        // The choice is dropped together with the slot, so a combo saved here later does not start
        // out chosen in this channel.
        r.autochange_select[slot] = 0;
        combo_slot_release(slot);
    }
    combo_grid_redraw(-1);
}
