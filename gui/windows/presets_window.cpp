// The PRESETS window and the timeline presets.
#include "gui/windows/presets_window.h"

#include "gfx/picture_load.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/text_grid.h"
#include "gui/windows/timeline_editor.h"
#include "records/records.h"
#include "records/timeline.h"

#include <algorithm>
#include <cstring>

panel presets_panel;
int32_t preset_page = 0;
const char *preset_last_name = nullptr;
uint8_t preset_last_bank = 0, preset_last_slot = 0;
uint8_t preset_timeline_mode = 0;
void (*preset_snap_request)(const char *path) = nullptr;

namespace {

constexpr const char *help = "^HELP^";
constexpr int32_t thumb_size = 40;

picture background = {}, mark = {}, no_icon = {};

// The "last" read-out and the name it was built from.
char last_label[64] = "";
const char *last_label_name = reinterpret_cast<const char *>(1); // built from nothing yet

void background_cells(int32_t col, int32_t row, custom_item *)
{
    grid_clear(col + 1, row + 2, 45, 51);
}

custom_item background_item = {0, presets_background_draw, background_cells, nullptr, 0};
cell_grid_item grid = {8,       8,       6,       0,  preset_cell_exists, 46, 46, preset_cell_draw, preset_cell_click,
                       preset_cell_hit, help, -1, -1, 0};
const text_row page_rows[8] = {{"PAGE ~1~", help}, {"PAGE ~2~", help}, {"PAGE ~3~", help}, {"PAGE ~4~", help},
                               {"PAGE ~5~", help}, {"PAGE ~6~", help}, {"PAGE ~7~", help}, {"PAGE ~8~", help}};
int32_t page_get() { return preset_page; }
choice_cb_item pages = {8, page_get, preset_page_set, -1, page_rows};
toggle_item timeline_mode = {&preset_timeline_mode, -1, "timeline mode~166~#05#~160~~161~", help,
                             "timeline mode~166~#01#~162~~163~", help};
text_source_item last_text = {{}, preset_last_text, 0, nullptr, "", 0};
button_item update_button = {"#09#~175~update~134~", preset_update_click, ""};
button_item replace_button = {"#09#~175~replac~134~", preset_replace_click, ""};

const panel_item_row presets_table[] = {
    {item_custom, 0, 0, &background_item},
    {item_cell_grid, 0, 2, &grid},
    {item_choice_cb, 36, 49, &pages},
    {item_toggle, 1, 50, &timeline_mode},
    {item_text_source, 1, 51, &last_text},
    {item_button, 36, 51, &update_button},
    {item_button, 36, 52, &replace_button},
    {item_table_end, 0, 0, nullptr},
};

int32_t bank()
{
    return std::clamp(preset_page, 0, 7);
}

} // namespace

void presets_window_build()
{
    if (presets_panel.name)
        return;
    preset_timeline_mode = 0;
    picture_load("wendarolith\\gui\\pst.tga", &background, -1, -1);
    picture_load("wendarolith\\gui\\pst_sel.tga", &mark, -1, -1);
    picture_load("wendarolith\\gui\\pst_noicon.tga", &no_icon, -1, -1);
    panel_create(&presets_panel, "PRESETS", 129 + 20 * gui_state.main_view_column, 5, 47, 54);
    panel_add_items(&presets_panel, presets_table);
    panel_register(&presets_panel);
    panel_alloc_item_images(&presets_panel);
    panel_open(&presets_panel);
}

void timeline_add_preset(const char *name)
{
    if (!preset_timeline_mode)
        return;
    timeline_append_named(name);
}

void preset_grid_refresh()
{
    grid.previous_hover = -11;
    grid.redraws_left = gui_state.redraw_count;
}

void preset_page_set(int32_t page)
{
    preset_page = page;
    preset_grid_refresh();
}

int32_t preset_cell_exists(int32_t cell)
{
    return launcher_preset_used(bank(), cell);
}

int32_t preset_cell_hit(int32_t, int32_t x, int32_t y)
{
    return gui_event.x >= x && gui_event.x <= x + thumb_size - 1 && gui_event.y >= y &&
           gui_event.y <= y + thumb_size - 1;
}

void preset_cell_draw(int32_t cell, int32_t exists, int32_t x, int32_t y, int32_t hovered)
{
    if (!exists) {
        gui_fill_pattern(x, y, thumb_size, thumb_size, 10);
        return;
    }
    const picture *thumb = launcher_preset_thumb(bank(), cell);
    gui_blit(x, y, -1, -1, thumb && thumb->pixels ? thumb : &no_icon, 0, 0);
    if (launcher_preset_flag(bank(), cell))
        gui_blit_keyed(x, y, -1, -1, &mark, 0, 0, 0x808080);
    if (hovered) {
        static const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
        gui_rect_outline(x, y, thumb_size, thumb_size, white);
        gui_rect_outline(x + 1, y + 1, thumb_size - 2, thumb_size - 2, black);
    }
}

void preset_cell_click(int32_t cell, int32_t, int32_t button)
{
    const int32_t b = bank();
    if (button == 0) {
        launcher_preset_pick(b, cell);
        preset_last_name = launcher_preset_name(b, cell);
        preset_last_bank = static_cast<uint8_t>(b);
        preset_last_slot = static_cast<uint8_t>(cell);
        if (preset_timeline_mode)
            timeline_append_preset(b, cell);
    } else if (button == 1) {
        launcher_preset_set_flag(b, cell, launcher_preset_flag(b, cell) ^ 1);
    }
}

const char *preset_last_text(int32_t, uint8_t *)
{
    if (preset_last_name == last_label_name)
        return last_label;
    last_label_name = preset_last_name;
    if (!preset_last_name) {
        std::strcpy(last_label, "last~181~no preset           ");
        return last_label;
    }
    // "last~181~" and 20 blanks; the name (at most 32 characters) over the blanks, a longer
    // name than 20 ending the text.
    std::strcpy(last_label, "last~181~                    ");
    const size_t n = std::min<size_t>(std::strlen(preset_last_name), 32);
    std::memcpy(last_label + 9, preset_last_name, n);
    if (n > 20)
        last_label[9 + n] = 0;
    return last_label;
}

void preset_update_click()
{
    if (preset_snap_request)
        preset_snap_request(preset_last_name);
}

void preset_replace_click()
{
    // Without a selected entry (-1) there is nothing to replace.
    if (timeline_sel_preset_set(preset_last_bank, preset_last_slot))
        timeline_bar_redraw();
}

void presets_background_draw(int32_t x, int32_t y, custom_item *)
{
    static const uint8_t black[3] = {0, 0, 0}, violet[3] = {192, 0, 255};
    gui_fill_rect(x, y, 376, 432, black);
    gui_frame_pattern(x, y + 8, 376, 424, 16);
    if (background.pixels)
        gui_blit(x, y, -1, -1, &background, 0, 0);
    gui_rect_outline(x, y + 8, 376, 424, violet);
    gui_line(x, y + 384, x + 375, y + 384, 2, violet);
    grid_redraw_texts(x / 8, y / 8, 47, 54);
}
