// The mk-3d panels: two identical "BLACK" panels, the items in their order with cells,
// types, bound fields and ranges, the selectors' maxima and the buttons.
#include "tests/sources/mk3d/mk3d_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the deck's two panels and compares their items with tables of cells, types, ranges and
// labels. items_of turns a panel's linked list into a vector, so an index there is the item's
// place in the panel, and bound_to finds an item by the address of the field it edits. Items and
// button callbacks work on the global mk3d_working, not on the instance of one deck. The list
// counts set the selectors' ranges, so the fixture loads, sends message 13 and resets before a
// test builds panels.
std::vector<panel_item *> items_of(panel *p)
{
    std::vector<panel_item *> out;
    for (panel_item *i = p->first_item; i; i = i->next)
        out.push_back(i);
    return out;
}

// The item bound to value among those of a type.
panel_item *bound_to(panel *p, int32_t type, const void *value)
{
    for (panel_item *i : items_of(p)) {
        // The descriptor is an untyped pointer, so the type must be known before the casts below.
        if (i->type != type)
            continue;
        const void *bound = nullptr;
        if (type == item_fader)
            bound = static_cast<fader_item *>(i->descriptor)->value;
        else if (type == item_int)
            bound = static_cast<int_item *>(i->descriptor)->value;
        else if (type == item_toggle)
            bound = static_cast<toggle_item *>(i->descriptor)->value;
        // Addresses are compared, not contents, so two fields that hold equal numbers are never
        // confused.
        if (bound == value)
            return i;
    }
    return nullptr;
}

class Mk3dPanels : public ::testing::Test {
protected:
    mk3d_world world;
    // Declared after world because it is built from world.env.
    source_deck deck{world.env, mk3d_proc, 0};
    mk3d_state &w = mk3d_working;

    // Three models and two textures give the selectors their upper ends of 2 and 1. All of them
    // are put in place before the load and the message.
    void SetUp() override
    {
        world.list("a.3d\nb.3d\nc.3d\n", {"a.3d", "b.3d", "c.3d"});
        world.pictures.add("t0.tga", "browser", 2, 2, 0xFF000000u);
        world.pictures.add("t1.tga", "browser", 2, 2, 0xFF000000u);
        ASSERT_TRUE(deck.load("mk-3d"));
        deck.send(module_msg_all_loaded);
        deck.reset();
    }
};

TEST_F(Mk3dPanels, TwoIdenticalBlackPanelsOfTheItemsInOrder)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    for (panel *p : panels) {
        EXPECT_STREQ(p->name, "BLACK");
        EXPECT_EQ(p->x, 0);
        EXPECT_EQ(p->y, 0);
        EXPECT_EQ(p->w, 0);
        EXPECT_EQ(p->h, 0);
        EXPECT_EQ(p->has_copies, 1);
    }
    const auto a = items_of(panels[0]), b = items_of(panels[1]);
    // One help box, 27 bars and 17 controls for object 1, then 27 bars for object 2 and 14
    // controls for object 2 and the output: 1 + 27 + 17 + 27 + 14 = 86.
    ASSERT_EQ(a.size(), 86u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->type, b[i]->type) << i;
        EXPECT_EQ(a[i]->column, b[i]->column) << i;
        EXPECT_EQ(a[i]->row, b[i]->row) << i;
        // Both panels point at the same descriptors, while each item also carries a copy. Tests
        // that look only at descriptors can therefore use the first panel.
        EXPECT_EQ(a[i]->descriptor, b[i]->descriptor) << i;
        EXPECT_NE(a[i]->descriptor_copy, nullptr) << i;
    }
    // The help box first, then object 1's bars column by column, ...
    EXPECT_EQ(a[0]->type, item_custom);
    // The bars are the 26 place values, in the order of their state keys, and then the object's
    // alfa. For example, rot_y is entry 13 in column 22, and alfa is the last in column 45.
    const int32_t columns[27] = {1,  3,  4,  6,  8,  9,  11, 13, 14, 16, 18, 19, 20, 22,
                                 24, 25, 26, 28, 30, 31, 32, 34, 37, 40, 42, 43, 45};
    for (int i = 0; i < 27; ++i) {
        for (int object = 0; object < 2; ++object) {
            // Object 2's bars start 44 items after object 1's, past 27 bars and 17 controls: its
            // first bar is item 45.
            const panel_item *item = a[1 + i + object * 44];
            EXPECT_EQ(item->type, item_fader) << i;
            EXPECT_EQ(item->column, columns[i]) << i;
            // Object 2 repeats the columns 11 rows further down. The bars are 8 cells high, so
            // object 1's fill rows 0 to 7 and leave room for its controls beneath them.
            EXPECT_EQ(item->row, object * 11) << i;
            const auto *f = static_cast<const fader_item *>(item->descriptor);
            EXPECT_EQ(f->flags, 0) << i;
            EXPECT_EQ(f->height, 8) << i;
        }
    }
    // ... object 1's controls, object 2's bars, object 2's and the output's controls.
    struct {
        // A sample of positions, not every control. It includes 44, the last item before object
        // 2's bars, and 85, the last of the panel.
        size_t index;
        int32_t type, column, row;
    } order[] = {
        {28, item_int, 6, 9},     {29, item_toggle, 1, 9},   {31, item_int, 16, 9},  {33, item_fader, 22, 10},
        {44, item_button, 28, 10}, {72, item_int, 6, 20},    {77, item_fader, 22, 22}, {82, item_toggle, 27, 21},
        {83, item_fader, 34, 21}, {84, item_button, 43, 21}, {85, item_button, 28, 20},
    };
    for (const auto &o : order) {
        EXPECT_EQ(a[o.index]->type, o.type) << o.index;
        EXPECT_EQ(a[o.index]->column, o.column) << o.index;
        EXPECT_EQ(a[o.index]->row, o.row) << o.index;
    }
}

TEST_F(Mk3dPanels, ItemsBindTheWorkingStateWithTheirRanges)
{
    panel *p = deck.build_panels()[0];
    struct {
        const char *what;
        int32_t type;
        // The address inside mk3d_working that the item must edit. A fader bound to the wrong
        // field is not found and stops the test under the name in what.
        const void *value;
        int32_t column, row, min, max, width;
        const char *label;
    } faders[] = {
        {"pos_x", item_fader, &w.place1.pos_x, 1, 0, -10000, 10000, 2, "posx"},
        {"pos_xs", item_fader, &w.place1.pos_xs, 3, 0, 1, 20000, 1, ""},
        {"pos_za", item_fader, &w.place1.pos_za, 14, 0, 0, 500, 1, ""},
        {"rot_y", item_fader, &w.place1.rot_y, 22, 0, 0, 1024, 2, "rotya"},
        {"rot_zadd", item_fader, &w.place1.rot_zadd, 32, 0, -40000, 40000, 1, ""},
        {"hor_e", item_fader, &w.place1.hor_e, 37, 0, 0, 2000, 2, "he"},
        {"scale", item_fader, &w.place1.scale, 40, 0, 1, 4096, 2, "sc"},
        {"scale_amp", item_fader, &w.place1.scale_amp, 43, 0, 1, 4096, 1, "a"},
        {"model_alfa", item_fader, &w.look1.alfa, 45, 0, 0, 255, 1, "a"},
        {"rot_xs2", item_fader, &w.place2.rot_xs, 18, 11, 1, 20000, 1, ""},
        {"hor_s2", item_fader, &w.place2.hor_s, 34, 11, 0, 2000, 2, "hs"},
        {"model2_alfa", item_fader, &w.look2.alfa, 45, 11, 0, 255, 1, "a"},
        {"model_flat_level", item_fader, &w.look1.flat_level, 22, 10, 0, 255, 4, "l"},
        {"model_line", item_fader, &w.look1.line, 2, 10, 1, 128, 3, "l"},
        {"merge_skip", item_fader, &w.merge_skip, 42, 9, 0, 96, 4, "s"},
        {"merge_line", item_fader, &w.merge_line, 42, 10, 1, 128, 3, "l"},
        {"model2_flat_level", item_fader, &w.look2.flat_level, 22, 22, 0, 255, 4, "l"},
        {"levels", item_fader, &w.levels, 34, 21, 0, 255, 8, "l"},
    };
    for (const auto &f : faders) {
        const panel_item *item = bound_to(p, f.type, f.value);
        ASSERT_NE(item, nullptr) << f.what;
        EXPECT_EQ(item->column, f.column) << f.what;
        EXPECT_EQ(item->row, f.row) << f.what;
        const auto *d = static_cast<const fader_item *>(item->descriptor);
        EXPECT_EQ(d->min, f.min) << f.what;
        EXPECT_EQ(d->max, f.max) << f.what;
        EXPECT_EQ(d->width, f.width) << f.what;
        EXPECT_STREQ(d->label, f.label) << f.what;
        // These rows hold the controls beneath the bars. The tall bars start at rows 0 and 11 and
        // are left out, because their flags are 0 and their height is 8.
        if (f.row == 9 || f.row == 10 || f.row >= 20) {
            EXPECT_EQ(d->flags, 1) << f.what; // horizontal, one cell high
            EXPECT_EQ(d->height, 1) << f.what;
        }
    }
    struct {
        const uint8_t *value;
        int32_t column, row;
        // Both texts start with the same caption and differ only in the codes after ~166~.
        const char *off, *on;
    } toggles[] = {
        {&w.look1.on, 1, 9, "o~166~#05#~160~~161~", "o~166~#01#~162~~163~"},
        {&w.look1.dots, 6, 10, "*~166~#05#~160~~161~", "*~166~#01#~162~~163~"},
        {&w.merge_dir, 26, 9, "d~166~#05#~160~~161~", "d~166~#01#~162~~163~"},
        {&w.look2.flat, 17, 21, "f~166~#05#~160~~161~", "f~166~#01#~162~~163~"},
        {&w.keep_bg, 21, 21, "kb~166~#05#~160~~161~", "kb~166~#01#~162~~163~"},
        {&w.clear_bg, 27, 21, "cb~166~#05#~160~~161~", "cb~166~#01#~162~~163~"},
    };
    for (const auto &t : toggles) {
        const panel_item *item = bound_to(p, item_toggle, t.value);
        ASSERT_NE(item, nullptr) << t.off;
        EXPECT_EQ(item->column, t.column) << t.off;
        EXPECT_EQ(item->row, t.row) << t.off;
        const auto *d = static_cast<const toggle_item *>(item->descriptor);
        EXPECT_STREQ(d->off_text, t.off);
        EXPECT_STREQ(d->on_text, t.on);
        EXPECT_STREQ(d->off_help, "^HELP^");
    }
}

// The upper end is the list's count minus one: three models give 2 and two textures give 1.
// Texture selectors start at -4 because negative values are valid choices there too.
TEST_F(Mk3dPanels, SelectorsReachTheListCountsInEveryPanel)
{
    auto panels = deck.build_panels();
    struct {
        const int32_t *value;
        int32_t min, max;
    } selectors[] = {
        {&w.look1.model, 0, 2}, {&w.look2.model, 0, 2}, {&w.look1.txt, -4, 1}, {&w.look2.txt, -4, 1}};
    for (panel *p : panels)
        for (const auto &s : selectors) {
            const panel_item *item = bound_to(p, item_int, s.value);
            ASSERT_NE(item, nullptr);
            const auto *live = static_cast<const int_item *>(item->descriptor);
            const auto *copy = static_cast<const int_item *>(item->descriptor_copy);
            EXPECT_EQ(live->min, s.min);
            EXPECT_EQ(live->max, s.max);
            // Each panel has its own copy of the descriptor, so the maximum has to reach the
            // copies in both panels as well as the shared one.
            EXPECT_EQ(copy->max, s.max);
            EXPECT_STREQ(live->help, "^HELP^");
        }
    // With no models and no textures the selectors run 0..-1 and -4..-1.
    world.list("");
    // The new list takes effect only on loading. Message 13 is not sent afterwards, so the two
    // pictures are not listed again and the texture maximum is -1 too.
    deck.load("mk-3d");
    // The panels are built again because the earlier ones were made for the old counts.
    panels = deck.build_panels();
    for (panel *p : panels) {
        EXPECT_EQ(static_cast<const int_item *>(bound_to(p, item_int, &w.look1.model)->descriptor_copy)->max, -1);
        EXPECT_EQ(static_cast<const int_item *>(bound_to(p, item_int, &w.look2.txt)->descriptor_copy)->max, -1);
    }
}

TEST_F(Mk3dPanels, ButtonsStopTheSpinsAndTakeTheFiveSharedColours)
{
    panel *p = deck.build_panels()[0];
    std::vector<const button_item *> buttons;
    for (panel_item *i : items_of(p))
        if (i->type == item_button)
            buttons.push_back(static_cast<const button_item *>(i->descriptor));
    // In panel order these are items 44, 84 and 85: stop object 1, take the colours, stop object
    // 2. The count is asserted before they are indexed.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_STREQ(buttons[0]->text, "#09#~175~r~134~");
    EXPECT_STREQ(buttons[1]->text, "col");
    EXPECT_STREQ(buttons[2]->text, "#09#~175~r~134~");

    w.place1.rot_xadd = 5;
    w.place1.rot_yadd = 6;
    w.place1.rot_zadd = 7;
    w.place2.rot_xadd = 8;
    buttons[0]->on_click();
    // Joined with OR, the three are 0 only if each of them is 0.
    EXPECT_EQ(w.place1.rot_xadd | w.place1.rot_yadd | w.place1.rot_zadd, 0);
    EXPECT_EQ(w.place2.rot_xadd, 8);
    buttons[2]->on_click();
    EXPECT_EQ(w.place2.rot_xadd, 0);

    for (int k = 0; k < 5; ++k)
        shared_colours[k] = {10 * k + 1, 10 * k + 2, 10 * k + 3}; // blue, green, red
    const mk3d_state before = w;
    buttons[1]->on_click();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(w.col[k][0], 10 * k + 3) << k; // red
        EXPECT_EQ(w.col[k][1], 10 * k + 2) << k;
        EXPECT_EQ(w.col[k][2], 10 * k + 1) << k; // blue
    }
    mk3d_state after = w;
    // Puts the old colours back into the copy, so the comparison below covers every other byte of
    // the state.
    std::memcpy(after.col, before.col, sizeof after.col);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0); // nothing else changes
}

} // namespace
