// The source and tool slot windows on a 1408 x 768 screen (view 0 at cell 81, view 1 at cell
// 129, both at row 62): deck choices by call, tab link and keys; the source and tool lists;
// choosing, clearing and resetting modules; the module label and the nested panels; the
// module panels' state bracket per view; deck operation requests; the drawings.
#include "gui/windows/slot_windows.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/modules.h"
#include "gui/windows/pfx_windows.h"
#include "records/records.h"
#include "sources/black/black.h"
#include "sources/module_procs.h"
#include "tests/records/records_fixture.h"
#include "tests/support/gui_screen.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t left_col = 81, right_col = 129, top_row = 62;
constexpr int32_t rows_used = 30; // registry rows of the fixture; row 30 ends the registry
constexpr int32_t black_row = 29;  // the black source itself

// Working states of the fixture's modules, and what they were sent.
int32_t working[rows_used][4];
std::vector<std::pair<int, uint32_t>> calls;

// Module panels: alpha (row 0) builds one for each view, lefty (row 2) only the left one.
// The spy records the working state's first value that each pass finds and leaves the second
// value as first + 100, so a test sees which deck's instance a pass loaded and stored.
struct spy_record {
    int view;
    int32_t seen;
};
std::vector<spy_record> spied;
template <int View>
void spy(int32_t)
{
    spied.push_back({View, working[0][0]});
    working[0][1] = working[0][0] + 100;
}
panel alpha_panels[2], lefty_panel;
text_item alpha_texts[2] = {{"ALPHA L"}, {"ALPHA R"}};
text_item lefty_text = {"LEFTY"};
custom_item help_box = {0, gui_help_box_draw, panel_cb_blank_box, nullptr, 0};
mode_callback_item alpha_spies[2] = {{2, spy<0>}, {2, spy<1>}};

void panels_answer(int row, module_msg *msg)
{
    if (row == 0) {
        for (int k = 0; k < 2; ++k) {
            panel_create(&alpha_panels[k], k ? "ALPHA R" : "ALPHA L", 0, 0, 0, 0);
            panel_add_item(&alpha_panels[k], 0, 0, &help_box, item_custom);
            panel_add_item(&alpha_panels[k], 1, 1, &alpha_texts[k], item_text);
            panel_add_item(&alpha_panels[k], 0, 0, &alpha_spies[k], item_mode_callback);
            msg->panels[k] = &alpha_panels[k];
        }
    } else if (row == 2) {
        panel_create(&lefty_panel, "LEFTY", 0, 0, 0, 0);
        panel_add_item(&lefty_panel, 0, 0, &help_box, item_custom);
        panel_add_item(&lefty_panel, 1, 1, &lefty_text, item_text);
        msg->panels[0] = &lefty_panel;
    }
}

template <int Row>
void proc(uint32_t code, module_msg *msg)
{
    calls.emplace_back(Row, code);
    if (code == module_msg_build_panels)
        panels_answer(Row, msg);
    if (code == module_msg_reset)
        working[Row][0] = working[Row][1] = 0;
    msg->state = working[Row];
    msg->state_size = sizeof working[Row];
}
template <size_t... I>
constexpr std::array<module_proc, sizeof...(I)> procs_of(std::index_sequence<I...>)
{
    return {proc<static_cast<int>(I)>...};
}
const std::array<module_proc, rows_used> procs = procs_of(std::make_index_sequence<rows_used>{});

// Rows: 0 alpha, 1 gridcon, 2 lefty (sources with panels for both views, none, the left
// one); 3 and 26 sources that did not load; 4 and 25 tools; 5..24 sources s05..s24; 27 and
// 28 sources with short names of 8 and 12 characters; 29 the black source, whose twin panels
// come from the source kit. 26 loaded sources in all.
std::string names[rows_used], short_names[rows_used];
void registry_fill()
{
    for (int r = 0; r <= module_count; ++r)
        module_registry[r] = module_entry{};
    for (int r = 0; r < rows_used; ++r) {
        char n[16];
        std::snprintf(n, sizeof n, "s%02d", r);
        short_names[r] = n;
        names[r] = std::string("source") + (n + 1);
        module_entry &m = module_registry[r];
        m.proc = procs[r];
        m.kind = module_kind_source;
        m.load_state = 1;
        m.state = working[r];
        m.state_size = sizeof working[r];
    }
    const std::pair<int, const char *> named[] = {{0, "alpha"},  {1, "gridcon"}, {2, "lefty"},
                                                  {3, "ghost"},  {4, "paint"},   {25, "colr"},
                                                  {26, "s26"},   {27, "eightchr"}, {28, "twelvecharsx"}};
    for (const auto &[r, n] : named)
        short_names[r] = names[r] = n;
    names[4] = "painter";
    module_registry[3].load_state = 0;
    module_registry[4].kind = module_registry[25].kind = module_kind_tool;
    module_registry[26].load_state = 0;
    for (int r = 0; r < rows_used; ++r) {
        module_registry[r].name = names[r].c_str();
        module_registry[r].short_name = short_names[r].c_str();
    }
    module_entry &black = module_registry[black_row];
    black.proc = black_proc;
    black.name = black.short_name = "black";
    black.state = &black_working;
    black.state_size = sizeof black_working;
}

int32_t pfx_refreshes = 0;
struct op_request {
    int32_t view;
    uint8_t operation, with_pfx, rotate_four, src, dst;
};
std::vector<op_request> ops;

class slot_windows_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::memcpy(saved_registry, module_registry, sizeof saved_registry);
        saved_state_max = module_state_max;
        registry_fill();
        module_state_max = 16;
        decks_reset();
        decks_alloc_instances(16);
        screen = std::make_unique<gui_screen>(1408, 768);
        folder = std::make_unique<temp_folder>();
        if (run_tool("gen_slot_tabs", "wslot_tabs.tga tabs") == 0)
            open_separate_pack({{"wendarolith\\gui\\wslot_tabs.tga", temp_folder::read("wslot_tabs.tga")}});
        gui_source_panels_build();
        slot_windows_build(0);
        slot_windows_build(1);
    }
    static void TearDownTestSuite()
    {
        screen.reset();
        close_pack();
        folder.reset();
        decks_reset();
        std::memcpy(module_registry, saved_registry, sizeof saved_registry);
        module_state_max = saved_state_max;
        gui_source_panel_rows[0] = gui_source_panel_rows[1] = -1;
        pfx_slot_link = {};
    }
    void SetUp() override
    {
        for (int d = 0; d < deck_count - 1; ++d) {
            decks[d].module = -1;
            decks[d].speed = 100;
            decks[d].changed = 0;
            std::memset(decks[d].state, 0, 16);
        }
        std::memset(working, 0, sizeof working);
        // The posteffects windows are not built: their channel switch only moves
        // pfx_gui_channel, which -1 marks as not chosen.
        pfx_slot_link.linked = 0;
        pfx_gui_channel = -1;
        slot_links.deck_op_request = [](int32_t view, uint8_t op, uint8_t pfx, uint8_t four, uint8_t a, uint8_t b) {
            ops.push_back({view, op, pfx, four, a, b});
        };
        records_links.gui_pfx_refresh = [] { ++pfx_refreshes; };
        pfx_refreshes = 0;
        ops.clear();
        slot_deck_select(5);
        slot_deck_select_right(5);
        frames();
        calls.clear();
        spied.clear();
        events_clear();
        event_list.recording_on = 1;
        engine_settings.norecord = 0;
        gui_screen::now_ms = 0;
        log_lines_before = screen->log.lines().size();
    }
    void TearDown() override
    {
        records_links.gui_pfx_refresh = nullptr;
        slot_links = {};
        pfx_slot_link.linked = 0;
        pfx_gui_channel = 0;
        events_clear();
    }
    static void frames(int n = 4)
    {
        for (int i = 0; i < n; ++i)
            gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    static void click(int32_t col, int32_t row)
    {
        gui_route_mouse(8 * col + 2, 8 * row + 2, 1, 1);
        gui_route_mouse(8 * col + 2, 8 * row + 2, 0, 0);
        frames(1);
    }
    static uint32_t pixel(int32_t x, int32_t y) { return screen->pixel(x, y) & 0xFFFFFF; }
    // The panels of the view that are open, by name.
    static std::string open_panels(int v)
    {
        std::string out;
        for (int32_t i = 0; i < 10; ++i) {
            panel *p = slot_panel_sequence(i);
            if (p->shown && (i < 8 ? i / 4 : i - 8) == v)
                out += std::string(out.empty() ? "" : ",") + p->name;
        }
        return out;
    }

    static inline std::unique_ptr<gui_screen> screen;
    static inline std::unique_ptr<temp_folder> folder;
    static inline module_entry saved_registry[module_count + 1];
    static inline int32_t saved_state_max;
    size_t log_lines_before = 0;
};

// The pixel that pattern tile t gives surface pixel (x, y).
uint32_t tile_pixel(int32_t t, int32_t x, int32_t y)
{
    const uint32_t *tiles = reinterpret_cast<const uint32_t *>(gui_pattern_picture.pixels);
    return tiles[(y % 16) * gui_pattern_picture.width + t * 16 + x % 16] & 0xFFFFFF;
}

TEST_F(slot_windows_test, deck_choices_open_the_panel_of_the_deck)
{
    struct choice_case {
        int right;   // 0: slot_deck_select, 1: slot_deck_select_right
        int32_t n;
        int32_t deck; // view_deck of that view afterwards
        const char *open;
        uint32_t tint;
        int32_t tab;  // the view's tab strip afterwards (-1: as before)
    };
    const choice_case cases[] = {
        {0, 2, 2, "SOURCE 3", 0x0000C0, -1},
        {0, 3, 3, "SOURCE M", 0x808080, -1},
        {0, 4, 4, "TOOL", 0xFFA800, -1},
        {1, 4, 5, "TOOL", 0xFFA800, -1}, // the right view's tool deck is deck 5
        {1, 1, 1, "SOURCE 2", 0x008000, -1},
        {1, 9, 5, "TOOL", 0xFFA800, 4},      // from the posteffects link: the tab follows
        {0, 7, 2, "SOURCE 3", 0x0000C0, 2},
        {0, 10, 2, "SOURCE 3", 0x0000C0, 2}, // outside 0..9: nothing changes
        {0, -1, 2, "SOURCE 3", 0x0000C0, 2},
    };
    for (const choice_case &c : cases) {
        (c.right ? slot_deck_select_right : slot_deck_select)(c.n);
        const int v = c.right;
        EXPECT_EQ(slot_state.view_deck[v], c.deck) << c.n;
        EXPECT_EQ(open_panels(v), c.open) << c.n;
        EXPECT_EQ(gui_bg_colours[7], c.tint) << c.n;
        EXPECT_EQ(gui_source_panel_rows[v], c.deck) << c.n;
        EXPECT_EQ(slot_state.active_view, v) << c.n;
        if (c.tab >= 0) {
            EXPECT_EQ(static_cast<picture_areas_item *>(slot_views[v].tabs.first_item->descriptor)->selected, c.tab)
                << c.n;
        }
    }
    // Only the link's choices log.
    const std::vector<std::string> lines = screen->log.lines();
    ASSERT_EQ(lines.size(), log_lines_before + 2);
    EXPECT_EQ(lines.back(), "dont get it");
}

// The deck tabs above each view, from the packed strip: the chosen tab in its deck's colour,
// the others dark.
TEST_F(slot_windows_test, deck_tabs_show_the_chosen_tab)
{
    ASSERT_EQ(slot_tabs_picture.width, 284);
    const int32_t y = 8 * (top_row - 1);
    struct tab_case {
        int right;
        int32_t n; // chosen through the posteffects link (the tab follows)
        int32_t x; // a pixel of the tab
        uint32_t selected;
    };
    const tab_case cases[] = {{0, 5, 0, 0xC00000}, {0, 6, 65, 0x008000}, {0, 9, 255, 0xFFA800},
                              {1, 7, 130, 0x0000C0}, {1, 8, 195, 0x808080}};
    for (const tab_case &c : cases) {
        (c.right ? slot_deck_select_right : slot_deck_select)(c.n);
        frames(2);
        const int32_t x0 = 8 * (c.right ? right_col : left_col);
        for (int32_t tab_x : {0, 65, 130, 195, 255})
            EXPECT_EQ(pixel(x0 + tab_x, y), tab_x == c.x ? c.selected : 0x242428u) << c.n << " " << tab_x;
    }
}

TEST_F(slot_windows_test, the_link_moves_the_posteffects_windows_with_the_left_view)
{
    ASSERT_EQ(pfx_slot_link.deck_select, slot_deck_select);
    pfx_slot_link.linked = 1;
    slot_deck_select(1);
    EXPECT_EQ(pfx_gui_channel, 1);
    // Asked as coming from here, the posteffects windows did not call back.
    EXPECT_EQ(screen->log.lines().size(), log_lines_before);
    pfx_gui_channel = -1;
    slot_deck_select(4); // the tool deck has no posteffects channel
    slot_deck_select(8); // coming from the posteffects windows
    slot_deck_select_right(2);
    EXPECT_EQ(pfx_gui_channel, -1);
    // Clicking a tab goes through the same choice: tab 2 of the left strip at x 130..190.
    gui_route_mouse(8 * left_col + 140, 8 * (top_row - 1) + 2, 1, 1);
    gui_route_mouse(8 * left_col + 140, 8 * (top_row - 1) + 2, 0, 0);
    EXPECT_EQ(slot_state.view_deck[0], 2);
    EXPECT_EQ(pfx_gui_channel, 2);
    // A channel chosen in the posteffects windows chooses the deck and its tab here.
    pfx_channel_select(3);
    EXPECT_EQ(slot_state.view_deck[0], 3);
    EXPECT_EQ(static_cast<picture_areas_item *>(slot_views[0].tabs.first_item->descriptor)->selected, 3);
    EXPECT_EQ(pfx_gui_channel, 3);
    // The lock switch, right of the left strip, is the posteffects windows' link.
    click(left_col + 38, top_row - 1);
    EXPECT_EQ(pfx_slot_link.linked, 0);
}

TEST_F(slot_windows_test, alt_f1_to_f4_choose_the_left_views_deck)
{
    struct key_case {
        uint8_t alt;
        int32_t scan;
        int32_t deck; // view_deck[0] afterwards
        int32_t pfx;  // posteffects channel chosen with it, -1 none
    };
    pfx_slot_link.linked = 1;
    const key_case cases[] = {
        {1, 0x3D, 2, 2}, {1, 0x3E, 3, 3}, {1, 0x3B, 0, 0},
        {0, 0x3C, 0, -1}, // without Alt
        {1, 0x3F, 0, -1}, // F5
        {1, 0x3B, 0, -1}, // the deck already chosen: nothing at all
        {1, 0x3C, 1, 1},
    };
    for (const key_case &c : cases) {
        pfx_gui_channel = -1;
        gui_event = {};
        gui_event.kind = 1;
        gui_event.alt = c.alt;
        gui_event.scan = c.scan;
        gui_input();
        EXPECT_EQ(slot_state.view_deck[0], c.deck) << c.scan;
        EXPECT_EQ(pfx_gui_channel, c.pfx) << c.scan;
        EXPECT_EQ(static_cast<picture_areas_item *>(slot_views[0].tabs.first_item->descriptor)->selected, c.deck);
    }
    gui_event = {};
}

TEST_F(slot_windows_test, lists_hold_the_first_twenty_loaded_sources_and_the_tools)
{
    // Registry rows of the list entries: rows 0..2, then 5..21 (row 3 did not load, row 4 is a
    // tool); rows 22..24, 27 and 28 find no place.
    std::vector<int32_t> expected = {0, 1, 2};
    for (int32_t r = 5; r <= 21; ++r)
        expected.push_back(r);
    expected.push_back(-1);
    EXPECT_EQ(std::vector<int32_t>(slot_source_map, slot_source_map + 21), expected);
    EXPECT_EQ(std::vector<int32_t>(slot_tool_map, slot_tool_map + 3), (std::vector<int32_t>{4, 25, -1}));

    // Four rows of five, nine cells apart, from cell (2, 1) of the panel.
    EXPECT_EQ(gui_row_text(left_col + 2, top_row + 1, 45), "alpha    gridcon  lefty    s05      s06");
    EXPECT_EQ(gui_row_text(left_col + 2, top_row + 4, 45), "s17      s18      s19      s20      s21");
    EXPECT_EQ(gui_row_text(left_col + 2, top_row + 5, 45), "");

    // The list shows the deck's module; an empty deck or an unlisted module selects nothing.
    EXPECT_EQ(slot_source_get(0), -1);
    decks[0].module = 5;
    EXPECT_EQ(slot_source_get(0), 3);
    decks[0].module = 27;
    EXPECT_EQ(slot_source_get(0), -1);
    slot_deck_select(4);
    decks[4].module = 25;
    EXPECT_EQ(slot_tool_get(0), 1);
}

TEST_F(slot_windows_test, choosing_a_source_records_it_and_starts_the_module_in_the_deck)
{
    slot_deck_select(1);
    decks[1].module = 2;
    // Entry 4 (row 6, "s06") by a click on the list: the event names the deck and the module,
    // at the engine time, fired.
    gui_screen::now_ms = 1234;
    click(left_col + 2 + 36, top_row + 1);
    EXPECT_EQ(list_events(), std::vector<std::string>{"1234 source up,source06 1"});
    EXPECT_EQ(decks[1].module, 6);
    EXPECT_EQ(calls, (std::vector<std::pair<int, uint32_t>>{{2, module_msg_close}, {6, module_msg_reset}}));

    // Bad entries change nothing.
    calls.clear();
    slot_source_set(20);
    slot_source_set(-1);
    EXPECT_TRUE(calls.empty());

    // A tool is put in without an event.
    events_clear();
    slot_deck_select(4);
    slot_tool_set(0);
    EXPECT_EQ(decks[4].module, 4);
    EXPECT_TRUE(list_events().empty());

    // "init" restarts the module, "none" empties the deck.
    slot_deck_select(1);
    calls.clear();
    working[6][0] = 55;
    slot_clear_click(1);
    EXPECT_EQ(decks[1].module, 6);
    EXPECT_EQ(calls, (std::vector<std::pair<int, uint32_t>>{{6, module_msg_close}, {6, module_msg_reset}}));
    EXPECT_EQ(working[6][0], 0);
    slot_clear_click(0);
    EXPECT_EQ(decks[1].module, -1);
    calls.clear();
    slot_clear_click(1); // an empty deck stays empty
    EXPECT_EQ(decks[1].module, -1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(slot_windows_test, speed_and_solo_edit_the_shown_deck)
{
    slot_deck_select(2);
    slot_speed_set(0);
    EXPECT_EQ(decks[2].speed, 1);
    slot_speed_set(300);
    EXPECT_EQ(decks[2].speed, 255);
    slot_speed_set(40);
    EXPECT_EQ(slot_speed_get(), 40);
    EXPECT_EQ(decks[0].speed, 100);
    slot_solo_set(1);
    EXPECT_EQ(decks[2].changed, 1);
    EXPECT_EQ(slot_solo_get(), 1);
    slot_deck_select(0);
    EXPECT_EQ(slot_solo_get(), 0);
}

TEST_F(slot_windows_test, module_label_and_nested_panel_follow_the_deck)
{
    struct label_case {
        int view;
        int32_t module;
        const char *label;  // slot_label bytes ("" for an empty deck)
        const char *cells;  // the label's cells
        panel *nested;
        const char *nested_text; // cell (1, 1) of the nested area on
    };
    slot_deck_select(0);
    slot_deck_select_right(1);
    const label_case cases[] = {
        {0, 1, "\x97#01#GRIDCON#00#\xa5\xa5\xa5", "~151~GRIDCON~165~~165~~165~", &slot_views[0].nogui, ""},
        {0, 27, "\x97#01#EIGHTCHR#00#\xa5\xa5", "~151~EIGHTCHR~165~~165~", &slot_views[0].nogui, ""},
        {0, 28, "\x97#01#TWELVECHAR#00#", "~151~TWELVECHAR", &slot_views[0].nogui, ""},
        {0, 0, "\x97#01#ALPHA#00#\xa5\xa5\xa5\xa5\xa5", "~151~ALPHA~165~~165~~165~~165~~165~", &alpha_panels[0],
         "ALPHA L"},
        {0, 2, "\x97#01#LEFTY#00#\xa5\xa5\xa5\xa5\xa5", "~151~LEFTY~165~~165~~165~~165~~165~", &lefty_panel, "LEFTY"},
        {0, -1, "", "~151~~174~none~175~", &slot_views[0].none, ""},
        {1, 0, "\x97#01#ALPHA#00#\xa5\xa5\xa5\xa5\xa5", "~151~ALPHA~165~~165~~165~~165~~165~", &alpha_panels[1],
         "ALPHA R"},
        // A module without a panel for the right view: the area is emptied, so the former
        // module's texts do not stay behind.
        {1, 2, "\x97#01#LEFTY#00#\xa5\xa5\xa5\xa5\xa5", "~151~LEFTY~165~~165~~165~~165~~165~", &slot_views[1].empty,
         ""},
        {1, -1, "", "~151~~174~none~175~", &slot_views[1].none, ""},
    };
    for (const label_case &c : cases) {
        const int32_t col = c.view ? right_col : left_col;
        decks[c.view].module = c.module;
        frames();
        if (*c.label) {
            EXPECT_STREQ(slot_state.slot_label[c.view], c.label) << c.module;
        }
        EXPECT_LT(std::strlen(slot_state.slot_label[c.view]), 32u);
        EXPECT_EQ(gui_row_text(col + 1, top_row + 8, 11), c.cells) << c.module;
        EXPECT_EQ(slot_state.shown_module[c.view], c.module);
        EXPECT_EQ(slot_nested_panel(c.view), c.nested) << c.module;
        EXPECT_EQ(gui_row_text(col + 1, top_row + 11, 10), c.nested_text) << c.module;
        // The none/init labels only while the deck holds a module.
        EXPECT_EQ(gui_row_text(col + 12, top_row + 6, 6), c.module >= 0 ? "~132~none~175~" : "") << c.module;
        EXPECT_EQ(gui_row_text(col + 1, top_row + 6, 11),
                  std::string("~152~source ") + (c.view ? "2" : "1") + (c.module >= 0 ? "~165~~165~" : ""));
    }
}

TEST_F(slot_windows_test, module_panel_passes_work_on_their_views_deck)
{
    // Both views show alpha, the left one on deck 0, the right one on deck 1.
    slot_deck_select(0);
    slot_deck_select_right(1);
    decks[0].module = decks[1].module = 0;
    static_cast<int32_t *>(decks[0].state)[0] = 7;
    static_cast<int32_t *>(decks[1].state)[0] = 9;
    frames(2);
    spied.clear();
    frames(1);
    ASSERT_EQ(spied.size(), 2u);
    EXPECT_EQ(spied[0].view, 0);
    EXPECT_EQ(spied[0].seen, 7);
    EXPECT_EQ(spied[1].view, 1);
    EXPECT_EQ(spied[1].seen, 9);
    // Each pass stored the working state back into its own deck.
    EXPECT_EQ(static_cast<int32_t *>(decks[0].state)[1], 107);
    EXPECT_EQ(static_cast<int32_t *>(decks[1].state)[1], 109);
    // The panels' callbacks are the views' brackets.
    EXPECT_EQ(module_registry[0].panels[0]->pre_pass, slot_state_load_left);
    EXPECT_EQ(module_registry[0].panels[1]->post_pass, slot_state_store_right);
    EXPECT_EQ(module_registry[1].panels[0], nullptr);
    EXPECT_EQ(module_registry[2].panels[1], nullptr);
}

// The source kit's twin panels nest the same way: each view's copy of the black source's bars
// shows and edits its own deck's levels.
TEST_F(slot_windows_test, kit_panels_show_and_edit_their_views_deck)
{
    slot_deck_select(0);
    slot_deck_select_right(1);
    decks[0].module = decks[1].module = black_row;
    static_cast<black_state *>(decks[0].state)->red_level = 10;
    static_cast<black_state *>(decks[1].state)->red_level = 200;
    frames();
    panel *left = slot_nested_panel(0), *right = slot_nested_panel(1);
    ASSERT_EQ(left, module_registry[black_row].panels[0]);
    ASSERT_EQ(right, module_registry[black_row].panels[1]);
    ASSERT_NE(left, right);
    // The red bar (second item) of each panel last drew its own deck's level.
    const auto red_shown = [](panel *p) {
        return static_cast<fader_item *>(p->first_item->next->descriptor_copy)->last_shown;
    };
    EXPECT_EQ(red_shown(left), 10);
    EXPECT_EQ(red_shown(right), 200);
    // A wheel step over the left red bar (cell 1 of the nested area) moves deck 0 alone.
    gui_route_mouse(8 * (left_col + 1) + 4, 8 * (top_row + 10) + 20, 0, 0, 1);
    frames(1);
    EXPECT_NE(static_cast<black_state *>(decks[0].state)->red_level, 10);
    EXPECT_EQ(static_cast<black_state *>(decks[1].state)->red_level, 200);
    EXPECT_EQ(red_shown(right), 200);
}

TEST_F(slot_windows_test, copy_swap_and_roll_are_requested_of_the_frame)
{
    struct op_case {
        int view;
        uint8_t a, b, with_pfx, with_master;
        int32_t label;
        int requests;     // requests made (0 or 1)
        uint8_t operation;
    };
    const op_case cases[] = {
        {0, 1, 1, 0, 0, 0, 0, 0}, // copy onto itself: nothing
        {0, 2, 2, 0, 0, 1, 0, 0}, // swap with itself: nothing
        {0, 2, 2, 0, 1, 2, 1, 3}, // roll: always
        {1, 0, 3, 1, 0, 0, 1, 1},
        {1, 3, 1, 0, 1, 1, 1, 2},
        {0, 0, 1, 0, 0, 3, 0, 0}, // no fourth label
    };
    for (const op_case &c : cases) {
        ops.clear();
        pfx_refreshes = 0;
        slot_state.deck_a[c.view] = c.a;
        slot_state.deck_b[c.view] = c.b;
        slot_state.with_pfx[c.view] = c.with_pfx;
        slot_state.with_master[c.view] = c.with_master;
        slot_deck_op_click(c.view, c.label);
        ASSERT_EQ(static_cast<int>(ops.size()), c.requests) << c.label;
        if (c.requests) {
            EXPECT_EQ(ops[0].view, c.view);
            EXPECT_EQ(ops[0].operation, c.operation);
            EXPECT_EQ(ops[0].with_pfx, c.with_pfx);
            EXPECT_EQ(ops[0].rotate_four, c.with_master);
            EXPECT_EQ(ops[0].src, c.a);
            EXPECT_EQ(ops[0].dst, c.b);
            EXPECT_EQ(pfx_refreshes, c.with_pfx);
        }
    }
    // The right view's "roll" label, by a click: the request names the right view.
    ops.clear();
    click(right_col + 26 + 14, top_row + 6);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].view, 1);
    EXPECT_EQ(ops[0].operation, 3);
    for (int v = 0; v < 2; ++v)
        slot_state.deck_a[v] = slot_state.deck_b[v] = slot_state.with_pfx[v] = slot_state.with_master[v] = 0;
}

TEST_F(slot_windows_test, drawings_take_the_decks_colour_and_tile)
{
    const int32_t x = 8 * left_col, y = 8 * top_row, ny = y + 80; // ny: the nested area's top
    struct draw_case {
        int32_t deck, module;
        uint32_t colour;
        int32_t tile;
    };
    const draw_case cases[] = {{0, -1, 0xC00000, 6}, {1, -1, 0x008000, 7}, {3, 1, 0xFFFFFF, 9}, {4, -1, 0xFFA800, 17}};
    for (const draw_case &c : cases) {
        slot_deck_select(c.deck);
        decks[c.deck].module = c.module;
        frames();
        // Outline and the dotted rules.
        EXPECT_EQ(pixel(x + 200, y), c.colour) << c.deck;
        EXPECT_EQ(pixel(x + 200, y + 263), c.colour) << c.deck;
        EXPECT_EQ(pixel(x + 10, y + 43), c.colour) << c.deck;
        EXPECT_EQ(pixel(x + 11, y + 43), 0u) << c.deck;
        EXPECT_EQ(pixel(x + 204, y + 63), c.colour) << c.deck;
        if (c.module < 0) {
            // NONE: a dotted cross in the deck's colour on black.
            // Every second pixel of each diagonal, stepping 185/374 of a row per pixel.
            EXPECT_EQ(pixel(x + 20, ny + 6), c.colour) << c.deck;
            EXPECT_EQ(pixel(x + 21, ny + 6), 0u) << c.deck;
            EXPECT_EQ(pixel(x + 21, ny + 172), c.colour) << c.deck;
            EXPECT_EQ(pixel(x + 22, ny + 172), 0u) << c.deck;
        } else {
            // EFFECT NO GUI: a white cross.
            EXPECT_EQ(pixel(x + 16, ny + 16), 0xFFFFFFu);
            EXPECT_EQ(pixel(x + 360, ny + 16), 0xFFFFFFu);
            EXPECT_EQ(pixel(x + 16, ny + 168), 0xFFFFFFu);
        }
        // The frame: the deck's pattern tile on the four sides, drawn after the nested ground.
        int32_t differ = 0, painted = 0;
        for (int32_t py = y + 1; py < y + 5; ++py)
            for (int32_t px = x + 1; px < x + 375; ++px) {
                const uint32_t t = tile_pixel(c.tile, px, py);
                if (t != 0) {
                    ++painted;
                    differ += pixel(px, py) != t;
                }
            }
        for (int32_t py = ny; py < ny + 150; ++py) {
            const uint32_t t = tile_pixel(c.tile, x + 2, py);
            if (t != 0) {
                ++painted;
                differ += pixel(x + 2, py) != t;
            }
        }
        EXPECT_GT(painted, 0) << c.tile;
        EXPECT_EQ(differ, 0) << c.tile;
        decks[c.deck].module = -1;
    }
}

} // namespace
