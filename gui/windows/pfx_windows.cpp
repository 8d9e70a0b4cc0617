// The four posteffects channel windows: tab strips, page and channel switching, the page
// frames shared by every page, and the build.
#include "gui/windows/pfx_windows.h"

#include "core/decks.h"
#include "core/modules.h"
#include "gfx/picture_load.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/map_previews.h"
#include "gui/text_grid.h"
#include "gui/windows/pfx_internal.h"
#include "posteffects/combos.h"
#include "posteffects/module_data.h"
#include "posteffects/posteffects.h"

#include <algorithm>
#include <iterator>
#include <vector>

panel pfx_channel_panels[pfx_channel_count];
panel pfx_page_panels[5];
int32_t pfx_page[pfx_channel_count] = {};
uint8_t pfx_layout_changed = 0;
pfx_slot_link_block pfx_slot_link = {0, nullptr};
pfx_window_pictures pfx_pictures = {};
button_item pfx_reset_button = {"#09#~175~RST~134~", pfx_reset_click, "^HELP^"};

namespace {

constexpr const char *channel_names[pfx_channel_count] = {"POSTEFFECTS 1", "POSTEFFECTS 2", "POSTEFFECTS 3",
                                                          "MASTER POSTEFFECTS"};
constexpr const char *page_names[5] = {"POSTEFFECTS SET 1", "POSTEFFECTS SET 2", "POSTEFFECTS SET 3",
                                       "POSTEFFECTS PIPELINE", "POSTEFFECTS COMBO"};
constexpr uint32_t title_tints[pfx_channel_count] = {0xFFD8D8, 0xD8FFD8, 0xD8D8FF, 0xC8C8C8};
constexpr uint8_t frame_colours[pfx_channel_count][3] = {{192, 0, 0}, {0, 128, 0}, {0, 0, 192}, {192, 192, 192}};
constexpr int32_t frame_tiles[pfx_channel_count] = {3, 4, 5, 9};

// The tab strips, one per window: five areas over the window's band of the picture (window c
// reads rows 16c..16c+15: selected looks in the first 8 rows, the others in the last 8; the
// offset -16c puts them on the item's row). SET 2's area stops where SET 3's begins, so one
// click selects one page; SET 3 is drawn after it and covers the same pixels as before.
template <int C>
void tab_select(int32_t area)
{
    static constexpr int32_t pages[5] = {pfx_page_set1, pfx_page_set2, pfx_page_set3, pfx_page_pipeline,
                                         pfx_page_combo};
    pfx_page_select(C, pages[std::clamp(area, 0, 4)]);
}
picture_areas_table<5> tab_strip(int32_t c, void (*on_select)(int32_t))
{
    const int32_t y0 = 16 * c, y1 = y0 + 7;
    return {{5, 4, -y0, &pfx_pictures.tabs, 8, 0, on_select, 0},
            {{0, y0, 39, y1, "^HELP^"},
             {44, y0, 87, y1, "^HELP^"},
             {88, y0, 127, y1, "^HELP^"},
             {132, y0, 191, y1, "^HELP^"},
             {196, y0, 239, y1, "^HELP^"}}};
}
picture_areas_table<5> tab_strips[pfx_channel_count] = {tab_strip(0, tab_select<0>), tab_strip(1, tab_select<1>),
                                                        tab_strip(2, tab_select<2>), tab_strip(3, tab_select<3>)};

// The channel tab strip of the linked deck selector: no window lists it; its selection is
// the channel last chosen by key or by the slot windows.
picture_areas_table<4> channel_tabs = {{4, 0, 0, &pfx_pictures.tabs, 8, 0, nullptr, 0},
                                       {{0, 0, 39, 7, ""}, {44, 0, 83, 7, ""}, {88, 0, 127, 7, ""},
                                        {132, 0, 171, 7, ""}}};

key_item page_keys = {pfx_page_keys, 0};

void window_frame_cells(int32_t col, int32_t row, custom_item *)
{
    grid_clear(col + 1, row + 2, 45, 51);
}
void window_frame_draw(int32_t x, int32_t y, custom_item *)
{
    static const uint8_t black[3] = {0, 0, 0};
    gui_fill_rect(x, y + 8, 376, 424, black);
    gui_rect_outline(x, y + 8, 376, 424, pfx_frame_colour());
}
custom_item window_frame = {0, window_frame_draw, window_frame_cells, nullptr, 0};

// The nested-panel items: the descriptor of window c's page item is pfx_page_nest[c], whose
// panel is the page it shows.
nested_panel_item pfx_page_nest[pfx_channel_count] = {};

bool channels_exist(int32_t channel)
{
    return deck_pfx_channels.work_state && channel >= 0 && channel < pfx_channel_count &&
           deck_pfx_channels.channels[channel];
}

// Stores the working state into the channel shown, chooses channel n when it is one, loads
// the working state from the channel now shown, tints the titles and opens its window alone.
void channel_switch(int32_t n)
{
    if (channels_exist(pfx_gui_channel))
        deck_pfx_state_store(static_cast<uint32_t>(pfx_gui_channel));
    if (n >= 0 && n < pfx_channel_count)
        pfx_gui_channel = n;
    if (channels_exist(pfx_gui_channel))
        deck_pfx_state_load(static_cast<uint32_t>(pfx_gui_channel));
    if (pfx_gui_channel < 0 || pfx_gui_channel >= pfx_channel_count)
        return;
    gui_fg_colour_set(14, title_tints[pfx_gui_channel]);
    for (int32_t c = 0; c < pfx_channel_count; ++c)
        if (c != pfx_gui_channel)
            panel_close(&pfx_channel_panels[c]);
    panel_open(&pfx_channel_panels[pfx_gui_channel]);
}

void channel_tabs_select(int32_t channel)
{
    channel_tabs.head.selected = channel;
    channel_tabs.head.redraws_left = gui_state.redraw_count;
}

bool alt_key_event()
{
    return gui_event.kind == 1 && gui_event.alt;
}

// True for a state whose 60 labels all sit at (0, 0): a reset while no screen laid the
// labels out leaves them so, and neither the PIPELINE page nor a reset with the screen on
// ever does.
bool labels_unplaced(const pfx_state &s)
{
    return std::all_of(std::begin(s.pipeline), std::end(s.pipeline),
                       [](const pfx_pipeline_pos &p) { return p.x == 0 && p.y == 0; });
}

// The engine resets every channel before the screen is built, when the reset has no layout
// to call yet: the working state and the channel states reset then get the labels' default
// places now, as a reset would have given them. A state with any label placed (by the page,
// a state line or a combo) keeps its places. The chain order stays: with every label at
// the same height the chain ran in effect-table order, which the default places keep.
void unplaced_labels_layout()
{
    std::vector<pfx_state *> states = {&pfx_working_state};
    if (deck_pfx_channels.state_size == static_cast<int32_t>(sizeof(pfx_state)))
        for (void *channel : deck_pfx_channels.channels)
            states.push_back(static_cast<pfx_state *>(channel));
    for (pfx_state *s : states)
        if (s && labels_unplaced(*s)) {
            pfx_labels_layout(s);
            pfx_layout_changed = 1;
        }
}

} // namespace

// ---- Channel colours and page frames ---------------------------------------------------------

int32_t pfx_channel_shown()
{
    return std::clamp(pfx_gui_channel, 0, pfx_channel_count - 1);
}

const uint8_t *pfx_frame_colour()
{
    return frame_colours[pfx_channel_shown()];
}

int32_t pfx_frame_tile()
{
    return frame_tiles[pfx_channel_shown()];
}

void pfx_page_frame_draw(int32_t x, int32_t y)
{
    static const uint8_t black[3] = {0, 0, 0};
    const int32_t tile = pfx_frame_tile();
    const uint8_t *colour = pfx_frame_colour();
    gui_fill_rect(x + 1, y + 1, 374, 422, black);
    gui_fill_pattern(x + 1, y + 1, 374, 4, tile);
    gui_fill_pattern(x + 1, y + 419, 319, 4, tile);
    gui_fill_pattern(x + 1, y + 1, 4, 422, tile);
    gui_fill_pattern(x + 371, y + 1, 4, 410, tile);
    gui_draw_line(x + 320, y + 411, x + 375, y + 411, colour);
    gui_draw_line(x + 320, y + 411, x + 320, y + 423, colour);
    gui_draw_line(x + 321, y + 423, x + 375, y + 423, black);
    gui_draw_line(x + 375, y + 412, x + 375, y + 423, black);
}

void pfx_page_cells_clear(int32_t col, int32_t row, custom_item *)
{
    grid_clear(col + 1, row + 1, 45, 52);
}

// ---- Switching ---------------------------------------------------------------------------------

void pfx_channel_select(int32_t n)
{
    if (n < 0 || n > 7)
        return;
    const bool from_deck_selector = n >= 4;
    if (from_deck_selector) {
        n -= 4;
        channel_tabs_select(n);
    }
    channel_switch(n);
    if (pfx_slot_link.linked && !from_deck_selector && pfx_slot_link.deck_select)
        pfx_slot_link.deck_select(n + 5);
}

void pfx_page_select(int32_t window, int32_t page)
{
    if (window < 0 || window >= pfx_channel_count || page < 0 || page > 4)
        return;
    pfx_page[window] = page;
    panel *win = &pfx_channel_panels[window];
    panel_item_hide(win, &pfx_page_nest[window]);
    pfx_page_nest[window].panel = &pfx_page_panels[page];
    panel_item_show(win, &pfx_page_nest[window]);
}

void pfx_page_keys()
{
    if (!alt_key_event())
        return;
    int32_t page;
    switch (gui_event.scan) {
    case 0x43: page = pfx_page_set1; break;
    case 0x44: page = pfx_page_set2; break;
    case 0x57: page = pfx_page_set3; break;
    case 0x58: page = pfx_page_combo; break;
    default: return;
    }
    const int32_t window = pfx_channel_shown();
    picture_areas_item &tabs = tab_strips[window].head;
    if (tabs.selected == page)
        return;
    tabs.selected = page;
    tabs.redraws_left = gui_state.redraw_count;
    pfx_page_select(window, page);
}

void pfx_channel_keys()
{
    if (!alt_key_event() || gui_event.scan < 0x3F || gui_event.scan > 0x42)
        return;
    const int32_t channel = gui_event.scan - 0x3F;
    if (channel == channel_tabs.head.selected)
        return;
    channel_switch(channel);
    if (pfx_slot_link.linked && pfx_slot_link.deck_select)
        pfx_slot_link.deck_select(channel + 5);
    channel_tabs_select(channel);
}

void pfx_reset_click()
{
    module_msg msg{};
    deck_pfx_send(static_cast<uint32_t>(pfx_gui_channel), module_msg_reset, &msg);
}

// ---- Building ----------------------------------------------------------------------------------

void pfx_gui_links_install()
{
    pfx_gui_combo_label_make = combo_label_make;
    pfx_gui_limits_update = pfx_gui_limits_fit;
    pfx_gui_reset_layout = [](pfx_state *state) {
        pfx_labels_layout(state);
        pfx_layout_changed = 1;
    };
    pfx_gui_fader_snap_redraw = fader_map_previews_renew;
}

void posteffects_windows_build()
{
    if (pfx_channel_panels[0].name)
        return;
    picture_load("wendarolith\\gui\\wpesel_sub.tga", &pfx_pictures.tabs, -1, -1);
    picture_load("wendarolith\\gui\\wpe_pipe_in.tga", &pfx_pictures.pipe_in, -1, -1);
    picture_load("wendarolith\\gui\\wpe_pipe_out.tga", &pfx_pictures.pipe_out, -1, -1);
    picture_load("wendarolith\\gui\\wpe_pipe_order.tga", &pfx_pictures.pipe_order, -1, -1);
    picture_load("wendarolith\\gui\\wpe_combo_sel.tga", &pfx_pictures.combo_mark, -1, -1);
    picture_load("wendarolith\\gui\\wpe_combo_seln.tga", &pfx_pictures.combo_brackets, -1, -1);
    img_alloc_grey(&pfx_pictures.zoom2x_preview, 32, 24);
    img_alloc_grey(&pfx_pictures.gamma_curve, 24, 24);

    const int32_t column = 81 + 20 * gui_state.main_view_column;
    for (int32_t c = 0; c < pfx_channel_count; ++c) {
        panel *p = &pfx_channel_panels[c];
        panel_create(p, channel_names[c], column, 5, 47, 54);
        panel_register(p);
        panel_add_item(p, 0, 0, &page_keys, item_key);
        panel_add_item(p, 16, 0, &tab_strips[c], item_picture_areas);
        panel_add_item(p, 0, 0, &window_frame, item_custom);
        panel_add_item(p, 0, 1, &pfx_page_nest[c], item_nested_panel);
    }
    const std::vector<panel_item_row> set1 = pfx_set1_table(), set2 = pfx_set2_table(), set3 = pfx_set3_table();
    const panel_item_row *const tables[5] = {set1.data(), set2.data(), set3.data(), pfx_pipeline_table(),
                                             pfx_combo_table()};
    for (int32_t page = 0; page < 5; ++page) {
        panel_create(&pfx_page_panels[page], page_names[page], 0, 0, 0, 0);
        panel_add_items(&pfx_page_panels[page], tables[page]);
    }
    for (int32_t c = 0; c < pfx_channel_count; ++c) {
        pfx_page_nest[c].panel = &pfx_page_panels[pfx_page_set1];
        pfx_page[c] = pfx_page_set1;
        tab_strips[c].head.selected = 0;
    }
    for (panel &p : pfx_channel_panels)
        panel_alloc_item_images(&p);
    for (panel &p : pfx_page_panels)
        panel_alloc_item_images(&p);

    pfx_gui_links_install();
    for (int slot = 0; slot < pfx_combo_slot_count; ++slot)
        if (combo_slots[slot].used)
            combo_label_make(slot);
    unplaced_labels_layout();

    if (pfx_gui_channel >= 0 && pfx_gui_channel < pfx_channel_count) {
        channel_tabs.head.selected = pfx_gui_channel;
        gui_fg_colour_set(14, title_tints[pfx_gui_channel]);
        for (int32_t c = 0; c < pfx_channel_count; ++c)
            if (c != pfx_gui_channel)
                panel_close(&pfx_channel_panels[c]);
        panel_open(&pfx_channel_panels[pfx_gui_channel]);
    }
    pfx_label_images_build();
    pfx_gui_limits_fit();
}
