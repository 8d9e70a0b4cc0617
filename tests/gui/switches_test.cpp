// Switches and choices: option list, text cycle, toggle, the four choices, the generator
// selector and the axis selector, driven through a panel and the input routing.
#include "gui/items/items.h"
#include "tests/support/gui_screen.h"

#include "midi/midi.h"
#include "posteffects/module_data.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A press (or, with a wheel, a move) at (x, y) relative to the item at cell (1, 1).
void click(int32_t x, int32_t y, int32_t wheel = 0)
{
    gui_route_mouse(8 + x, 8 + y, wheel == 0, wheel == 0, wheel);
}

// The cells of the item's first row, and their attributes.
std::string cells(int32_t w)
{
    return gui_row_text(1, 1, w);
}
std::string attrs(int32_t w)
{
    return gui_row_attrs(1, 1, w);
}

class switches_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};
    gui_test_panel window;
    int32_t saved_gens_all_ = pfx_gens_all;
    midi_touchpad_block saved_touchpad_ = midi_touchpad;

    void SetUp() override
    {
        panel_create(&window.p, "SWITCHES", 0, 0, 40, 30);
        panel_register(&window.p);
        gui_event = {};
        pfx_gens_all = 0;
        midi_touchpad.enabled = 0;
    }
    void TearDown() override
    {
        pfx_gens_all = saved_gens_all_;
        midi_touchpad = saved_touchpad_;
    }

    // The item at cell (1, 1), pixel (8, 8).
    panel_item *add(void *descriptor, int32_t type) { return panel_add_item(&window.p, 1, 1, descriptor, type); }
    void open()
    {
        panel_open(&window.p);
        gui_panels_update();
    }
};

// ---- Choices --------------------------------------------------------------------------------

const text_row colour_rows[] = {{"red", nullptr}, {"grn", nullptr}, {"blu", nullptr}};
int32_t choice_value = 0;
const char *colour_name(int32_t i)
{
    return colour_rows[i].text;
}
struct named_record {
    const char *name;
    int32_t other;
};
const named_record records[3] = {{"red", 1}, {"grn", 2}, {"blu", 3}};

// One choice of each type over the same three names, its index read and set from outside.
struct choice_case {
    const char *type_name;
    int32_t type;
    void *descriptor;
    void (*set)(int32_t);
    int32_t (*get)();
};

uint8_t index_byte = 0;
choice_item choice19 = {3, &index_byte, -1, colour_rows};
choice_cb_item choice24 = {3, [] { return choice_value; }, [](int32_t i) { choice_value = i; }, -1, colour_rows};
choice_name_cb_item choice28 = {3, &index_byte, -1, colour_name};
choice_records_item choice34 = {3, &index_byte, -1, {&records[0], &records[1], &records[2]}};

const choice_case choice_cases[] = {
    {"choice", item_choice, &choice19, [](int32_t i) { index_byte = static_cast<uint8_t>(i); },
     [] { return static_cast<int32_t>(index_byte); }},
    {"callbacks", item_choice_cb, &choice24, [](int32_t i) { choice_value = i; }, [] { return choice_value; }},
    {"name callback", item_choice_name_cb, &choice28, [](int32_t i) { index_byte = static_cast<uint8_t>(i); },
     [] { return static_cast<int32_t>(index_byte); }},
    {"records", item_choice_records, &choice34, [](int32_t i) { index_byte = static_cast<uint8_t>(i); },
     [] { return static_cast<int32_t>(index_byte); }},
};

// From index 0 of three rows: the left arrow gives 2, the right arrow 1, a wheel step of -4
// gives 2 and one of +7 gives 1. The line is the arrows around the name.
TEST_F(switches_test, choices_step_and_wrap)
{
    // One panel per type, all living to the end of the test; only the one tried is shown.
    gui_test_panel own[std::size(choice_cases)];
    window.p.shown = 0;
    for (size_t i = 0; i < std::size(choice_cases); ++i) {
        const choice_case &c = choice_cases[i];
        SCOPED_TRACE(c.type_name);
        panel_create(&own[i].p, "CHOICE", 0, 0, 40, 30);
        panel_register(&own[i].p);
        panel_add_item(&own[i].p, 1, 1, c.descriptor, c.type);
        c.set(1);
        grid_clear(0, 0, 40, 30);
        panel_open(&own[i].p);
        gui_panels_update();
        EXPECT_EQ(cells(10), "~17~~181~grn~181~~16~");
        EXPECT_EQ(attrs(7), "0a0a0000000a0a");

        // The name is 3 cells: right arrow x 40..53, left arrow x 0..13, wheel x 16..40.
        const struct {
            int32_t x, wheel, expected;
        } steps[] = {{0, 0, 2}, {13, 0, 2}, {40, 0, 1}, {53, 0, 1}, {16, -4, 2}, {40, 7, 1},
                     {14, 0, 0}, {54, 0, 0}, {15, 1, 0}, {41, 1, 0}};
        for (const auto &s : steps) {
            c.set(0);
            click(s.x, 3, s.wheel);
            EXPECT_EQ(c.get(), s.expected) << "x " << s.x << " wheel " << s.wheel;
        }

        // Drawn when the index changes only.
        c.set(2);
        gui_panels_update();
        EXPECT_EQ(cells(10), "~17~~181~blu~181~~16~");
        grid_clear(0, 0, 40, 30);
        gui_panels_update();
        EXPECT_EQ(cells(10), "");
        own[i].p.shown = 0;
    }
}

// The index byte of a choice wraps at 256 before the modulo; a count of 0 (a choice whose
// owner emptied it) takes no step.
TEST_F(switches_test, choice_byte_wraps_and_empty_choice)
{
    add(&choice19, item_choice);
    open();
    index_byte = 255;
    click(40, 0); // the name of an index out of range is empty: right arrow x 16..29
    click(20, 0);
    EXPECT_EQ(index_byte, 0); // 256 wraps to 0, 0 mod 3 = 0

    choice_name_cb_item empty = {0, &index_byte, -1, colour_name};
    gui_test_panel own;
    panel_create(&own.p, "EMPTY", 0, 0, 40, 30);
    panel_register(&own.p);
    panel_add_item(&own.p, 1, 1, &empty, item_choice_name_cb);
    window.p.shown = 0;
    grid_clear(0, 0, 40, 30);
    panel_open(&own.p);
    index_byte = 0;
    gui_panels_update();
    EXPECT_EQ(cells(10), "~17~~181~~181~~16~");
    click(20, 0);
    click(5, 0);
    click(16, 0, -1);
    EXPECT_EQ(index_byte, 0);
}

// ---- Option list ------------------------------------------------------------------------------

int32_t option_value = 0;
std::vector<int32_t> option_sets;

// The selected row shows in its attribute with digits as the font's digit glyphs and, in
// style 0, the tick 251 behind it; leaving it reprints it plainly with a blank over the tick.
TEST_F(switches_test, option_list_marks_the_selected_row)
{
    option_sets.clear();
    const placed_text_row rows[] = {{0, 0, "one", nullptr}, {0, 1, "two 2", nullptr}, {6, 0, "x", nullptr}};
    option_rows_item list = {0,    3,    0, [] { return option_value; }, [](int32_t r) { option_sets.push_back(r); },
                             0x1e, 0x02, rows};
    add(&list, item_option_rows);
    option_value = 1;
    open();
    EXPECT_EQ(gui_cells_dump(1, 1, 8, 2), "1: one   x|020202------02--\n"
                                          "2: TWO ~2~~251~|1e1e1e1e1e00----\n");

    option_value = 0;
    gui_panels_update();
    EXPECT_EQ(gui_cells_dump(1, 1, 8, 2), "1: ONE~251~  x|1e1e1e00----02--\n"
                                          "2: two 2|020202020202----\n");

    // Nothing selected (the getter answers -1): every row plain.
    option_value = -1;
    gui_panels_update();
    EXPECT_EQ(gui_cells_dump(1, 1, 8, 2), "1: one   x|02020202----02--\n"
                                          "2: two 2|020202020202----\n");

    // Presses on a row report it: "two 2" spans x 0..39, y 8..15 of the item.
    click(39, 15);
    click(48, 0);
    click(40, 8);
    click(0, 16);
    EXPECT_EQ(option_sets, (std::vector<int32_t>{1, 2}));
}

// Style 1 shows no tick and leaves no blank behind.
TEST_F(switches_test, option_list_without_mark)
{
    const placed_text_row rows[] = {{0, 0, "ab", nullptr}, {3, 0, "cd", nullptr}};
    option_rows_item list = {1, 2, 0, [] { return option_value; }, nullptr, 0x1e, 0x02, rows};
    add(&list, item_option_rows);
    grid_print_text(1 + 5, 1, "Z");
    option_value = 1;
    open();
    EXPECT_EQ(gui_cells_dump(1, 1, 8, 1), "1: ab CDZ|0202--1e1e00----\n");
    option_value = 0;
    gui_panels_update();
    EXPECT_EQ(gui_cells_dump(1, 1, 8, 1), "1: AB cdZ|1e1e--020200----\n");
    click(0, 0); // no setter: nothing
}

// A selected row longer than the 131 characters of the copy shows cut there, the tick right
// behind the cut.
TEST_F(switches_test, option_row_longer_than_the_copy_is_cut)
{
    gui_screen wide{1280, 64};
    gui_test_panel own;
    panel_create(&own.p, "WIDE", 0, 0, 160, 8);
    panel_register(&own.p);
    const std::string text = gui_repeat("abcdefghij", 15); // 150 characters
    const placed_text_row rows[] = {{0, 0, text.c_str(), nullptr}};
    option_rows_item list = {0, 1, 0, [] { return 0; }, nullptr, 0x1e, 0x02, rows};
    panel_add_item(&own.p, 0, 0, &list, item_option_rows);
    panel_open(&own.p);
    std::string expected = gui_repeat("ABCDEFGHIJ", 13) + "A~251~";
    EXPECT_EQ(gui_row_text(0, 0, 140), expected);
}

// ---- Text cycle and toggle ------------------------------------------------------------------

int32_t cycle_value = 0;
std::vector<int32_t> cycle_sets;

// The text cycle shows the current row's text over the old one, and a press on it asks for
// the next row, round to the first.
TEST_F(switches_test, text_cycle)
{
    cycle_sets.clear();
    const text_row rows[] = {{"#01#AA", nullptr}, {"BBB", nullptr}, {"C", nullptr}};
    cycle_item cycle = {3, 0, [] { return cycle_value; }, [](int32_t r) { cycle_sets.push_back(r); }, rows};
    add(&cycle, item_cycle);
    cycle_value = 1;
    open();
    EXPECT_EQ(cells(5), "BBB");
    cycle_value = 0;
    gui_panels_update();
    EXPECT_EQ(cells(5), "AAB");
    EXPECT_EQ(attrs(3), "010100");

    click(15, 7); // "AA" is x 0..15
    click(16, 0);
    cycle_value = 2;
    gui_panels_update();
    click(7, 0); // "C": the last row goes round to 0
    click(8, 0);
    EXPECT_EQ(cycle_sets, (std::vector<int32_t>{1, 0}));

    cycle.set = nullptr;
    click(0, 0);
    EXPECT_EQ(cycle_sets.size(), 2u);
}

// The toggle shows on_text for any non-zero byte; a press on the text flips bit 0.
TEST_F(switches_test, toggle)
{
    uint8_t value = 2;
    toggle_item toggle = {&value, 0, "#05#off", "^HELP^", "#01#ON", "^HELP^"};
    add(&toggle, item_toggle);
    open();
    EXPECT_EQ(cells(3), "ON");
    click(15, 7); // "ON" is x 0..15
    EXPECT_EQ(value, 3);
    gui_panels_update();
    EXPECT_EQ(cells(3), "ON");
    click(16, 0);
    EXPECT_EQ(value, 3);
    value = 0;
    gui_panels_update();
    EXPECT_EQ(cells(3), "off");
    EXPECT_EQ(attrs(3), "050505");
    click(23, 0); // "off" is x 0..23
    EXPECT_EQ(value, 1);
}

// ---- Generator and axis selectors -------------------------------------------------------------

// The names the selector shows on successive presses on its name.
std::vector<std::string> generator_walk(int presses)
{
    std::vector<std::string> names;
    for (int i = 0; i < presses; ++i) {
        click(0, 0);
        gui_panels_update();
        names.push_back(gui_row_text(1, 1, 3));
    }
    return names;
}

// Presses on the name step to the next generator the target accepts: single parameters
// take gn1..gn6 only with the posteffects option of all generators (else their own two), pairs
// take g12, g34, g56; the touchpad adds tpx and tpy to single parameters and txy to pairs.
TEST_F(switches_test, generator_selector_steps_over_acceptable_rows)
{
    struct walk {
        int32_t first, second, gens_all, touchpad;
        const char *start;
        std::vector<std::string> names;
    };
    const walk walks[] = {
        {1, 2, 0, 0, "gn1", {"gn2", "gn1", "gn2"}},
        {12, 34, 0, 0, "g12", {"g34", "g56", "g12"}},
        {12, 34, 0, 1, "g12", {"g34", "g56", "txy", "g12"}},
        {1, 2, 0, 1, "gn1", {"gn2", "tpx", "tpy", "gn1"}},
        {1, 2, 1, 0, "gn1", {"gn2", "gn3", "gn4", "gn5", "gn6", "gn1"}},
        {3, 34, 0, 0, "gn3", {"gn3", "gn3"}}, // g34 is a pair's row: the code alone does not admit it
    };
    gui_test_panel own[std::size(walks)];
    window.p.shown = 0;
    for (size_t i = 0; i < std::size(walks); ++i) {
        const walk &w = walks[i];
        SCOPED_TRACE(std::to_string(w.first) + "," + std::to_string(w.second));
        pfx_gens_all = w.gens_all;
        midi_touchpad.enabled = static_cast<uint8_t>(w.touchpad);
        uint8_t target = 0;
        generator_selector_item g = {w.first, w.second, &target, nullptr, 0, 0, 0, 0};
        panel_create(&own[i].p, "GEN", 0, 0, 40, 30);
        panel_register(&own[i].p);
        panel_add_item(&own[i].p, 1, 1, &g, item_generator_selector);
        panel_open(&own[i].p);
        gui_panels_update();
        EXPECT_EQ(gui_row_text(1, 1, 3), w.start);
        EXPECT_EQ(generator_walk(static_cast<int>(w.names.size())), w.names);
        EXPECT_EQ(target, 0); // switched off: the target keeps no generator
        own[i].p.shown = 0;
    }
}

// The switch writes the shown generator's code, or 0 while off, keeping the generator; the
// line is the name, the divider and the switch glyphs.
TEST_F(switches_test, generator_selector_switch)
{
    uint8_t target = 34;
    generator_selector_item g = {12, 34, &target, nullptr, 0, 0, 0, 0};
    add(&g, item_generator_selector);
    open();
    EXPECT_EQ(g.on, 1);
    EXPECT_EQ(cells(6), "g34~166~~162~~163~");
    EXPECT_EQ(attrs(6), "030303030101");

    click(32, 0); // the switch is x 32..47
    EXPECT_EQ(target, 0);
    gui_panels_update();
    EXPECT_EQ(cells(6), "g34~166~~160~~161~");
    EXPECT_EQ(attrs(6), "030303030505");
    click(31, 0);
    click(48, 0);
    EXPECT_EQ(g.on, 0);
    click(47, 7);
    EXPECT_EQ(target, 34);
    click(23, 0); // the name: g56 is written at once while on
    EXPECT_EQ(target, 56);
}

// A code pair that no row accepts leaves the selector as it was instead of stepping for ever.
TEST_F(switches_test, generator_selector_without_acceptable_row)
{
    uint8_t target = 0;
    generator_selector_item g = {7, 8, &target, nullptr, 0, 0, 0, 0};
    add(&g, item_generator_selector);
    open();
    click(0, 0);
    EXPECT_EQ(g.index, 0);
    EXPECT_EQ(target, 0);
    click(40, 0);
    EXPECT_EQ(target, 1); // the switch still writes the row shown
}

// The axis selector steps through its two codes, with the touchpad also through its axes
// 'L' and 'M'; its name's hit width is that of name0 for even rows and name1 for odd ones.
TEST_F(switches_test, axis_selector)
{
    uint8_t target = 0;
    axis_selector_item axis = {"ab", "wxyz", 20, 30, &target, nullptr, 0, 0, 0, 0};
    add(&axis, item_axis_selector);
    open();
    EXPECT_EQ(cells(6), "ab~166~~160~~161~");
    EXPECT_EQ(std::make_tuple(axis.index, axis.on), std::make_tuple(0, 0));

    click(15, 0); // name0 is x 0..15
    EXPECT_EQ(axis.index, 1);
    EXPECT_EQ(target, 0);
    click(40, 0); // switch of row 1: x 40..55
    EXPECT_EQ(target, 30);
    gui_panels_update();
    EXPECT_EQ(cells(8), "wxyz~166~~162~~163~");
    click(31, 0); // name1 is x 0..31
    EXPECT_EQ(target, 20);
    click(16, 0);
    EXPECT_EQ(target, 20);

    midi_touchpad.enabled = 1;
    std::vector<int32_t> targets;
    for (int i = 0; i < 4; ++i) {
        click(0, 0);
        targets.push_back(target);
    }
    EXPECT_EQ(targets, (std::vector<int32_t>{30, 76, 77, 20}));
    click(0, 0);
    click(0, 0); // row 2, shown as "tpx", takes name0's width: its switch is x 24..39
    gui_panels_update();
    EXPECT_EQ(cells(6), "tpx~166~~162~~163~");
    click(24, 0);
    EXPECT_EQ(target, 0);

    // Opening on a target finds its row and switches on.
    target = 77;
    panel_open(&window.p);
    EXPECT_EQ(std::make_tuple(axis.index, axis.on), std::make_tuple(3, 1));
}

} // namespace
