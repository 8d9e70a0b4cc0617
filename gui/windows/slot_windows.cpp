// The source and tool slot windows: building the views, deck choices, the module label and
// the nested module panel, the lists, and the callbacks of the deck panels' items.
#include "gui/windows/slot_windows.h"

#include "core/decks.h"
#include "core/log.h"
#include "core/modules.h"
#include "gfx/picture_load.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/items/item_support.h"
#include "gui/text_grid.h"
#include "gui/windows/pfx_windows.h"
#include "records/records.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

slot_state_block slot_state = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0, {"", ""}, {-1, -1}};
slot_view_panels slot_views[2];
int32_t slot_source_map[slot_list_max + 1] = {-1};
int32_t slot_tool_map[slot_list_max + 1] = {-1};
slot_links_block slot_links = {};
picture slot_tabs_picture = {};

namespace {

constexpr const char *help = "^HELP^";
constexpr int32_t panel_row = 62, panel_w = 47, panel_h = 33;

// ---- Deck colours ------------------------------------------------------------------------------

struct deck_look {
    uint32_t tint;   // background colour entry 7 while the deck is shown
    uint8_t rgb[3];  // the drawings
    int32_t tile;    // the frame's pattern tile
};
constexpr deck_look deck_looks[6] = {
    {0xC00000, {192, 0, 0}, 6},     {0x008000, {0, 128, 0}, 7},     {0x0000C0, {0, 0, 192}, 8},
    {0x808080, {255, 255, 255}, 9}, {0xFFA800, {255, 168, 0}, 17}, {0xFFA800, {255, 168, 0}, 17},
};

const deck_look &look_of(int32_t view)
{
    return deck_looks[std::clamp(slot_state.view_deck[view & 1], 0, 5)];
}

// ---- Static texts shared by both views ---------------------------------------------------------

text_item arrow_text = {"~155~"};
text_item ops_rule_text = {"      ~148~      ~148~"};
text_item ops_arrows_text = {"~129~    ~26~ ~29~    ~130~"};

const placed_text_row none_init_rows[2] = {{0, 0, "#09#~132~none~175~", nullptr},
                                           {0, 2, "#09#~135~init~134~", nullptr}};
const placed_text_row deck_op_rows[3] = {{0, 0, "#09#~133~copy~134~", nullptr},
                                         {7, 0, "#09#~133~swap~134~", nullptr},
                                         {14, 0, "#09#~133~roll~134~", nullptr}};
const text_row solo_rows[2] = {{"#02#drs~166~#05#~160~~161~", help}, {"#02#drs~166~#01#~162~~163~", help}};
const text_row deck_choice_rows[4] = {{"#00#s1", help}, {"#00#s2", help}, {"#00#s3", help}, {"#00#sm", help}};

// The list entries (shared: both views list the same registry).
placed_text_row source_rows[slot_list_max] = {};
placed_text_row tool_rows[slot_list_max] = {};
int32_t source_count = 0, tool_count = 0;

// ---- Descriptors of one view --------------------------------------------------------------------

struct view_items {
    custom_item background;
    option_rows_item sources;
    option_rows_item tools;
    text_source_item deck_label;
    text_source_item module_label;
    label_list_item none_init;
    int_cb_item speed;
    cycle_item solo;
    label_list_item deck_ops;
    choice_item choice_a, choice_b;
    toggle_item with_master, with_pfx;
    nested_panel_item nested;
    custom_item frame;
    custom_item none_ground, nogui_ground, empty_ground;
    picture_areas_table<5> tabs;
    key_item keys;
    toggle_item link;
};
view_items items[2];
bool built[2] = {false, false};

int32_t view_of(const custom_item *d)
{
    return d == &items[1].background || d == &items[1].frame || d == &items[1].none_ground ||
                   d == &items[1].nogui_ground || d == &items[1].empty_ground
               ? 1
               : 0;
}

// The deck row the active view shows.
int32_t active_deck()
{
    return std::clamp(slot_state.view_deck[slot_state.active_view & 1], 0, 5);
}

// The module row of a deck, -1 for an empty deck or a row outside the registry.
int32_t deck_module_row(int32_t row)
{
    const int32_t m = decks[row].module;
    return m >= 0 && m < module_count ? m : -1;
}

const char *text_or_empty(const char *text)
{
    return text ? text : "";
}

// ---- Drawings ---------------------------------------------------------------------------------

void background_draw(int32_t x, int32_t y, custom_item *d)
{
    static const uint8_t black[3] = {0, 0, 0};
    const uint8_t *c = look_of(view_of(d)).rgb;
    for (int32_t i = 0; i < 264; ++i)
        gui_draw_line(x, y + i, x + 376, y + i, black);
    gui_rect_outline(x, y, 376, 264, c);
    gui_line(x, y + 43, x + 375, y + 43, 2, c);
    for (int32_t vx : {80, 152, 224, 296})
        gui_line(x + vx, y, x + vx, y + 43, 4, c);
    gui_line(x + 204, y + 43, x + 204, y + 75, 4, c);
    gui_line(x, y + 75, x + 375, y + 75, 2, c);
    // The fill covers the texts that the grid drew before this pass: they are drawn again.
    grid_redraw_texts(x / 8, y / 8, panel_w, panel_h);
}

void background_clear(int32_t col, int32_t row, custom_item *)
{
    grid_clear(col + 1, row + 1, 45, 31);
}

void frame_draw(int32_t x, int32_t y, custom_item *d)
{
    const int32_t tile = look_of(view_of(d)).tile;
    gui_fill_pattern(x + 1, y + 1, 374, 4, tile);
    gui_fill_pattern(x + 1, y + 259, 374, 4, tile);
    gui_fill_pattern(x + 1, y + 1, 4, 262, tile);
    gui_fill_pattern(x + 371, y + 1, 4, 262, tile);
}

// The black ground of a nested panel of ours, which covers the sides of the view's frame:
// the frame is drawn again after it.
void nested_ground(int32_t x, int32_t y, custom_item *d)
{
    gui_help_box_draw(x, y, d);
    items[view_of(d)].frame.pixel_redraws = gui_state.redraw_count;
}

void none_draw(int32_t x, int32_t y, custom_item *d)
{
    nested_ground(x, y, d);
    const uint8_t *c = look_of(view_of(d)).rgb;
    gui_line(x, y - 3, x + 374, y + 182, 2, c);
    gui_line(x + 1, y + 182, x + 375, y - 3, 2, c);
}

void nogui_draw(int32_t x, int32_t y, custom_item *d)
{
    static const uint8_t white[3] = {255, 255, 255};
    nested_ground(x, y, d);
    gui_draw_line(x + 16, y + 16, x + 360, y + 168, white);
    gui_draw_line(x + 16, y + 168, x + 360, y + 16, white);
}

void nested_clear(int32_t col, int32_t row, custom_item *)
{
    grid_clear(col + 1, row + 1, 45, 22);
}

// ---- Per-view adapters ------------------------------------------------------------------------

template <int V>
int32_t source_get()
{
    return slot_source_get(V);
}
template <int V>
int32_t tool_get()
{
    return slot_tool_get(V);
}
template <int V>
void deck_op_click(int32_t label)
{
    slot_deck_op_click(V, label);
}
void left_tab(int32_t area)
{
    slot_deck_select(area);
}

// ---- Building ---------------------------------------------------------------------------------

// The registry's loaded sources and tools, in row order, at most slot_list_max of each; entry
// i sits at cell (9 * (i mod 5), i div 5) of its list.
void lists_build()
{
    source_count = tool_count = 0;
    const auto add = [](placed_text_row *rows, int32_t *map, int32_t &count, int32_t r) {
        rows[count] = {9 * (count % 5), count / 5, text_or_empty(module_registry[r].short_name), nullptr};
        map[count++] = r;
    };
    for (int32_t r = 0; r < module_count && module_registry[r].proc; ++r) {
        const module_entry &m = module_registry[r];
        if (m.load_state == 0)
            continue;
        if ((m.kind & module_kind_source) && source_count < slot_list_max)
            add(source_rows, slot_source_map, source_count, r);
        else if ((m.kind & module_kind_tool) && tool_count < slot_list_max)
            add(tool_rows, slot_tool_map, tool_count, r);
    }
    slot_source_map[source_count] = -1;
    slot_tool_map[tool_count] = -1;
}

void view_items_init(int32_t v)
{
    view_items &it = items[v];
    it = {};
    it.background = {0, background_draw, background_clear, nullptr, 0};
    it.sources = {1, source_count, -1, v ? source_get<1> : source_get<0>, slot_source_set, 0x70, 0x00, source_rows};
    it.tools = {1, tool_count, -1, v ? tool_get<1> : tool_get<0>, slot_tool_set, 0x77, 0x00, tool_rows};
    it.deck_label = {{}, slot_deck_label, v, nullptr, "selected source", 0};
    it.module_label = {{}, slot_module_label, v, nullptr, "", 0};
    it.none_init = {2, slot_clear_click, none_init_rows};
    it.speed = {"#02#~169~ts", 1, 255, slot_speed_get, slot_speed_set, -1, help};
    it.solo = {2, -1, slot_solo_get, slot_solo_set, solo_rows};
    it.deck_ops = {3, v ? deck_op_click<1> : deck_op_click<0>, deck_op_rows};
    it.choice_a = {4, &slot_state.deck_a[v], -1, deck_choice_rows};
    it.choice_b = {4, &slot_state.deck_b[v], -1, deck_choice_rows};
    it.with_master = {&slot_state.with_master[v], -1, "+sm~166~#05#~160~~161~", help, "+sm~166~#01#~162~~163~", help};
    it.with_pfx = {&slot_state.with_pfx[v], -1, "+p~159~~166~#05#~160~~161~", help, "+p~159~~166~#01#~162~~163~",
                   help};
    it.nested = {&slot_views[v].none};
    it.frame = {0, frame_draw, nullptr, nullptr, 0};
    it.none_ground = {0, none_draw, nested_clear, nullptr, 0};
    it.nogui_ground = {0, nogui_draw, nested_clear, nullptr, 0};
    it.empty_ground = {0, nested_ground, nested_clear, nullptr, 0};
    it.tabs.head = {5, 0, 0, &slot_tabs_picture, 8, v, v ? slot_deck_select_right : left_tab, 0};
    const int32_t tab_x[5][2] = {{0, 60}, {65, 125}, {130, 190}, {195, 244}, {255, 283}};
    for (int a = 0; a < 5; ++a)
        it.tabs.areas[a] = {tab_x[a][0], 0, tab_x[a][1], 7, help};
    it.keys = {slot_deck_keys, 0};
    it.link = {&pfx_slot_link.linked, -1, "lock~166~#05#~160~~161~", help, "lock~166~#01#~162~~163~", help};
}

void deck_panels_fill(int32_t v)
{
    view_items &it = items[v];
    const panel_item_row source_table[] = {
        {item_custom, 0, 0, &it.background},
        {item_option_rows, 2, 1, &it.sources},
        {item_text_source, 1, 6, &it.deck_label},
        {item_text, 1, 7, &arrow_text},
        {item_text_source, 1, 8, &it.module_label},
        {item_label_list, 12, 6, &it.none_init},
        {item_int_cb, 19, 6, &it.speed},
        {item_cycle, 19, 8, &it.solo},
        {item_text, 26, 6, &ops_rule_text},
        {item_text, 26, 7, &ops_arrows_text},
        {item_label_list, 26, 6, &it.deck_ops},
        {item_choice, 26, 8, &it.choice_a},
        {item_choice, 33, 8, &it.choice_b},
        {item_toggle, 40, 7, &it.with_master},
        {item_toggle, 40, 8, &it.with_pfx},
        {item_nested_panel, 0, 10, &it.nested},
        {item_custom, 0, 0, &it.frame},
        {item_table_end, 0, 0, nullptr},
    };
    const panel_item_row tool_table[] = {
        {item_custom, 0, 0, &it.background},
        {item_option_rows, 2, 1, &it.tools},
        {item_text_source, 1, 6, &it.deck_label},
        {item_text, 1, 7, &arrow_text},
        {item_text_source, 1, 8, &it.module_label},
        {item_label_list, 12, 6, &it.none_init},
        {item_nested_panel, 0, 10, &it.nested},
        {item_custom, 0, 0, &it.frame},
        {item_table_end, 0, 0, nullptr},
    };
    slot_view_panels &p = slot_views[v];
    for (panel &source : p.source)
        panel_add_items(&source, source_table);
    panel_add_items(&p.tool, tool_table);
    panel_add_item(&p.none, 0, 0, &it.none_ground, item_custom);
    panel_add_item(&p.nogui, 0, 0, &it.nogui_ground, item_custom);
    panel_add_item(&p.empty, 0, 0, &it.empty_ground, item_custom);
}

// The deck tabs over the view; the left row also holds the keys and the link switch.
void tabs_panel_build(int32_t v, int32_t column)
{
    panel &tabs = slot_views[v].tabs;
    panel_create(&tabs, v ? "SLOT TABS R" : "SLOT TABS", column, panel_row - 1, panel_w, 1);
    panel_add_item(&tabs, 0, 0, &items[v].tabs, item_picture_areas);
    if (v == 0) {
        panel_add_item(&tabs, 0, 0, &items[v].keys, item_key);
        panel_add_item(&tabs, 38, 0, &items[v].link, item_toggle);
    }
    panel_register(&tabs);
    panel_alloc_item_images(&tabs);
    panel_open(&tabs);
}

// Background colour entry 7 takes the tint of the view's deck; the view's panel of that deck
// opens, its other deck panels close.
void tint_and_switch(int32_t v)
{
    const int32_t deck = std::clamp(slot_state.view_deck[v], 0, 5);
    gui_bg_colour_set(7, deck_looks[deck].tint);
    slot_view_panels &p = slot_views[v];
    for (int32_t k = 0; k < 4; ++k) {
        if (deck == k)
            panel_open(&p.source[k]);
        else
            panel_close(&p.source[k]);
    }
    if (deck == (v == 0 ? 4 : 5))
        panel_open(&p.tool);
    else
        panel_close(&p.tool);
    gui_source_panel_rows[v] = deck;
}

void tab_select(int32_t v, int32_t area)
{
    items[v].tabs.head.selected = area;
    items[v].tabs.head.redraws_left = gui_state.redraw_count;
}

// Deck choice in view v; n is 0..4 (the tab), or 5..9 coming from the posteffects windows.
void deck_select(int32_t v, int32_t n)
{
    if (n < 0 || n > 9)
        return;
    const bool from_link = n >= 5;
    if (from_link) {
        log_printf("dont get it");
        n -= 5;
        tab_select(v, n);
    }
    slot_state.active_view = v;
    slot_state.view_deck[v] = v == 1 && n == 4 ? 5 : n;
    tint_and_switch(v);
    if (v == 0 && pfx_slot_link.linked && !from_link && n <= 3)
        pfx_channel_select(n + 4);
}

// The module's panel for the view: the first panel left, the second right; EFFECT NO GUI
// for a module without a first panel, and our empty ground where the module built a first
// panel but none for the right view (the area would otherwise keep the former panel's
// texts and pixels, which no longer take input).
panel *module_panel_for(int32_t v, const module_entry &m)
{
    if (!m.panels[0])
        return &slot_views[v].nogui;
    if (v == 0)
        return m.panels[0];
    return m.panels[1] ? m.panels[1] : &slot_views[v].empty;
}

void nested_switch(int32_t v, panel *open_panel, panel *to)
{
    nested_panel_item &nested = items[v].nested;
    panel_item_hide(open_panel, &nested);
    nested.panel = to;
    panel_item_show(open_panel, &nested);
}

void build_module_label(int32_t v, const char *short_name)
{
    char *out = slot_state.slot_label[v];
    const int32_t n = static_cast<int32_t>(std::min<size_t>(std::strlen(short_name), 10));
    int32_t at = 0;
    out[at++] = static_cast<char>(151);
    for (const char *s = "#01#"; *s; ++s)
        out[at++] = *s;
    for (int32_t i = 0; i < n; ++i)
        out[at++] = static_cast<char>(std::toupper(static_cast<unsigned char>(short_name[i])));
    for (const char *s = "#00#"; *s; ++s)
        out[at++] = *s;
    for (int32_t i = n; i < 10; ++i)
        out[at++] = static_cast<char>(165);
    out[at] = 0;
}

} // namespace

// ---- Building -------------------------------------------------------------------------------------

void slot_windows_build(int32_t view)
{
    if (view < 0 || view > 1 || built[view])
        return;
    built[view] = true;
    const int32_t v = view;
    pfx_slot_link.deck_select = slot_deck_select;
    slot_state.active_view = v;
    if (!slot_tabs_picture.pixels)
        picture_load("wendarolith\\gui\\wslot_tabs.tga", &slot_tabs_picture, -1, -1);

    slot_view_panels &p = slot_views[v];
    const int32_t column = 81 + 48 * v + 20 * gui_state.main_view_column;
    static const char *const source_names[4] = {"SOURCE 1", "SOURCE 2", "SOURCE 3", "SOURCE M"};
    for (int32_t k = 0; k < 4; ++k)
        panel_create(&p.source[k], source_names[k], column, panel_row, panel_w, panel_h);
    panel_create(&p.tool, "TOOL", column, panel_row, panel_w, panel_h);
    panel_create(&p.none, "NONE", 0, 0, 0, 0);
    panel_create(&p.nogui, "EFFECT NO GUI", 0, 0, 0, 0);
    panel_create(&p.empty, "NO PANEL", 0, 0, 0, 0);
    for (panel &source : p.source)
        panel_register(&source);
    panel_register(&p.tool);

    lists_build();
    view_items_init(v);
    deck_panels_fill(v);

    void (*load)() = v ? slot_state_load_right : slot_state_load_left;
    for (panel *q : {&p.source[0], &p.source[1], &p.source[2], &p.source[3], &p.tool}) {
        panel_alloc_item_images(q);
        panel_set_callbacks(q, load, nullptr);
        panel_item_hide(q, &items[v].none_init);
    }
    for (panel *q : {&p.none, &p.nogui, &p.empty})
        panel_alloc_item_images(q);

    tabs_panel_build(v, column);
    tint_and_switch(v);
}

void gui_source_panels_build()
{
    for (int32_t r = 0; r < module_count && module_registry[r].proc; ++r) {
        module_entry &m = module_registry[r];
        if (m.load_state == 0)
            continue;
        module_msg msg{};
        msg.row = 0;
        msg.name = m.name;
        m.proc(module_msg_build_panels, &msg);
        if (msg.panels[0])
            panel_set_callbacks(msg.panels[0], slot_state_load_left, slot_state_store_left);
        if (msg.panels[1])
            panel_set_callbacks(msg.panels[1], slot_state_load_right, slot_state_store_right);
        m.panels[0] = msg.panels[0];
        m.panels[1] = msg.panels[1];
    }
}

panel *slot_panel_sequence(int32_t index)
{
    if (index >= 0 && index < 8)
        return &slot_views[index / 4].source[index % 4];
    if (index == 8 || index == 9)
        return &slot_views[index - 8].tool;
    return nullptr;
}

panel *slot_open_panel(int32_t view)
{
    const int32_t v = view & 1;
    const int32_t deck = slot_state.view_deck[v];
    if (deck >= 0 && deck <= 3)
        return &slot_views[v].source[deck];
    return &slot_views[v].tool;
}

panel *slot_nested_panel(int32_t view)
{
    return items[view & 1].nested.panel;
}

// ---- Deck choices ----------------------------------------------------------------------------------

void slot_deck_select(int32_t n)
{
    deck_select(0, n);
}

void slot_deck_select_right(int32_t n)
{
    deck_select(1, n);
}

void slot_deck_keys()
{
    if (gui_event.kind != 1 || !gui_event.alt || gui_event.scan < 0x3B || gui_event.scan > 0x3E)
        return;
    const int32_t n = gui_event.scan - 0x3B;
    if (n == items[0].tabs.head.selected)
        return;
    slot_state.active_view = 0;
    slot_state.view_deck[0] = n;
    tint_and_switch(0);
    if (pfx_slot_link.linked)
        pfx_channel_select(n + 4);
    tab_select(0, n);
}

namespace {

// The pass bracket: the view becomes the active one and its deck's instance is copied.
void view_deck_state(int32_t v, void (*copy)(uint32_t row))
{
    slot_state.active_view = v;
    copy(static_cast<uint32_t>(slot_state.view_deck[v]));
}

} // namespace

void slot_state_load_left()
{
    view_deck_state(0, deck_state_load);
}

void slot_state_load_right()
{
    view_deck_state(1, deck_state_load);
}

void slot_state_store_left()
{
    view_deck_state(0, deck_state_store);
}

void slot_state_store_right()
{
    view_deck_state(1, deck_state_store);
}

// ---- Labels ------------------------------------------------------------------------------------------

const char *slot_deck_label(int32_t, uint8_t *)
{
    static const char *const with_module[6] = {
        "~152~source 1~165~~165~", "~152~source 2~165~~165~", "~152~source 3~165~~165~", "~152~source 4~165~~165~",
        "~152~tool~165~~165~~165~~165~~165~~165~", "~152~tool~165~~165~~165~~165~~165~~165~"};
    static const char *const empty[6] = {"~152~source 1  ", "~152~source 2  ", "~152~source 3  ",
                                         "~152~source 4  ", "~152~tool      ", "~152~tool      "};
    const int32_t deck = active_deck();
    return deck_module_row(deck) >= 0 ? with_module[deck] : empty[deck];
}

const char *slot_module_label(int32_t, uint8_t *)
{
    const int32_t v = slot_state.active_view & 1;
    const int32_t m = deck_module_row(active_deck());
    panel *open_panel = slot_open_panel(v);
    view_items &it = items[v];
    if (m != -1 && m == slot_state.shown_module[v]) {
        panel_item_show(open_panel, &it.none_init);
        return slot_state.slot_label[v];
    }
    if (m != -1) {
        nested_switch(v, open_panel, module_panel_for(v, module_registry[m]));
        build_module_label(v, text_or_empty(module_registry[m].short_name));
        slot_state.shown_module[v] = m;
        return slot_state.slot_label[v];
    }
    if (slot_state.shown_module[v] != -1) {
        nested_switch(v, open_panel, &slot_views[v].none);
        panel_item_hide(open_panel, &it.none_init);
        slot_state.shown_module[v] = -1;
    }
    return "~151~#05#~174~none~175~    ";
}

// ---- Lists ---------------------------------------------------------------------------------------------

namespace {

int32_t list_get(const placed_text_row *rows, int32_t count)
{
    const int32_t m = deck_module_row(active_deck());
    if (m < 0)
        return -1;
    const char *name = text_or_empty(module_registry[m].short_name);
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(rows[i].text, name) == 0)
            return i;
    return -1;
}

// Closes the active view's deck, puts the registry row into it and resets it.
void deck_put(int32_t row)
{
    const uint32_t deck = static_cast<uint32_t>(active_deck());
    deck_close(deck);
    decks[deck].module = row;
    deck_reset(deck);
}

} // namespace

int32_t slot_source_get(int32_t view)
{
    return list_get(source_rows, std::min(items[view & 1].sources.count, source_count));
}

int32_t slot_tool_get(int32_t view)
{
    return list_get(tool_rows, std::min(items[view & 1].tools.count, tool_count));
}

void slot_source_set(int32_t entry)
{
    if (entry < 0 || entry >= source_count)
        return;
    const int32_t row = slot_source_map[entry];
    char value[128];
    std::snprintf(value, sizeof value, "%s,%s", decks[active_deck()].name, text_or_empty(module_registry[row].name));
    event_insert(item_now_ms(), "source", value, 1);
    deck_put(row);
}

void slot_tool_set(int32_t entry)
{
    if (entry < 0 || entry >= tool_count)
        return;
    deck_put(slot_tool_map[entry]);
}

void slot_clear_click(int32_t label)
{
    const int32_t deck = active_deck();
    const int32_t m = decks[deck].module;
    if (label == 0) {
        deck_close(static_cast<uint32_t>(deck));
    } else if (label == 1 && deck_module_row(deck) >= 0) {
        deck_close(static_cast<uint32_t>(deck));
        decks[deck].module = m;
        deck_reset(static_cast<uint32_t>(deck));
    }
}

// ---- Speed, solo and deck operations ---------------------------------------------------------------------

int32_t slot_speed_get()
{
    return decks[active_deck()].speed;
}

void slot_speed_set(int32_t speed)
{
    decks[active_deck()].speed = static_cast<uint8_t>(std::clamp(speed, 1, 255));
}

int32_t slot_solo_get()
{
    return decks[active_deck()].changed ? 1 : 0;
}

void slot_solo_set(int32_t index)
{
    decks[active_deck()].changed = index ? 1 : 0;
}

void slot_deck_op_click(int32_t view, int32_t label)
{
    const int32_t v = view & 1;
    uint8_t operation;
    if (label == 0 || label == 1) {
        if (slot_state.deck_a[v] == slot_state.deck_b[v])
            return;
        operation = static_cast<uint8_t>(label + 1);
    } else if (label == 2) {
        operation = 3;
    } else {
        return;
    }
    slot_state.active_view = v;
    if (slot_state.with_pfx[v] && records_links.gui_pfx_refresh)
        records_links.gui_pfx_refresh();
    if (slot_links.deck_op_request)
        slot_links.deck_op_request(v, operation, slot_state.with_pfx[v], slot_state.with_master[v],
                                   slot_state.deck_a[v], slot_state.deck_b[v]);
}
