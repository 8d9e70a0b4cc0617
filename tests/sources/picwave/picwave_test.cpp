// picwave: its answer, defaults, picture list, keys, state lines and panels.
#include "tests/sources/picwave/picwave_fixture.h"

#include "gui/panel.h"
#include "sources/kit/shared_values.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Picwave = PicwaveTest;

// Adds p0.tga to p9.tga, so that the number in a name is also its list index and the tests below
// can step the choices from -4 to 9. It has to run before start(): the list is collected at load,
// and a picture added later does not enter it. The owner must not be picwave, whose own pictures
// are left out.
void ten_pictures(picture_world &world)
{
    for (int i = 0; i < 10; ++i) {
        const std::string name = "p" + std::to_string(i) + ".tga";
        world.add(name.c_str(), "browser", 4, 4, 0xFF000000u);
    }
}

// Each code has to bring back the address of picwave_working itself, not of a copy, and its full
// size. The checks are EXPECT with the code printed, so one wrong answer does not hide the others.
TEST_F(Picwave, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &picwave_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(picwave_state))) << code;
    }
}

// own.tga fails by its owner alone and grey.tga by its last argument 1 alone. The two that pass
// have different owners and sizes, and stand in the list in the order they were added.
TEST_F(Picwave, CollectsOtherOwners32BitPicturesOnlyAtLoad)
{
    picture *a = world.add("a.tga", "browser", 8, 8, 0xFF102030u);
    world.add("own.tga", "picwave", 8, 8, 0xFF102030u);
    world.add("grey.tga", "browser", 8, 8, 0x40u, 1);
    picture *d = world.add("d.tga", "picblur", 3, 2, 0xFF102030u);
    start();
    ASSERT_EQ(source_picture_count(picwave_pictures), 2);
    EXPECT_EQ(picwave_pictures.entries[0], a);
    EXPECT_EQ(picwave_pictures.entries[1], d);
    // late.tga has the owner and format of a.tga, so only its arrival after the load can keep it
    // out of the list.
    module_msg news{};
    news.pic = world.add("late.tga", "browser", 8, 8, 0xFF102030u);
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(source_picture_count(picwave_pictures), 2);
}

TEST_F(Picwave, ResetZeroesTheStateAndWritesTheDefaults)
{
    // Fills the state with a value no default has, so a field the reset passes over shows as
    // 0x5A5A5A5A (90 in a byte field) rather than as a zero that happened to be there.
    std::memset(&picwave_working, 0x5A, sizeof picwave_working);
    start();
    const picwave_state &d = inst();
    // Same order as got below: the two choices, v1 to v13, then cros. A failure printed as k from
    // 2 to 14 is therefore v(k - 1), and 15 is cros.
    const int32_t expected[16] = {0, 0, 1000, 5, 10, 10000, 320, 7000, 8000, 8000, 200, 0, 16, 255, 16, 128};
    const int32_t got[16] = {d.pic1, d.pic2, d.v1, d.v2, d.v3, d.v4, d.v5, d.v6,
                             d.v7, d.v8, d.v9, d.v10, d.v11, d.v12, d.v13, d.cros};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(got[k], expected[k]) << k;
    for (int32_t w : d.wave)
        ASSERT_EQ(w, 0);
    EXPECT_EQ(d.keep_bg, 1);
    EXPECT_EQ(d.overlay, 0);
    EXPECT_EQ(d.col_r, 255);
    EXPECT_EQ(d.col_g, 255);
    EXPECT_EQ(d.col_b, 255);
}

// Z and X step picture 1 down and up and give picture 2 the same choice: from 3 and 7, Z leaves 2
// and 2. Q and W step picture 1 alone, A and S picture 2 alone. With ten pictures the choices form
// a ring from -4 to 9, so X at 9 goes to -4 and Q at -4 goes to 9. Z or X with a control key held,
// and the key E, change nothing.
TEST_F(Picwave, KeysStepThePictureChoices)
{
    ten_pictures(world);
    start();
    struct {
        uint8_t key, modifiers;
        int32_t pic1, pic2, pic1_after, pic2_after;
    } cases[] = {
        {'Z', 0, 3, 7, 2, 2},  {'X', 0, 9, 0, -4, -4}, {'Q', 0, -4, 1, 9, 1}, {'W', 0, 9, 1, -4, 1},
        {'A', 0, 0, -4, 0, 9}, {'S', 0, 0, 8, 0, 9},   {'S', 0, 0, 9, 0, -4},
        {'Z', source_deck::lctrl, 3, 7, 3, 7}, {'X', source_deck::rctrl, 3, 7, 3, 7}, {'E', 0, 3, 7, 3, 7},
    };
    for (const auto &c : cases) {
        inst().pic1 = c.pic1;
        inst().pic2 = c.pic2;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(inst().pic1, c.pic1_after) << c.key;
        EXPECT_EQ(inst().pic2, c.pic2_after) << c.key;
    }
}

TEST_F(Picwave, WritesItsLinesWithoutCros)
{
    start(); // an empty list: the default choices 0 name no picture
    const std::vector<std::string> expected = {
        "pic1,unknown", "pic2,unknown", "v1,1000",   "v2,5",      "v3,10",     "v4,10000",
        "v5,320",       "v6,7000",      "v7,8000",   "v8,8000",   "v9,200",    "v10,0",
        "v11,16",       "v12,255",      "v13,16",    "keep_bg,1", "overlay,0", "col_r,255",
        "col_g,255",    "col_b,255",
    };
    // The whole vector is compared, so the order counts, and an added line, for cros or a new
    // field, fails here as well.
    EXPECT_EQ(deck.write_state(), expected);
}

// The ranges held here are those of the state lines, not of the faders: v5 stops at 100000 where
// its fader ends at 2048, and v2 may be 0 where its fader begins at 1. Picture names match without
// regard to case.
TEST_F(Picwave, ReadsItsLinesClampedAndPicturesByName)
{
    ten_pictures(world);
    start();
    struct {
        const char *line;
        size_t offset;
        int32_t expected;
        bool byte;
    } cases[] = {
        {"v13,200", offsetof(picwave_state, v13), 128, false},
        {"v10,-5000", offsetof(picwave_state, v10), -2000, false},
        {"v10,1500", offsetof(picwave_state, v10), 1500, false},
        {"v11,65", offsetof(picwave_state, v11), 64, false},
        {"v12,-1", offsetof(picwave_state, v12), 0, false},
        {"v5,250000", offsetof(picwave_state, v5), 100000, false},
        {"v2,-3", offsetof(picwave_state, v2), 0, false},
        {"keep_bg,5", offsetof(picwave_state, keep_bg), 1, true},
        {"overlay,1", offsetof(picwave_state, overlay), 1, true},
        {"col_g,300", offsetof(picwave_state, col_g), 255, true},
        {"pic1,-5", offsetof(picwave_state, pic1), -4, false},
        {"pic1,1000", offsetof(picwave_state, pic1), 9, false},
        {"pic2,P4.TGA", offsetof(picwave_state, pic2), 4, false},
        {"pic2,", offsetof(picwave_state, pic2), 0, false},
    };
    // The lines act on one instance with no reset between them, so order matters: "pic2," finds 4
    // from the line before and has to bring it to 0, and pic1 is left at 9 for the last check of
    // the test.
    for (const auto &c : cases) {
        deck.read_line(c.line);
        const auto *base = reinterpret_cast<const uint8_t *>(&inst());
        int32_t value = 0;
        // A byte field is read alone, since four bytes from its offset would take in its
        // neighbours.
        if (c.byte)
            value = base[c.offset];
        else
            std::memcpy(&value, base + c.offset, 4);
        EXPECT_EQ(value, c.expected) << c.line;
    }
    // cros has no line: written states reload without changing it.
    inst().cros = 17;
    // Written while cros is 17 and read back after a cros line that must be ignored, so a cros
    // line in either direction would show.
    const std::vector<std::string> lines = deck.write_state();
    deck.read_line("cros,200");
    deck.read_lines(lines);
    EXPECT_EQ(inst().cros, 17);

    // An unknown name leaves the choice at the 9 set above and logs exactly one message.
    log_capture log;
    deck.read_line("pic1,nowhere.tga");
    EXPECT_EQ(inst().pic1, 9);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Picwave: image nowhere.tga not found"}));
}

// Both panels are checked against the same rows, with each value given as an offset into
// picwave_working. The upper limit 9 of the two picture choices is the last index of the ten
// pictures, so it changes with ten_pictures.
TEST_F(Picwave, BuildsTwoPICWAVEPanelsOnTheWorkingState)
{
    ten_pictures(world);
    start();
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, " v1", offsetof(picwave_state, v1), 4, 1, 5000},
        {item_fader, 6, 0, " v2", offsetof(picwave_state, v2), 4, 1, 50},
        {item_fader, 11, 0, " v3", offsetof(picwave_state, v3), 4, 0, 255},
        {item_fader, 16, 0, " v4", offsetof(picwave_state, v4), 4, 1, 20000},
        {item_fader, 21, 0, " v5", offsetof(picwave_state, v5), 4, 64, 2048},
        {item_fader, 26, 0, " v6", offsetof(picwave_state, v6), 4, 1, 20000},
        {item_fader, 31, 0, " v7", offsetof(picwave_state, v7), 4, 1, 20000},
        {item_fader, 36, 0, " v8", offsetof(picwave_state, v8), 4, 1, 20000},
        {item_fader, 41, 0, " v9", offsetof(picwave_state, v9), 4, 0, 400},
        {item_fader, 6, 12, "cros", offsetof(picwave_state, cros), 4, 0, 255},
        {item_fader, 26, 12, "shft", offsetof(picwave_state, v10), 4, -2000, 2000},
        {item_fader, 31, 12, "hop", offsetof(picwave_state, v11), 4, 0, 64},
        {item_fader, 36, 12, "alfa", offsetof(picwave_state, v12), 4, 0, 255},
        {item_fader, 41, 12, "xmul", offsetof(picwave_state, v13), 4, 0, 255},
        {item_toggle, 1, 11, "overlay", offsetof(picwave_state, overlay)},
        {item_toggle, 1, 10, "keep bg", offsetof(picwave_state, keep_bg)},
        {item_label_list, 20, 10, "prev next"},
        {item_int, 30, 10, "", offsetof(picwave_state, pic1), 0, -4, 9},
        {item_label_list, 20, 11, "prev next"},
        {item_int, 30, 11, "", offsetof(picwave_state, pic2), 0, -4, 9},
        {item_button, 43, 21, "col"},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    for (const panel *p : panels) {
        EXPECT_STREQ(p->name, "PICWAVE");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &picwave_working);
    }
    // A second build gives the same two pointers: the panels are made once and kept.
    EXPECT_EQ(deck.build_panels(), panels);
}

// Button 1 steps forward and 0 back. Unlike the keys, the buttons stay within the list entries:
// forward from 9 gives 0, not -4, and back from 0 or from the negative choice -2 gives 9.
TEST_F(Picwave, PanelButtonsStepListEntriesAndTakeTheSharedColour)
{
    ten_pictures(world);
    start();
    picwave_state &s = picwave_working;
    struct {
        void (*action)(int32_t);
        int32_t *field;
        int32_t button, before, after;
    } cases[] = {
        {picwave_pic1_step, &s.pic1, 1, 9, 0}, {picwave_pic1_step, &s.pic1, 0, 0, 9},
        {picwave_pic1_step, &s.pic1, 0, -2, 9}, {picwave_pic2_step, &s.pic2, 1, 3, 4},
        {picwave_pic2_step, &s.pic2, 0, 3, 2},
    };
    for (const auto &c : cases) {
        *c.field = c.before;
        c.action(c.button);
        EXPECT_EQ(*c.field, c.after) << c.before << " button " << c.button;
    }
    // "next" on an empty list leaves the choice.
    picwave_pictures.count = 0;
    s.pic1 = 0;
    picwave_pic1_step(1);
    EXPECT_EQ(s.pic1, 0);

    // The shared colour is global, so it is put back as soon as it has been taken, before the
    // checks.
    const shared_colour saved = shared_colours[0];
    shared_colours[0] = {30, 20, 10}; // blue, green, red
    picwave_colour_take();
    shared_colours[0] = saved;
    EXPECT_EQ(s.col_r, 10);
    EXPECT_EQ(s.col_g, 20);
    EXPECT_EQ(s.col_b, 30);
}

} // namespace
