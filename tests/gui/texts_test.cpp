// Texts, buttons and callbacks: button, static text, text source, custom, label list, nested
// panel, mode callback and key handler, driven through panels and the input routing.
#include "gui/items/items.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class texts_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};
    gui_test_panel window;

    // A shown panel at (2, 3) of 30 x 20 cells holding the items added before open().
    void SetUp() override
    {
        panel_create(&window.p, "TEXTS", 2, 3, 30, 20);
        panel_register(&window.p);
        gui_event = {};
    }
    void TearDown() override { gui_state.key_capture = 0; }

    void open() { panel_open(&window.p); }

    // A mouse event at pixel (x, y) of the screen, button 1 pressed or not.
    static void mouse(int32_t x, int32_t y, uint8_t pressed, int32_t wheel = 0)
    {
        gui_route_mouse(x, y, pressed, pressed, wheel);
    }
};

int clicks = 0;

// The button prints its text at open; a press inside the text's cells calls on_click.
TEST_F(texts_test, button)
{
    clicks = 0;
    button_item watch = {"#0b#~133~WATCH~134~", [] { ++clicks; }, "^HELP^"};
    button_item silent = {"QUIET", nullptr, nullptr};
    panel_add_item(&window.p, 20 - 2, 20 - 3, &watch, item_button); // at cell (20, 20)
    panel_add_item(&window.p, 1, 1, &silent, item_button);
    open();
    EXPECT_EQ(gui_cells_dump(0, 0, 27, 30),
              "4: " + gui_blanks(3) + "QUIET|" + gui_empties(3) + "0000000000" + gui_empties(19) + "\n" +
                  "20: " + gui_blanks(20) + "~133~WATCH~134~|" + gui_empties(20) + "0b0b0b0b0b0b0b\n");

    // The text spans pixels 160..215 across, 160..167 down: both ends are inside.
    mouse(160, 160, 1);
    mouse(215, 167, 1);
    EXPECT_EQ(clicks, 2);
    mouse(216, 167, 1);
    mouse(159, 160, 1);
    mouse(180, 168, 1);
    mouse(180, 163, 0); // a move without a press
    EXPECT_EQ(clicks, 2);
    mouse(30, 35, 1); // the button without a callback
    EXPECT_EQ(clicks, 2);
}

// The static text prints only at open: later modes leave its cells alone.
TEST_F(texts_test, static_text_prints_at_open_only)
{
    char text[16] = "#01#Hi";
    text_item t = {text};
    panel_add_item(&window.p, 0, 0, &t, item_text);
    open();
    EXPECT_EQ(gui_row_text(2, 3, 4), "Hi");
    EXPECT_EQ(gui_row_attrs(2, 3, 2), "0101");
    text[4] = 'X';
    gui_panels_update();
    mouse(17, 25, 1);
    panel_item_hide(&window.p, &t);
    EXPECT_EQ(gui_row_text(2, 3, 4), "Hi");
    panel_item_show(&window.p, &t);
    EXPECT_EQ(gui_row_text(2, 3, 4), "Xi");
}

std::string source_text;
uint8_t source_force = 0;
int32_t source_arg_seen = 0;
std::vector<int32_t> source_inputs;

const char *source_get(int32_t arg, uint8_t *force)
{
    source_arg_seen = arg;
    *force = source_force;
    return source_text.c_str();
}

// The text source prints what its callback returns at open, and again only when the text
// changes or the callback forces it; every event over the text reaches on_input.
TEST_F(texts_test, text_source)
{
    source_text = "#02#ABC";
    source_force = 0;
    source_inputs.clear();
    static text_source_item source = {};
    source = {};
    source.get_text = source_get;
    source.arg = 42;
    source.on_input = [](int32_t arg) { source_inputs.push_back(arg); };
    panel_add_item(&window.p, 1, 0, &source, item_text_source);
    open();
    EXPECT_EQ(gui_cells_dump(0, 3, 10, 1),
              "3: " + gui_blanks(3) + "ABC|" + gui_empties(3) + "020202" + gui_empties(4) + "\n");
    EXPECT_EQ(source_arg_seen, 42);
    EXPECT_EQ(source.length, 3);

    grid_clear(3, 3, 3, 1); // shows whether the next updates print
    gui_panels_update();
    EXPECT_EQ(gui_row_text(0, 3, 10), "");
    source_force = 1;
    gui_panels_update();
    EXPECT_EQ(gui_row_text(0, 3, 10), "   ABC");
    source_force = 0;
    source_text = "XY";
    gui_panels_update();
    EXPECT_EQ(gui_row_text(0, 3, 10), "   XYC"); // the old cells beyond the new text stay
    EXPECT_EQ(source.length, 2);

    // The text starts at pixel 24; (0, 0, 8 * length, 7) is one pixel wider than the text.
    mouse(24, 24, 0);
    mouse(40, 31, 0, 1);
    mouse(41, 31, 1);
    mouse(23, 24, 1);
    EXPECT_EQ(source_inputs, (std::vector<int32_t>{42, 42}));

    // A text longer than the buffer is cut to its 511 characters.
    source_text = std::string(600, 'q');
    gui_panels_update();
    EXPECT_EQ(std::string(source.shown), std::string(511, 'q'));
    EXPECT_EQ(source.length, 511);
}

std::vector<std::string> custom_calls;

void custom_record(const char *what, int32_t x, int32_t y)
{
    custom_calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
}

// The custom item hands its origin to its callbacks: cells at open and while cell_redraws
// counts down, pixels while pixel_redraws counts down (redraw_count times after open), and
// every input event.
TEST_F(texts_test, custom_item_countdowns)
{
    custom_calls.clear();
    custom_item custom = {0, [](int32_t x, int32_t y, custom_item *) { custom_record("pixels", x, y); },
                          [](int32_t col, int32_t row, custom_item *) { custom_record("cells", col, row); },
                          [](int32_t x, int32_t y, custom_item *) { custom_record("input", x, y); }, 5};
    panel_add_item(&window.p, 4, 1, &custom, item_custom);
    open();
    EXPECT_EQ(custom.cell_redraws, 0);
    EXPECT_EQ(custom.pixel_redraws, 2);
    gui_panels_update();
    gui_panels_update();
    gui_panels_update();
    custom.cell_redraws = 1;
    gui_panels_update();
    gui_panels_update();
    mouse(200, 150, 0);
    EXPECT_EQ(custom_calls, (std::vector<std::string>{"cells 6,4", "pixels 48,32", "pixels 48,32", "cells 6,4",
                                                      "input 48,32"}));

    // Without callbacks the countdowns still run down.
    custom_item bare = {3, nullptr, nullptr, nullptr, 0};
    panel_add_item(&window.p, 0, 0, &bare, item_custom);
    gui_panels_update();
    EXPECT_EQ(bare.pixel_redraws, 2);
}

std::vector<int32_t> label_clicks;

// The label list prints its rows at their cells, a press on a row reports the row, and
// closing empties the rows' cells.
TEST_F(texts_test, label_list)
{
    label_clicks.clear();
    const placed_text_row rows[] = {{0, 0, "#01#ONE", nullptr}, {3, 2, "TWO~196~", nullptr}, {1, 4, "", nullptr}};
    label_list_item list = {3, [](int32_t row) { label_clicks.push_back(row); }, rows};
    panel_add_item(&window.p, 1, 1, &list, item_label_list);
    open();
    EXPECT_EQ(gui_cells_dump(0, 0, 12, 10),
              "4: " + gui_blanks(3) + "ONE|" + gui_empties(3) + "010101" + gui_empties(6) + "\n" +
                  "6: " + gui_blanks(6) + "TWO~196~|" + gui_empties(6) + "00000000" + gui_empties(2) + "\n");
    // ONE: pixels 24..47, 32..39; TWO: 48..79, 48..55.
    mouse(47, 39, 1);
    mouse(48, 48, 1);
    mouse(79, 55, 1);
    mouse(80, 55, 1);
    mouse(48, 47, 1);
    mouse(60, 50, 0);
    EXPECT_EQ(label_clicks, (std::vector<int32_t>{0, 1, 1}));

    grid_print_text(10, 6, "Z"); // right of the second row: stays
    panel_item_hide(&window.p, &list);
    EXPECT_EQ(gui_cells_dump(0, 0, 12, 10),
              "6: " + gui_blanks(10) + "Z|" + gui_empties(10) + "00" + gui_empties(1) + "\n");
}

std::vector<std::string> nest_log;

// The nested panel takes the item's origin and the outer panel's size, runs its bracket
// around every mode and passes modes 0 to 3 on; the picture modes only run the bracket.
TEST_F(texts_test, nested_panel)
{
    nest_log.clear();
    gui_test_panel inner;
    panel_create(&inner.p, "INNER", 0, 0, 1, 1);
    static uint8_t flag;
    flag = 0;
    static toggle_item toggle = {};
    toggle = {&flag, 0, "no", nullptr, "ON", nullptr};
    panel_add_item(&inner.p, 2, 1, &toggle, item_toggle);
    panel_clone_descriptors(&inner.p);
    panel_set_callbacks(&inner.p, [] { nest_log.push_back("pre"); }, [] { nest_log.push_back("post"); });
    nested_panel_item nest = {&inner.p};
    nested_panel_item inert = {nullptr};
    panel_add_item(&window.p, 5, 6, &nest, item_nested_panel);
    panel_add_item(&window.p, 0, 0, &inert, item_nested_panel);
    open();
    EXPECT_EQ(std::make_tuple(inner.p.x, inner.p.y, inner.p.w, inner.p.h), std::make_tuple(7, 9, 30, 20));
    EXPECT_EQ(inner.p.shown, 1);
    EXPECT_EQ(gui_cells_dump(0, 0, 12, 30),
              "10: " + gui_blanks(9) + "no|" + gui_empties(9) + "0000" + gui_empties(1) + "\n");
    EXPECT_EQ(nest_log, (std::vector<std::string>{"pre", "post"}));

    // Update: the toggle redraws through the nested panel; the copy keeps the shown value.
    flag = 1;
    gui_panels_update();
    EXPECT_EQ(gui_row_text(9, 10, 2), "ON");
    EXPECT_EQ(static_cast<toggle_item *>(inner.p.first_item->descriptor_copy)->last_shown, 1);

    // Input: a press on "ON" at pixels 72..87, 80..87 flips the flag; the post-pass of
    // the nested input runs once more inside it.
    nest_log.clear();
    mouse(72, 80, 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(nest_log, (std::vector<std::string>{"pre", "post", "post"}));

    nest_log.clear();
    panel_alloc_item_images(&window.p);
    EXPECT_EQ(nest_log, (std::vector<std::string>{"pre", "post"}));

    panel_item_hide(&window.p, &nest);
    EXPECT_EQ(inner.p.shown, 0);
}

std::vector<int32_t> mode_bits;

// The mode callback is called with 1 << mode for the modes its mask holds.
TEST_F(texts_test, mode_callback_by_mask)
{
    mode_bits.clear();
    mode_callback_item five = {5, [](int32_t bit) { mode_bits.push_back(bit); }};
    panel_add_item(&window.p, 0, 0, &five, item_mode_callback);
    open();
    gui_panels_update();
    mouse(20, 30, 1);
    panel_item_hide(&window.p, &five);
    EXPECT_EQ(mode_bits, (std::vector<int32_t>{1, 4}));

    mode_bits.clear();
    five.mask = 0xFF;
    panel_item_show(&window.p, &five);
    gui_panels_update();
    mouse(20, 30, 0);
    panel_item_hide(&window.p, &five);
    panel_alloc_item_images(&window.p);
    panel_free_item_images(&window.p);
    EXPECT_EQ(mode_bits, (std::vector<int32_t>{1, 2, 4, 8}));
}

int key_calls = 0;

// The key handler takes the keyboard while it is open when it asks to, and calls on_input
// for the key events routed to it.
TEST_F(texts_test, key_handler)
{
    key_calls = 0;
    key_item grabbing = {[] { ++key_calls; }, 1};
    key_item plain = {[] { key_calls += 10; }, 0};
    panel_add_item(&window.p, 0, 0, &grabbing, item_key);
    panel_add_item(&window.p, 0, 0, &plain, item_key);
    open();
    EXPECT_EQ(gui_state.key_capture, 1);
    panel_item_hide(&window.p, &grabbing);
    EXPECT_EQ(gui_state.key_capture, 0);
    gui_state.key_capture = 1;
    panel_item_hide(&window.p, &plain);
    EXPECT_EQ(gui_state.key_capture, 1);
    gui_state.key_capture = 0;

    panel_item_show(&window.p, &grabbing);
    panel_item_show(&window.p, &plain);
    gui_state.key_capture = 0;
    gui_event.kind = 1;
    gui_event.vk = 0x70;
    gui_input();
    EXPECT_EQ(key_calls, 11);
}

} // namespace
