// mk-schm: its answer, picture list, reset, keys, buttons, state lines and panels.
#include "tests/sources/mkschm/mkschm_fixture.h"

#include "gui/panel.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Mkschm = MkschmTest;

// The answer's state is compared by address, so a reply holding a copy of the working state would
// fail even with equal contents. Code 11 is left out of the sweep.
TEST_F(Mkschm, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &mkscheme_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(mkscheme_state))) << code;
    }
}

// Of the four pictures, own.tga drops out for its owner and grey.tga for its one byte a pixel. The
// 300 x 2 picture stays, so neither size nor shape matters, and entries keep the order of
// registration.
TEST_F(Mkschm, CollectsOtherOwners32BitPicturesOfAnySizeOnce)
{
    picture *a = world.add("a.tga", "browser", 8, 8, 0xFF102030u);
    world.add("own.tga", "mkscheme", 8, 8, 0xFF102030u);
    world.add("grey.tga", "browser", 8, 8, 0x40u, 1);
    picture *d = world.add("d.tga", "mk-schm", 300, 2, 0xFF102030u); // only "mkscheme" is its own
    deck.load("mk-schm");
    deck.send(module_msg_all_loaded);
    ASSERT_EQ(source_picture_count(mkscheme_pictures), 2);
    EXPECT_EQ(mkscheme_pictures.entries[0], a);
    EXPECT_EQ(mkscheme_pictures.entries[1], d);
    module_msg news{};
    // This picture would qualify by owner and depth, so a count still at 2 shows that the news
    // message does not extend a list already collected.
    news.pic = world.add("late.tga", "browser", 8, 8, 0xFF102030u);
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(source_picture_count(mkscheme_pictures), 2);
}

TEST_F(Mkschm, ResetWritesTheDefaultsButLeavesTheWindowCorner)
{
    // Every byte is made 0x5A first, so a field the reset failed to write would show as 0x5A5A5A5A
    // instead of its default. The corner then gets two different values, which also tells a swap
    // of x and y from a corner left alone.
    std::memset(&mkscheme_working, 0x5A, sizeof mkscheme_working);
    mkscheme_working.win_x = 17;
    mkscheme_working.win_y = 23;
    env.set_clock(4321);
    deck.reset();
    const mkscheme_state &d = inst();
    const int32_t v[9] = {d.v1, d.v2, d.v3, d.v4, d.v5, d.v6, d.v7, d.v8, d.v9};
    const int32_t expected[9] = {10, 10, 0, 640, 640, 1000, 2000, 1000, 2000};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(v[k], expected[k]) << "v" << k + 1;
    EXPECT_EQ(d.scheme, 0);
    EXPECT_EQ(d.type, 0);
    EXPECT_EQ(d.pan_x, 0);
    EXPECT_EQ(d.pan_y, 0);
    EXPECT_EQ(d.win_w, 1);
    EXPECT_EQ(d.win_h, 1);
    EXPECT_EQ(d.keep_bg, 1);
    EXPECT_EQ(d.time_base, 4321);
    EXPECT_EQ(d.win_x, 17);
    EXPECT_EQ(d.win_y, 23);
}

// The keys walk one ring: deck frames -4 to -1, then the pictures from 0 to the count less one.
// With one picture, W from 0 would reach 1, which is past the end, and so goes to -4; Q from -4
// goes back to 0. Q with left control held, and a key other than these, leave the choice alone.
TEST_F(Mkschm, PictureKeysCycleThroughDeckFramesAndPictures)
{
    start();
    // Were this picture in the list, W from 0 would give 1 and Q from -4 would give 1, so the
    // cases rely on its being added after start().
    world.add("b.tga", "browser", 8, 8, 0xFF000000u); // not in the list: registered later
    struct {
        uint8_t key, modifiers;
        int32_t before, after;
    } cases[] = {
        {'W', 0, 0, -4}, // the last picture (count 1) goes on to deck 3's frame
        {'W', 0, -4, -3}, {'W', 0, -1, 0},  {'Q', 0, -4, 0}, {'Q', 0, 0, -1},
        {'Q', source_deck::lctrl, 0, 0},    {'E', 0, 0, 0},
    };
    for (const auto &c : cases) {
        inst().scheme = c.before;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(inst().scheme, c.after) << c.key << " from " << c.before;
    }
    // A release that stepped like a press would turn this 0 into -4.
    inst().scheme = 0;
    deck.key_up('W');
    EXPECT_EQ(inst().scheme, 0);
}

// The buttons wrap differently from the keys. With three pictures, "next" from 2 goes to 0 and not
// to -4, so it never leads from a picture into the deck frames, though from -3 it still climbs
// through them to 0.
TEST_F(Mkschm, PictureButtonsStepTheWorkingState)
{
    world.add("a.tga", "browser", 8, 8, 0xFF000000u);
    world.add("b.tga", "browser", 8, 8, 0xFF000000u);
    start(); // three pictures
    mkscheme_state &s = mkscheme_working;
    struct {
        int32_t button, before, after;
    } cases[] = {
        {0, 1, 0}, {0, 0, 2}, {0, -3, 2}, {0, -1, 2}, // "prev" from any deck frame: the last picture
        {1, 2, 0}, {1, 0, 1}, {1, -3, -2}, {1, -1, 0},
    };
    for (const auto &c : cases) {
        s.scheme = c.before;
        mkscheme_picture_step(c.button);
        EXPECT_EQ(s.scheme, c.after) << "button " << c.button << " from " << c.before;
    }
    // With no pictures there is nothing to wrap to, and a step that took a remainder by the count
    // would divide by zero.
    mkscheme_pictures.count = 0;
    s.scheme = 0;
    mkscheme_picture_step(1); // "next" on an empty list leaves the choice
    EXPECT_EQ(s.scheme, 0);
}

TEST_F(Mkschm, TypeButtonsWrapSetTheGridAndRestartTheClock)
{
    // The picture's size matters here: the grid values expected below, 4 columns and 3 rows, are
    // 200 / 50 and 150 / 50.
    start(200, 150);
    mkscheme_state &s = mkscheme_working;
    env.set_clock(3000);
    s.type = 0;
    mkscheme_type_step(0); // fx--
    EXPECT_EQ(s.type, 6);
    EXPECT_EQ(s.v1, 256);
    EXPECT_EQ(s.v2, 4);
    EXPECT_EQ(s.v3, 3);
    EXPECT_EQ(s.time_base, 3000);

    // fx++ from 6 gives 0 and runs a type 0 step before time_base moves: the offset 5 plus
    // 2000 ms at 1 / 1 row a ms (no wobble), modulo 150 rows.
    s.v1 = 1;
    s.v2 = 1;
    s.v3 = 0;
    s.v4 = s.v5 = 0;
    s.win_x = 5;
    s.time_base = 1000;
    mkscheme_type_step(1);
    EXPECT_EQ(s.type, 0);
    // That is 55. The step must see the old time_base of 1000: if the clock were restarted first,
    // no time would have passed and the offset would stay 5.
    EXPECT_EQ(s.win_x, 2005 % 150);
    EXPECT_EQ(s.time_base, 3000);
    EXPECT_EQ(s.v1, 1); // the grid's values only on arriving at 6

    // A type beyond 6 can come from a state line. Stepping up reduces it modulo 7, so 100001 = 7 *
    // 14285 + 6 gives 6, while stepping down just subtracts one and leaves 99999 as it is.
    struct {
        int32_t button, before, after;
    } cases[] = {{1, 5, 6}, {0, 6, 5}, {0, 1, 0}, {1, 100000, 100001 % 7}, {0, 100000, 99999}};
    for (const auto &c : cases) {
        s.type = c.before;
        mkscheme_type_step(c.button);
        EXPECT_EQ(s.type, c.after) << "button " << c.button << " from " << c.before;
    }
}

TEST_F(Mkschm, WritesItsStateLinesInOrder)
{
    start();
    // The lines hold neither the window fields nor time_base. A chosen picture is written by its
    // name, which is why entry 9 is the one the steps below replace.
    std::vector<std::string> expected = {"v1,10",  "v2,10",  "v3,0",    "v4,640", "v5,640",
                                         "v6,1000", "v7,2000", "v8,1000", "v9,2000", "scheme,pics\\Scheme.tga",
                                         "type,0", "keep_bg,1"};
    EXPECT_EQ(deck.write_state(), expected);
    // A deck frame has no picture name, so its negative number is written instead.
    inst().scheme = -3;
    expected[9] = "scheme,-3";
    EXPECT_EQ(deck.write_state(), expected);
    inst().scheme = 1; // beyond the list
    expected[9] = "scheme,unknown";
    EXPECT_EQ(deck.write_state(), expected);
}

TEST_F(Mkschm, ReadsStateLinesClampedAndTheSchemeByNumberOrName)
{
    for (const char *name : {"b.tga", "c.tga", "d.tga", "e.tga"})
        world.add(name, "browser", 8, 8, 0xFF000000u);
    world.add("grey.tga", "browser", 8, 8, 0x40u, 1);
    start(); // five pictures: b, c, d, e, pics\Scheme.tga
    // Each case names its field by offset so that one loop can check them all. The v lines are
    // held to 0 to 100000 and text counts as 0, but type is taken as it stands. A scheme number is
    // held to -4 up to the last of the five pictures, so -9 gives -4 and 7 gives 4.
    struct {
        const char *line;
        size_t offset;
        int32_t expected;
        bool byte;
    } cases[] = {
        {"v1,-5", offsetof(mkscheme_state, v1), 0, false},
        {"v9,250000", offsetof(mkscheme_state, v9), 100000, false},
        {" V4 , 77", offsetof(mkscheme_state, v4), 77, false},
        {"v6,abc", offsetof(mkscheme_state, v6), 0, false},
        {"type,9", offsetof(mkscheme_state, type), 9, false},
        {"keep_bg,7", offsetof(mkscheme_state, keep_bg), 1, true},
        {"keep_bg,0", offsetof(mkscheme_state, keep_bg), 0, true},
        {"scheme,-2", offsetof(mkscheme_state, scheme), -2, false},
        {"scheme,-9", offsetof(mkscheme_state, scheme), -4, false},
        {"scheme,7", offsetof(mkscheme_state, scheme), 4, false},
        {"scheme,", offsetof(mkscheme_state, scheme), 0, false},
        {"scheme,c.tga", offsetof(mkscheme_state, scheme), 1, false},
        {"scheme,pics\\scheme.tga", offsetof(mkscheme_state, scheme), 4, false}, // written with a capital
    };
    // The lines act on the same state one after another. The empty scheme value follows a line
    // that set 4, so its 0 shows that it was written and not skipped.
    for (const auto &c : cases) {
        deck.read_line(c.line);
        // keep_bg is read as a single byte, since four bytes from its offset would take in
        // whatever lies after it.
        const auto *base = reinterpret_cast<const uint8_t *>(&inst());
        int32_t value = 0;
        if (c.byte)
            value = base[c.offset];
        else
            std::memcpy(&value, base + c.offset, 4);
        EXPECT_EQ(value, c.expected) << c.line;
    }

    // Keys without a line, unknown keys and over-long lines change nothing.
    inst().scheme = 3;
    // The whole state is compared, so a rejected line that wrote to some other field would show as
    // well.
    const mkscheme_state before = inst();
    deck.read_line("win_x,5");
    deck.read_line("time_base,5");
    deck.read_line("v10,5");
    deck.read_line(std::string(5000, 'v') + ",1");
    // The key only begins like v1; matching by prefix would store a huge number there.
    deck.read_line("v1x," + std::string(5000, '9'));
    EXPECT_EQ(std::memcmp(&before, &inst(), sizeof before), 0);

    // A registered 8-bit picture is not in the list; an unknown name neither.
    log_capture log;
    // Both names fail the same way: the choice stays at 3 and one line is logged for each, in
    // order.
    deck.read_line("scheme,grey.tga");
    deck.read_line("scheme,nowhere.tga");
    EXPECT_EQ(inst().scheme, 3);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"MK-Scheme: image grey.tga not found",
                                                     "MK-Scheme: image nowhere.tga not found"}));
    // A long value is cut, logged and ignored.
    log.clear();
    deck.read_line("scheme," + std::string(3000, 'x'));
    EXPECT_EQ(inst().scheme, 3);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Mkschm, BuildsTwoBLACKPanelsOnTheWorkingState)
{
    world.add("b.tga", "browser", 8, 8, 0xFF000000u);
    start(); // two pictures
    // Item positions matter further down: the two label lists are items 11 and 13. The scheme
    // field's upper limit of 1 is the index of the last of two pictures, so it follows the list's
    // length at the time the panels are built.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "spd", offsetof(mkscheme_state, v1), 4, 1, 512},
        {item_fader, 6, 0, "divs", offsetof(mkscheme_state, v2), 4, 1, 4096},
        {item_fader, 11, 0, "subs", offsetof(mkscheme_state, v3), 4, 0, 128},
        {item_fader, 16, 0, "amp1", offsetof(mkscheme_state, v4), 4, 1, 1024},
        {item_fader, 21, 0, "amp2", offsetof(mkscheme_state, v5), 4, 1, 1024},
        {item_fader, 26, 0, "tim1", offsetof(mkscheme_state, v6), 4, 1, 10000},
        {item_fader, 31, 0, "tim2", offsetof(mkscheme_state, v7), 4, 1, 10000},
        {item_fader, 36, 0, "tim3", offsetof(mkscheme_state, v8), 4, 1, 10000},
        {item_fader, 41, 0, "tim4", offsetof(mkscheme_state, v9), 4, 1, 10000},
        {item_toggle, 1, 10, "keep bg", offsetof(mkscheme_state, keep_bg)},
        {item_label_list, 20, 10, "prev next"},
        {item_int, 30, 10, "", offsetof(mkscheme_state, scheme), 0, -4, 1},
        {item_label_list, 20, 12, "fx-- fx++"},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    for (const panel *p : panels) {
        EXPECT_STREQ(p->name, "BLACK");
        EXPECT_EQ(p->x, 0);
        EXPECT_EQ(p->y, 0);
        EXPECT_EQ(p->w, 0);
        EXPECT_EQ(p->h, 0);
        // Both panels are checked against the same working state, so a fader moved on either one
        // changes the same field.
        expect_panel_items(p, rows, &mkscheme_working);
    }
    // The second label starts 5 to the right of the first. The handlers are the functions that the
    // button tests call directly with 0 for the first label and 1 for the second.
    const auto *pictures = static_cast<const label_list_item *>(panel_item_at(panels[0], 11)->descriptor);
    EXPECT_EQ(pictures->rows[1].x, 5);
    EXPECT_EQ(pictures->on_click, mkscheme_picture_step);
    const auto *types = static_cast<const label_list_item *>(panel_item_at(panels[0], 13)->descriptor);
    EXPECT_EQ(types->rows[1].x, 5);
    EXPECT_EQ(types->on_click, mkscheme_type_step);
    // A second build must hand back the same two panel pointers.
    EXPECT_EQ(deck.build_panels(), panels);
}

} // namespace
