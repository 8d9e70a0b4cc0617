// The colors tool: its 1-byte answer and its two panels bound to the shared colours and
// mk-3d's dot layers.
#include "gui/draw.h"
#include "gui/panel.h"
#include "sources/colors/colors.h"
#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Loads the tool afresh for each test and checks it from two sides. One side is structural:
// expected_items lays out the panel as a flat table, and check_item walks each built panel against
// it, comparing bound addresses rather than values. The other is behavioural: copy_at finds an
// item's private copy, the test writes through its pointer, and the change is read back through
// the other panel, the settings writer or shared_colour_get. The edited values are globals, so
// they are reset before the load and again after each test.
class Colors : public ::testing::Test {
protected:
    source_env env{8, 4};
    // Must stay below env: members are initialised in declaration order, and this one is
    // constructed from env.
    source_deck deck{env, colors_proc, 4};

    void SetUp() override
    {
        shared_values_reset();
        // A fatal failure here makes gtest skip the test body, so no test runs on a tool that did
        // not load.
        ASSERT_TRUE(deck.load("colors"));
        deck.reset();
    }
    void TearDown() override { shared_values_reset(); }
};

TEST_F(Colors, AnswersEveryMessageWithItsOneByteState)
{
    // Code 11 is left out because it builds the panels; these other codes must leave both panel
    // pointers null.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 0xB00u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &colors_working) << code;
        EXPECT_EQ(answer.state_size, 1) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
        EXPECT_EQ(answer.panels[1], nullptr) << code;
    }
    // A render draws nothing.
    deck.fill(0x12345678u);
    deck.render();
    // Pixel (3, 2) lies inside the 8 x 4 picture, so keeping the fill value shows that the render
    // left it untouched.
    EXPECT_EQ(deck.pixel(3, 2), 0x12345678u);
    EXPECT_TRUE(deck.write_state().empty());
}

// One expected item: its type and cell, then what its descriptor binds.
struct expected_item {
    int32_t type, column, row;
    const char *label; // fader and int labels; the toggle's off text
    // Compared for numbers and bars only; check_item does not read the range of pickers and
    // toggles.
    int32_t min, max;
    const void *value; // the bound field (the picker's red)
};

// The order matters, since the panel's list is compared with this table step by step. The pointers
// stay valid after the return because they point into the global settings, not into locals.
std::vector<expected_item> expected_items()
{
    std::vector<expected_item> items = {{item_custom, 0, 0, nullptr, 0, 0, nullptr}};
    const int columns[5] = {1, 7, 13, 19, 25};
    for (int k = 0; k < 5; ++k)
        items.push_back({item_colour_picker, columns[k], 0, nullptr, 0, 255, &shared_colours[k].red});
    const char *col_labels[3] = {"#02#~169~dot1 col", "#02#~169~dot2 col", "#02#~169~dot3 col"};
    const char *size_labels[3] = {"#02#~169~dot1 size", "#02#~169~dot2 size", "#02#~169~dot3 size"};
    // Top row of each dot layer's block. A block uses rows b to b + 3, so the first fills 7 to 10
    // and the next starts at 12.
    const int32_t base[3] = {7, 12, 17};
    for (int g = 0; g < 3; ++g) {
        // A reference, so that the addresses taken below are those of the live settings and not of
        // a copy.
        mk3d_dot_group &d = mk3d_dot_settings[g];
        const int32_t b = base[g];
        items.push_back({item_int, 1, b, col_labels[g], 0, 31, &d.col});
        items.push_back({item_int, 1, b + 2, size_labels[g], 0, 39, &d.size});
        items.push_back({item_fader, 18, b, "sin", 1, 20000, &d.sin});
        items.push_back({item_fader, 18, b + 1, "amp", 0, 39, &d.amp});
        items.push_back({item_fader, 18, b + 2, "mul", 1, 20000, &d.mul});
        items.push_back({item_toggle, 15, b + 3, "size wrap~166~#05#~160~~161~", 0, 1, &d.size_wrap});
        items.push_back({item_fader, 33, b, "ssn", 1, 20000, &d.size_sin});
        items.push_back({item_fader, 33, b + 1, "sam", 0, 39, &d.size_amp});
        items.push_back({item_fader, 33, b + 2, "sml", 1, 20000, &d.size_mul});
        items.push_back({item_fader, 33, b + 3, "z--", 1, 512, &d.zsub});
    }
    return items;
}

// What numbers and bars share: label, range, bound value, nothing drawn yet, help.
template <typename Descriptor>
void check_number(const Descriptor *d, const expected_item &e, const std::string &where)
{
    EXPECT_STREQ(d->label, e.label) << where;
    EXPECT_EQ(d->min, e.min) << where;
    EXPECT_EQ(d->max, e.max) << where;
    EXPECT_EQ(d->value, e.value) << where;
    EXPECT_EQ(d->last_shown, -1) << where;
    EXPECT_STREQ(d->help, "^HELP^") << where;
}

void check_item(const panel_item &item, const expected_item &e, const std::string &where)
{
    EXPECT_EQ(item.type, e.type) << where;
    EXPECT_EQ(item.column, e.column) << where;
    EXPECT_EQ(item.row, e.row) << where;
    EXPECT_NE(item.descriptor_copy, nullptr) << where;
    switch (e.type) {
    case item_custom: {
        const auto *box = static_cast<const custom_item *>(item.descriptor);
        EXPECT_EQ(box->draw_pixels, gui_help_box_draw) << where;
        EXPECT_EQ(box->draw_cells, panel_cb_blank_box) << where;
        EXPECT_EQ(box->pixel_redraws, 0) << where;
        EXPECT_EQ(box->cell_redraws, 0) << where;
        break;
    }
    case item_colour_picker: {
        const auto *d = static_cast<const colour_picker_item *>(item.descriptor);
        EXPECT_EQ(d->red, e.value) << where;
        // The expected value holds only the red address; the other two follow from the layout,
        // green one int32_t below red and blue two below.
        EXPECT_EQ(d->green, static_cast<const int32_t *>(e.value) - 1) << where; // blue, green, red
        EXPECT_EQ(d->blue, static_cast<const int32_t *>(e.value) - 2) << where;
        EXPECT_EQ(d->last_colour, -1) << where;
        EXPECT_STREQ(d->help, "^HELP^") << where;
        break;
    }
    case item_int:
        check_number(static_cast<const int_item *>(item.descriptor), e, where);
        break;
    case item_fader: {
        const auto *d = static_cast<const fader_item *>(item.descriptor);
        EXPECT_EQ(d->flags, 1) << where; // horizontal
        EXPECT_EQ(d->width, 8) << where;
        EXPECT_EQ(d->height, 1) << where;
        check_number(d, e, where);
        break;
    }
    case item_toggle: {
        const auto *d = static_cast<const toggle_item *>(item.descriptor);
        EXPECT_EQ(d->value, e.value) << where;
        EXPECT_STREQ(d->off_text, e.label) << where;
        // The on text is the same for all three layers, so it is fixed here while the table
        // carries the off text.
        EXPECT_STREQ(d->on_text, "size wrap~166~#01#~162~~163~") << where;
        EXPECT_STREQ(d->off_help, "^HELP^") << where;
        EXPECT_STREQ(d->on_help, "^HELP^") << where;
        EXPECT_EQ(d->last_shown, -1) << where;
        break;
    }
    default:
        ADD_FAILURE() << where << ": unexpected type " << e.type;
    }
}

TEST_F(Colors, TwoPanelsOfThirtySixItemsBoundToTheSharedValues)
{
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    const std::vector<expected_item> expected = expected_items();
    // One box, five pickers and three layers of ten items: 1 + 5 + 3 * 10 = 36.
    ASSERT_EQ(expected.size(), 36u);
    for (int k = 0; k < 2; ++k) {
        const panel *p = panels[k];
        EXPECT_STREQ(p->name, "MK-COLORS");
        EXPECT_EQ(p->x, 0);
        EXPECT_EQ(p->y, 0);
        EXPECT_EQ(p->w, 0);
        EXPECT_EQ(p->h, 0);
        EXPECT_EQ(p->has_copies, 1);
        const panel_item *item = p->first_item;
        for (size_t i = 0; i < expected.size(); ++i) {
            // Stops the test on a short list before the null item is dereferenced.
            ASSERT_NE(item, nullptr) << "panel " << k << " ends at item " << i + 1;
            check_item(*item, expected[i], "panel " + std::to_string(k) + " item " + std::to_string(i + 1));
            item = item->next;
        }
        // After 36 steps the walk must have reached the end of the list; anything left is a
        // surplus item.
        EXPECT_EQ(item, nullptr) << "panel " << k << " holds more than 36 items";
    }
    // Built once: the next message 11 hands back the same two panels.
    const std::array<panel *, 2> again = deck.build_panels();
    EXPECT_EQ(again[0], panels[0]);
    EXPECT_EQ(again[1], panels[1]);
    // Covers message 11, which the state test skips: its answer reports the one-byte state too.
    EXPECT_EQ(deck.last().state_size, 1);
}

// The item of a panel at a cell, its private copy as the panel's passes use it.
template <typename Item>
Item *copy_at(const panel *p, int32_t column, int32_t row)
{
    for (const panel_item *item = p->first_item; item; item = item->next)
        if (item->column == column && item->row == row)
            return static_cast<Item *>(item->descriptor_copy);
    return nullptr;
}

TEST_F(Colors, EditsInEitherPanelReachTheValuesOtherModulesRead)
{
    const std::array<panel *, 2> panels = deck.build_panels();

    // The "z--" bar of dot layer 2 (column 33, row 12 + 3) moved in the second panel: the
    // value mk-3d writes as "dot2_zsub".
    fader_item *zsub = copy_at<fader_item>(panels[1], 33, 15);
    ASSERT_NE(zsub, nullptr);
    EXPECT_STREQ(zsub->label, "z--");
    *zsub->value = 300;
    // Static so that the lambda below can use it without a capture; it is cleared because it
    // outlives a single run of the test.
    static std::vector<std::string> lines;
    lines.clear();
    module_msg msg{};
    msg.line_writer = [](const char *line) { lines.emplace_back(line); };
    source_lines_write(&msg, mk3d_dot_settings, mk3d_dot_keys);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[16], "dot2_zsub,300");
    EXPECT_EQ(lines[6], "dot1_zsub,0");
    EXPECT_EQ(lines[26], "dot3_zsub,0");

    // Shared colour 1 picked in the first panel: the second panel shows it, and a picture
    // source copying colour 1 gets it.
    colour_picker_item *first = copy_at<colour_picker_item>(panels[0], 1, 0);
    colour_picker_item *second = copy_at<colour_picker_item>(panels[1], 1, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    *first->red = 10;
    *first->green = 20;
    *first->blue = 30;
    EXPECT_EQ(*second->red, 10);
    EXPECT_EQ(*second->green, 20);
    EXPECT_EQ(*second->blue, 30);
    // Numbered from 1: colour 1 is shared_colours[0], the picker at column 1. Colour 2 keeps its
    // reset red of 255, so the edit did not spill over.
    const shared_colour c = shared_colour_get(1);
    EXPECT_EQ(c.red, 10);
    EXPECT_EQ(c.green, 20);
    EXPECT_EQ(c.blue, 30);
    EXPECT_EQ(shared_colour_get(2).red, 255);

    // The size wrap toggle of dot layer 3 (column 15, row 17 + 3) sets the layer's byte.
    toggle_item *wrap = copy_at<toggle_item>(panels[0], 15, 20);
    ASSERT_NE(wrap, nullptr);
    *wrap->value ^= 1;
    // The flip took the byte from its reset 0 to 1; layer 3 is index 2, and index 1 must remain 0.
    EXPECT_EQ(mk3d_dot_settings[2].size_wrap, 1);
    EXPECT_EQ(mk3d_dot_settings[1].size_wrap, 0);
}

} // namespace
