// The poemviz source's two panels: the item table, the text name, the reset and colour
// buttons and the layout labels.
#include "sources/kit/shared_values.h"
#include "tests/sources/poemviz/poemviz_fixture.h"
#include "tests/support/panel_expect.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

// Checks the control panels laid over poemviz_working, the state that their items edit. The
// fixture loads a three-line list, giving entries 0 to 2, and builds both panels; the tests then
// pick items out of the first panel by position and call their callbacks directly. A position is
// the item's place in the rows table, so the indices used further down (1 and 64 to 70) have to
// move when a row is inserted before them. Effects are read back from poemviz_working or, for the
// layout labels, from the words of the selected entry.
constexpr const char *three_texts = "a one.txt name=first font=sans.ttf size=20\n"
                                    "b one.txt name=a_name_longer_than_twenty font=sans.ttf size=20\n"
                                    "c one.txt font=sans.ttf size=20\n";

class PoemvizPanels : public PoemvizTest {
protected:
    // The base SetUp has to run first: it writes the font and one.txt that the list names, and
    // clears poemviz_working. The panels are built once the three texts are in the table.
    void SetUp() override
    {
        PoemvizTest::SetUp();
        load(three_texts);
        panels = deck.build_panels();
        ASSERT_NE(panels[0], nullptr);
    }
    // The descriptor of the item at index of the first panel.
    template <typename Item>
    Item *item(int index)
    {
        // Nothing checks Item against the item's kind, so the caller must name the descriptor type
        // that belongs to the index. An index without an item records a failure and yields null,
        // but the test goes on.
        const panel_item *it = panel_item_at(panels[0], index);
        EXPECT_NE(it, nullptr) << index;
        return it ? static_cast<Item *>(it->descriptor) : nullptr;
    }
    std::array<panel *, 2> panels{};
};

// Rows hold a field as its offset in the state; the base it is relative to, poemviz_working, is
// handed to expect_panel_items separately.
#define FIELD(f) offsetof(poemviz_state, f)

TEST_F(PoemvizPanels, TwoIdenticalPanelsOfTheTable)
{
    // The order of the rows is part of the check, since items are found by position. The entry
    // item runs from -1, no text, to 2, the last index of the three texts, so its upper bound
    // changes with the list.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_text_source, 1, 9},
        {item_int, 22, 9, "~181~text", FIELD(entry), 0, -1, 2},
        {item_fader, 1, 0, "posx", FIELD(pos_x), 1, -10000, 10000},
        {item_fader, 3, 0, "", FIELD(pos_xs), 1, 1, 20000},
        {item_fader, 4, 0, "", FIELD(pos_xa), 1, 0, 500},
        {item_fader, 6, 0, "posy", FIELD(pos_y), 1, -10000, 10000},
        {item_fader, 8, 0, "", FIELD(pos_ys), 1, 1, 20000},
        {item_fader, 9, 0, "", FIELD(pos_ya), 1, 0, 500},
        {item_fader, 11, 0, "posz", FIELD(pos_z), 1, -20000, 20000},
        {item_fader, 13, 0, "", FIELD(pos_zs), 1, 1, 20000},
        {item_fader, 14, 0, "", FIELD(pos_za), 1, 0, 1000},
        {item_fader, 16, 0, "rotxa", FIELD(rot_x), 1, 0, 1024},
        {item_fader, 18, 0, "", FIELD(rot_xs), 1, 1, 20000},
        {item_fader, 19, 0, "", FIELD(rot_xa), 1, 0, 500},
        {item_fader, 20, 0, "", FIELD(rot_xadd), 1, -100000, 100000},
        {item_fader, 22, 0, "rotya", FIELD(rot_y), 1, 0, 1024},
        {item_fader, 24, 0, "", FIELD(rot_ys), 1, 1, 20000},
        {item_fader, 25, 0, "", FIELD(rot_ya), 1, 0, 500},
        {item_fader, 26, 0, "", FIELD(rot_yadd), 1, -100000, 100000},
        {item_fader, 28, 0, "rotza", FIELD(rot_z), 1, 0, 1024},
        {item_fader, 30, 0, "", FIELD(rot_zs), 1, 1, 20000},
        {item_fader, 31, 0, "", FIELD(rot_za), 1, 0, 500},
        {item_fader, 32, 0, "", FIELD(rot_zadd), 1, -100000, 100000},
        {item_fader, 34, 0, "hs", FIELD(hor_s), 1, 0, 5000},
        {item_fader, 37, 0, "he", FIELD(hor_e), 1, 0, 5000},
        {item_fader, 40, 0, "sc", FIELD(scale), 1, 1, 4096},
        {item_fader, 42, 0, "t", FIELD(scale_time), 1, 1, 40000},
        {item_fader, 43, 0, "*", FIELD(scale_fmul), 1, 0, 1000},
        {item_fader, 44, 0, "a", FIELD(scale_amp), 1, 1, 1024},
        {item_fader, 1, 10, "fnt", FIELD(font_scale), 1, 0, 511},
        {item_fader, 5, 10, "f", FIELD(font_scale_freq), 1, 0, 40000},
        {item_fader, 6, 10, "*", FIELD(font_scale_fmul), 1, 1, 1000},
        {item_fader, 7, 10, "a", FIELD(font_scale_amp), 1, 0, 256},
        {item_fader, 10, 10, "f", FIELD(mid_x_freq), 1, 0, 40000},
        {item_fader, 11, 10, "*", FIELD(mid_x_fmul), 1, 1, 1000},
        {item_fader, 12, 10, "a", FIELD(mid_x_amp), 1, 0, 512},
        {item_fader, 14, 10, "f", FIELD(mid_y_freq), 1, 0, 40000},
        {item_fader, 15, 10, "*", FIELD(mid_y_fmul), 1, 1, 1000},
        {item_fader, 16, 10, "a", FIELD(mid_y_amp), 1, 0, 512},
        {item_fader, 19, 10, "sx", FIELD(shift_x), 1, -512, 512},
        {item_fader, 22, 10, "sy", FIELD(shift_y), 1, -512, 512},
        {item_fader, 25, 10, "sz", FIELD(shift_z), 1, -512, 512},
        {item_fader, 36, 10, "alf", FIELD(alfa_max), 1, 0, 255},
        {item_fader, 40, 10, "f", FIELD(alfa_freq), 1, 1, 20000},
        {item_fader, 41, 10, "*", FIELD(alfa_fmul), 1, 1, 1000},
        {item_fader, 42, 10, "a", FIELD(alfa_amp), 1, 0, 256},
        {item_fader, 44, 10, "c", FIELD(circ_alfa), 1, 0, 255},
        {item_fader, 45, 10, "l", FIELD(line_alfa), 1, 0, 255},
        {item_fader, 11, 20, "sc", FIELD(circ_scale), 6, -256, 1024, 1, 1},
        {item_fader, 11, 21, "sc", FIELD(line_scale), 6, -256, 128, 1, 1},
        {item_fader, 19, 21, "n", FIELD(line_n), 4, 0, 255, 1, 1},
        {item_fader, 31, 20, "p1", FIELD(param1), 6, 0, 255, 1, 1},
        {item_fader, 31, 21, "p2", FIELD(param2), 6, 0, 255, 1, 1},
        {item_toggle, 1, 20, "circ", FIELD(circ)},
        {item_toggle, 18, 20, "f", FIELD(circ_full)},
        {item_toggle, 23, 20, "ga", FIELD(circ_alfa_glob)},
        {item_toggle, 1, 21, "line", FIELD(line)},
        {item_toggle, 23, 21, "ga", FIELD(line_alfa_glob)},
        {item_toggle, 29, 11, "glz", FIELD(global_z)},
        {item_toggle, 28, 13, "inva", FIELD(alfa_inv)},
        {item_toggle, 29, 14, "mid", FIELD(alfa_mid)},
        {item_toggle, 28, 16, "grad", FIELD(col_grad)},
        {item_toggle, 28, 18, "swap", FIELD(grad_swap)},
        {item_choice, 28, 17},
        {item_label_list, 38, 20, "#09#1 #09#2 #09#3 #09#4"},
        {item_button, 31, 9, "#09#~175~r~134~pos"},
        {item_button, 39, 9, "#09#~175~r~134~rot"},
        {item_button, 20, 19, "#09#~175~r~134~shf"},
        {item_button, 14, 19, "#09#~175~r~134~"},
        {item_button, 43, 21, "col"},
    };
    // Both panels are held to the same rows and the same base address: they are separate objects,
    // but an edit in either one lands in the same state.
    for (panel *p : panels) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, "POEMVIZ");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &poemviz_working);
    }
    EXPECT_NE(panels[0], panels[1]);

    // The gradient choice binds grad_type with its three names.
    const auto *grad = item<choice_item>(64);
    ASSERT_NE(grad, nullptr);
    // The choice's row above names no field, so its binding is checked here by address.
    EXPECT_EQ(grad->index, &poemviz_working.grad_type);
    ASSERT_EQ(grad->count, 3);
    EXPECT_STREQ(grad->rows[0].text, "#00#zet");
    EXPECT_STREQ(grad->rows[1].text, "#00#hor");
    EXPECT_STREQ(grad->rows[2].text, "#00#ver");

    // Later messages 11 hand back the same panels.
    EXPECT_EQ(deck.build_panels(), panels);
}

// The item's text is the prefix ~181~ followed by the name, filled with spaces or cut to 20
// characters: "first" gets 15 spaces, and the 25-character name loses its last five.
TEST_F(PoemvizPanels, NameOfTheSelectedTextPaddedOrCutTo20)
{
    auto *name = item<text_source_item>(1);
    ASSERT_NE(name, nullptr);
    uint8_t force = 0;
    // Entry -1 and entry 3, one past the last text, must give the same "no text" string. That
    // string has 19 characters after the prefix, one fewer than a padded name, so it does not
    // follow the padding rule of the names.
    const struct {
        int32_t entry;
        std::string text;
    } cases[] = {
        {-1, "~181~no text            "},
        {0, "~181~first               "},
        {1, "~181~a_name_longer_than_t"},
        {2, "~181~                    "}, // a text without a name
        {3, "~181~no text            "},  // past the table
    };
    for (const auto &c : cases) {
        poemviz_working.entry = c.entry;
        EXPECT_EQ(name->get_text(name->arg, &force), c.text) << c.entry;
    }
}

TEST_F(PoemvizPanels, ResetButtons)
{
    poemviz_state &s = poemviz_working;
    // Every int32_t becomes 0x55555555, which is none of the values the buttons write. A field
    // that a button resets therefore shows up, and one it leaves alone still equals its copy in
    // before.
    std::memset(&s, 0x55, sizeof s);
    const poemviz_state before = s;
    item<button_item>(66)->on_click(); // r pos
    EXPECT_EQ(s.x, -1);
    EXPECT_EQ(s.y, -1);
    EXPECT_EQ(s.alfa_max, 255);
    EXPECT_EQ(s.hor_s, 0);
    // This button sets the far end to 512, while the module's own reset sets it to 1024.
    EXPECT_EQ(s.hor_e, 512);
    for (int32_t v : {s.pos_x, s.pos_y, s.pos_z, s.pos_xa, s.pos_ya, s.pos_za, s.rot_x, s.rot_y, s.rot_z, s.rot_xa,
                      s.rot_ya, s.rot_za, s.scale_time, s.scale_amp})
        EXPECT_EQ(v, 0);
    // Periods go to 1 and not to 0, as 1 is the lowest value their faders accept.
    for (int32_t v : {s.pos_xs, s.pos_ys, s.pos_zs, s.rot_xs, s.rot_ys, s.rot_zs})
        EXPECT_EQ(v, 1);
    EXPECT_EQ(s.scale, 512);
    EXPECT_EQ(s.rot_xadd, before.rot_xadd); // the turning speeds have their own button
    EXPECT_EQ(s.shift_x, before.shift_x);
    EXPECT_EQ(s.alfa_freq, before.alfa_freq);

    item<button_item>(67)->on_click(); // r rot
    EXPECT_EQ(s.rot_xadd, 0);
    EXPECT_EQ(s.rot_yadd, 0);
    EXPECT_EQ(s.rot_zadd, 0);
    // Each button is checked before the next is pressed, because the presses add up in one state.
    // The scales must still hold the fill pattern here, as the next button is the one that clears
    // them.
    item<button_item>(68)->on_click(); // r shf
    EXPECT_EQ(s.shift_x, 0);
    EXPECT_EQ(s.shift_y, 0);
    EXPECT_EQ(s.shift_z, 0);
    EXPECT_EQ(s.circ_scale, before.circ_scale);
    item<button_item>(69)->on_click(); // r: disc and line scales
    EXPECT_EQ(s.circ_scale, 0);
    EXPECT_EQ(s.line_scale, 0);
    EXPECT_EQ(s.line_n, before.line_n);
}

TEST_F(PoemvizPanels, ColourButtonTakesTheFirstFourSharedColours)
{
    // shared_colours is global, so a full copy is taken and put back at the end; otherwise the
    // test colours would leak into later tests.
    const auto saved = std::to_array(shared_colours);
    for (int i = 0; i < 5; ++i)
        shared_colours[i] = {10 + i, 20 + i, 30 + i}; // blue, green, red
    // The first and last targets start with other values, so a button that skipped either of them
    // would be noticed.
    poemviz_working.col1 = poemviz_working.col4 = {1, 2, 3};
    item<button_item>(70)->on_click();
    const poemviz_rgb got[4] = {poemviz_working.col1, poemviz_working.col2, poemviz_working.col3, poemviz_working.col4};
    // The shared colours are stored blue first and poemviz_rgb is compared by name, so the order
    // must be turned round: shared colour 0 is {10, 20, 30} and has to arrive as r 30, g 20, b 10.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].r, 30 + i) << i;
        EXPECT_EQ(got[i].g, 20 + i) << i;
        EXPECT_EQ(got[i].b, 10 + i) << i;
    }
    std::copy(saved.begin(), saved.end(), shared_colours);
}

TEST_F(PoemvizPanels, LayoutLabelsLayTheWorkingTextOut)
{
    tree.put("poemviz\\grid.txt", poemviz_utf16("a b c"));
    // The new text is appended behind the three loaded ones, so its index is poemviz_count - 1. It
    // is needed because one.txt holds a single word, and one word cannot show a step between
    // words.
    poemviz_entry_load("g grid.txt");
    poemviz_working.entry = poemviz_count - 1;
    poemviz_working.param1 = 64;
    poemviz_working.param2 = 8;
    auto *layouts = item<label_list_item>(65);
    ASSERT_NE(layouts, nullptr);
    ASSERT_EQ(layouts->count, 4);

    // Labels count from 0, so index 2 is the label "#3" and gives layout 2. The second word lies
    // one step from the corner at -512: y is -512 + param2 = -504 and z is -512 + param1 = -448.
    layouts->on_click(2); // the grid, as key "3"
    EXPECT_EQ(poemviz_working.layout, 2);
    const poemviz_word *second = poemviz_entries[poemviz_working.entry].words->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, -512.0f);
    EXPECT_EQ(second->y, -504.0f);
    EXPECT_EQ(second->z, -448.0f);

    // With four labels the valid indices are 0 to 3; 4 must leave the layout as it was.
    layouts->on_click(4); // no fifth label
    EXPECT_EQ(poemviz_working.layout, 2);
}

} // namespace
