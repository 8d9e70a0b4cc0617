// A screen with one item of each switch, choice, text, button, menu and callback type, drawn
// with the GUI's own font after a few presses: its cells against a dump written out by hand,
// its pixels against a golden picture (tests/gui/golden/item_screen.tga) that was looked at.
// With WL_GOLDEN_UPDATE=1 in the environment the test writes the golden picture afresh.
#include "gui/items/items.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- The items and what they are bound to --------------------------------------------------

const menu_item file_items[] = {{"open", nullptr}, {"-", nullptr}, {"recent", "rec"}, {"quit", nullptr}, {}};
const menu_item view_items[] = {{"full", nullptr}, {"window", nullptr}, {}};
const menu_item recent_items[] = {{"nuv.crs", nullptr}, {"pins.crs", nullptr}, {}};
menu_entry file_menu = {"file", nullptr, nullptr, 0, -1, file_items};
menu_entry view_menu = {"view", nullptr, nullptr, 0, -1, view_items};
menu_entry recent_menu = {"recent", nullptr, "rec", 0, -1, recent_items};
menu_entry *const menu_entries[] = {&file_menu, &view_menu, &recent_menu, nullptr};
menu_bar_item menu = {nullptr, nullptr, 0, 0, menu_entries};

text_item static_text = {"#01#STATIC ~133~TEXT~134~"};
int watch_clicks = 0;
button_item watch = {"#0b#~133~WATCH~134~", [] { ++watch_clicks; }, "^HELP^"};
text_source_item source = {{}, [](int32_t arg, uint8_t *) {
                               static char text[32];
                               std::snprintf(text, sizeof text, "#02#source %d%%", arg);
                               return static_cast<const char *>(text);
                           },
                           42, nullptr, "^HELP^", 0};
const placed_text_row labels[] = {{0, 0, "#03#label one", nullptr}, {11, 0, "#04#two", nullptr}};
label_list_item label_list = {2, nullptr, labels};
char entry_text[128] = "quillevant";
text_entry_item entry = {"#01#NAME:", entry_text, 8, 127, 0, nullptr, "^HELP^", nullptr, 0, 0};
uint8_t fullscreen = 1;
toggle_item toggle = {&fullscreen, 0, "fullscreen~166~#05#~160~~161~", nullptr, "fullscreen~166~#01#~162~~163~",
                      nullptr};
const text_row cycle_rows[] = {{"#06#cycle one", nullptr}, {"#06#cycle two", nullptr}};
int32_t cycle_row = 0;
cycle_item cycle = {2, 0, [] { return cycle_row; }, [](int32_t r) { cycle_row = r; }, cycle_rows};
const placed_text_row options[] = {{0, 0, "low", nullptr}, {4, 0, "mid 2", nullptr}, {11, 0, "high", nullptr}};
int32_t option = 0;
option_rows_item option_list = {0,    3,    0, [] { return option; }, [](int32_t r) { option = r; },
                                0x1e, 0x02, options};
const text_row scenes[] = {{"plasma", nullptr}, {"tunnel", nullptr}, {"starry", nullptr}};
uint8_t scene = 1;
choice_item choice = {3, &scene, -1, scenes};
int32_t speed = 0;
const text_row speeds[] = {{"slow", nullptr}, {"fast", nullptr}};
choice_cb_item choice_cb = {2, [] { return speed; }, [](int32_t i) { speed = i; }, -1, speeds};
uint8_t chosen_deck = 2;
choice_name_cb_item choice_name = {4, &chosen_deck, -1, [](int32_t i) {
                                       static const char *const names[] = {"down", "up", "right", "master"};
                                       return names[i];
                                   }};
struct launch_row {
    const char *name;
    int32_t key;
};
const launch_row launch_rows[] = {{"<none>", 0}, {"f1", 1}, {"ctrl-f1", 11}};
uint8_t launch = 2;
choice_records_item choice_records = {3, &launch, -1, {&launch_rows[0], &launch_rows[1], &launch_rows[2]}};
uint8_t generator = 2;
generator_selector_item generator_selector = {1, 2, &generator, nullptr, 0, 0, 0, 0};
uint8_t axis = 0;
axis_selector_item axis_selector = {"#03#blr", "#03#lum", 'B', 'U', &axis, nullptr, 0, 0, 0, 0};
custom_item custom = {0,
                      [](int32_t x, int32_t y, custom_item *) {
                          const uint8_t teal[3] = {0, 160, 160};
                          gui_rect_outline(x + 64, y, 48, 16, teal);
                          const uint8_t red[3] = {200, 40, 40};
                          gui_fill_rect(x + 68, y + 4, 40, 8, red);
                      },
                      [](int32_t col, int32_t row, custom_item *) { grid_print(col, row, "#09#custom"); }, nullptr,
                      0};
text_item nested_text = {"#05#nested ~175~"};
uint8_t nested_flag = 0;
toggle_item nested_toggle = {&nested_flag, 0, "#0e#[ ]", nullptr, "#0e#[x]", nullptr};
nested_panel_item nest = {nullptr}; // the nested panel is made by the test
mode_callback_item mode_callback = {1, [](int32_t) { gui_printf(0, 0, "#0c#mode callback"); }};
int key_presses = 0;
key_item key = {[] { ++key_presses; }, 0};

class item_screen_test : public ::testing::Test {
protected:
    gui_screen screen{320, 256};
    gui_test_panel window, inner;
    std::vector<uint8_t> font;

    void SetUp() override
    {
        font = gui_real_font();
        ASSERT_EQ(font.size(), 2048u);
        grid_font_set(font.data());
    }
    void TearDown() override
    {
        std::free(entry.undo);
        entry.undo = nullptr;
        gui_state.capture_active = 0;
        gui_state.capture_panel = nullptr;
        gui_state.key_capture = 0;
    }

    void frame() { gui_render_frame(screen.surface.data(), 0, screen.width * 4); }
};

TEST_F(item_screen_test, every_item_of_its_kind)
{
    panel_create(&window.p, "ITEMS", 0, 0, 40, 32);
    panel_register(&window.p);
    panel_create(&inner.p, "NESTED", 0, 0, 1, 1);
    panel_add_item(&inner.p, 0, 0, &nested_text, item_text);
    panel_add_item(&inner.p, 10, 0, &nested_toggle, item_toggle);
    nest.panel = &inner.p;
    const panel_item_row table[] = {
        {item_key, 0, 0, &key},
        {item_menu_bar, 1, 1, &menu},
        {item_text, 22, 2, &static_text},
        {item_button, 22, 4, &watch},
        {item_text_source, 22, 6, &source},
        {item_label_list, 22, 8, &label_list},
        {item_text_entry, 22, 10, &entry},
        {item_toggle, 22, 12, &toggle},
        {item_cycle, 22, 14, &cycle},
        {item_option_rows, 22, 16, &option_list},
        {item_choice, 22, 18, &choice},
        {item_choice_cb, 22, 19, &choice_cb},
        {item_choice_name_cb, 22, 20, &choice_name},
        {item_choice_records, 22, 21, &choice_records},
        {item_generator_selector, 22, 23, &generator_selector},
        {item_axis_selector, 22, 24, &axis_selector},
        {item_custom, 22, 26, &custom},
        {item_nested_panel, 22, 29, &nest},
        {item_mode_callback, 22, 31, &mode_callback},
        {item_table_end, 0, 0, nullptr},
    };
    panel_add_items(&window.p, table);
    panel_open(&window.p);
    frame();

    // The menu's first title (cells 1..6 of row 1) opens with the button held; moving down
    // highlights "recent" (cell row 5), which shows its cascade.
    gui_route_mouse(16, 10, 1, 1);
    gui_route_mouse(20, 42, 1, 0);
    gui_route_mouse(20, 42, 0, 0);
    // Presses: the option "high", the choice's right arrow, the text cycle, the generator's
    // switch (off), then a click into the text entry and the letter "E".
    gui_route_mouse(8 * (22 + 11), 8 * 16 + 2, 1, 1);
    gui_route_mouse(8 * (22 + 2 + 6 + 1), 8 * 18 + 2, 1, 1);
    gui_route_mouse(8 * 22, 8 * 14 + 2, 1, 1);
    gui_route_mouse(8 * 22 + 40, 8 * 23 + 2, 1, 1);
    gui_route_mouse(8 * 22 + 2, 8 * 10 + 2, 1, 1);
    gui_event.kind = 4;
    gui_event.character = 'E';
    gui_input();
    gui_event.kind = 0;
    for (int i = 0; i < 3; ++i)
        frame();
    // The cursor blinks on in the first half of a second, once its cell was drawn over.
    gui_screen::now_ms = 600;
    frame();
    gui_screen::now_ms = 1100;
    frame();

    EXPECT_EQ(option, 2);
    EXPECT_EQ(scene, 2);
    EXPECT_EQ(cycle_row, 1);
    EXPECT_EQ(generator, 0);
    EXPECT_STREQ(entry_text, "quillevante");

    // The menu's cells, left of column 22, written out from the items' rules: the titles
    // " FILE " (open, 14) and " view " (20) in row 1; FILE's drop-down of 8 x 6 cells from
    // (1, 2) with "recent" highlighted (f7); its cascade of 10 x 4 cells from (9, 5).
    const std::string box = "--" + gui_repeat("10", 8) + gui_repeat("--", 13);
    const std::string with_cascade = "--" + gui_repeat("10", 18) + gui_repeat("--", 3);
    EXPECT_EQ(gui_cells_dump(0, 0, 22, 32),
              "1:   FILE  view|--" + gui_repeat("14", 6) + gui_repeat("20", 6) + gui_repeat("--", 9) + "\n" +
                  "2: |" + box + "\n" +
                  "3:   open|" + box + "\n" +
                  "4:  " + gui_repeat("~196~", 8) + "|" + box + "\n" +
                  "5:   RECENT|--" + gui_repeat("f7", 8) + gui_repeat("10", 10) + gui_repeat("--", 3) + "\n" +
                  "6:   quit    nuv.crs|" + with_cascade + "\n" +
                  "7:           pins.crs|" + with_cascade + "\n" +
                  "8: |" + gui_repeat("--", 9) + gui_repeat("10", 10) + gui_repeat("--", 3) + "\n");

    // The right-hand column: text and attributes of each item's row, from cell 22.
    struct line {
        int32_t row;
        std::string text, attrs;
    };
    const line lines[] = {
        {2, "STATIC ~133~TEXT~134~", gui_repeat("01", 13)},
        {4, "~133~WATCH~134~", gui_repeat("0b", 7)},
        {6, "source 42%", gui_repeat("02", 10)},
        {8, "label one  two", gui_repeat("03", 9) + "----" + gui_repeat("04", 3)},
        // Prompt, then the field of 8: the last 8 of 11 letters behind the scrolled mark.
        {10, "NAME:~203~llevante~209~", gui_repeat("01", 5) + "0c" + gui_repeat("00", 8) + "0c"},
        {12, "fullscreen~166~~162~~163~", gui_repeat("00", 11) + "0101"},
        {14, "cycle two", gui_repeat("06", 9)},
        // "high" selected with its tick; "low" plain with the blank over its old tick; "mid 2"
        // plain, its digit as written.
        {16, "low mid 2  HIGH~251~", gui_repeat("02", 9) + "----" + gui_repeat("1e", 4) + "00"},
        {18, "~17~~181~starry~181~~16~", "0a0a" + gui_repeat("00", 6) + "0a0a"},
        {19, "~17~~181~slow~181~~16~", "0a0a" + gui_repeat("00", 4) + "0a0a"},
        {20, "~17~~181~right~181~~16~", "0a0a" + gui_repeat("00", 5) + "0a0a"},
        {21, "~17~~181~ctrl-f1~181~~16~", "0a0a" + gui_repeat("00", 7) + "0a0a"},
        // gn2, switched off.
        {23, "gn2~166~~160~~161~", gui_repeat("03", 4) + "0505"},
        {24, "blr~166~~160~~161~", gui_repeat("03", 4) + "0505"},
        {26, "custom", gui_repeat("09", 6)},
        {29, "nested ~175~  [ ]", gui_repeat("05", 8) + "----" + gui_repeat("0e", 3)},
        {31, "mode callback", gui_repeat("0c", 13)},
    };
    std::string right_dump;
    for (const line &l : lines) {
        EXPECT_EQ(gui_row_text(22, l.row, 18), l.text) << "row " << l.row;
        EXPECT_EQ(gui_row_attrs(22, l.row, static_cast<int32_t>(l.attrs.size() / 2)), l.attrs) << "row " << l.row;
        right_dump += std::to_string(l.row) + ": " + l.text + "|" + gui_row_attrs(22, l.row, 18) + "\n";
    }
    // Nothing else holds cells.
    EXPECT_EQ(gui_cells_dump(22, 0, 18, 32), right_dump);
    // The text cursor stands right of the field's text while editing.
    EXPECT_EQ(std::make_tuple(text_grid.cursor_col, text_grid.cursor_row, text_grid.cursor_shown),
              std::make_tuple(22 + 5 + 1 + 8, 10, 1));

    // The pixels against the golden picture.
    gui_golden_check(screen, "item_screen.tga");
}

} // namespace
