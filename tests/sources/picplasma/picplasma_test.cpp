// picplasma: its answer, defaults, picture list, keys, state lines and panels.
#include "tests/sources/picplasma/picplasma_fixture.h"

#include "gui/panel.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using Picplasma = PicplasmaTest;

// Ten pictures of another owner, "p0.tga" .. "p9.tga", then the module started.
void ten_pictures(picture_world &world)
{
    // Name number and list index agree (p3.tga is entry 3) because the pictures are added in order
    // to an empty world. Call this before start(), since the list is only filled while the module
    // loads.
    for (int i = 0; i < 10; ++i) {
        const std::string name = "p" + std::to_string(i) + ".tga";
        world.add(name.c_str(), "browser", 4, 4, 0xFF000000u);
    }
}

TEST_F(Picplasma, AnswersEveryMessageWithItsWorkingState)
{
    // No start() has run here, so the answer may not depend on a reset deck or on collected
    // pictures.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &picplasma_working) << code;
        // Nine 4-byte fields, pic and v1 to v8, make 36 bytes; a new field changes this number.
        EXPECT_EQ(answer.state_size, 36) << code;
    }
}

TEST_F(Picplasma, CollectsOtherOwners32BitPicturesOnlyAtLoad)
{
    picture *a = world.add("a.tga", "browser", 8, 8, 0xFF102030u);
    // Neither of these two may take a list slot: the first has the module's own name as owner, the
    // second has 1 byte a pixel. So d.tga lands at index 1, directly after a.tga.
    world.add("own.tga", "picplasma", 8, 8, 0xFF102030u);
    world.add("grey.tga", "browser", 8, 8, 0x40u, 1);
    picture *d = world.add("d.tga", "picblur", 3, 2, 0xFF102030u);
    start();
    ASSERT_EQ(source_picture_count(picplasma_pictures), 2);
    EXPECT_EQ(picplasma_pictures.entries[0], a);
    EXPECT_EQ(picplasma_pictures.entries[1], d);
    EXPECT_EQ(inst().pic, 0); // the default with pictures
    module_msg news{};
    // This picture would qualify by owner and depth, so an unchanged count shows that the news
    // message does not extend the list.
    news.pic = world.add("late.tga", "browser", 8, 8, 0xFF102030u);
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(source_picture_count(picplasma_pictures), 2);
}

TEST_F(Picplasma, ResetWritesTheDefaults)
{
    start();
    const picplasma_state &d = inst();
    // The first value is -2 because no picture was added; with a filled list the reset picks 0
    // instead.
    const int32_t expected[9] = {-2, 5000, 1024, 4, 3000, 4000, 16, 24, 1024};
    const int32_t got[9] = {d.pic, d.v1, d.v2, d.v3, d.v4, d.v5, d.v6, d.v7, d.v8};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(got[k], expected[k]) << k;
}

TEST_F(Picplasma, KeysCycleTheChoiceThroughDecksAndPictures)
{
    ten_pictures(world);
    start();
    struct {
        uint8_t key, modifiers;
        int32_t before, after;
    } cases[] = {
        {'Q', 0, -4, 9}, {'W', 0, 9, -4}, {'W', 0, -1, 0}, {'Q', 0, 0, -1},
        {'W', source_deck::lctrl, 3, 3}, {'Q', source_deck::rctrl, 3, 3}, {'A', 0, 3, 3},
    };
    for (const auto &c : cases) {
        inst().pic = c.before;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(inst().pic, c.after) << c.key << " from " << c.before;
    }
    // The panel's labels cycle the working state the same way.
    picplasma_working.pic = 9;
    // The argument is the clicked label's row, 1 for next and 0 for prev, and the step acts on
    // picplasma_working rather than on the deck's instance.
    picplasma_pic_step(1);
    EXPECT_EQ(picplasma_working.pic, -4);
    picplasma_pic_step(0);
    EXPECT_EQ(picplasma_working.pic, 9);
}

TEST_F(Picplasma, WritesAndReadsItsStateLines)
{
    ten_pictures(world);
    start();
    // A list entry is written by its picture's name, a deck choice by its negative number.
    inst().pic = 3;
    inst().v5 = 77;
    const std::vector<std::string> expected = {"pic,p3.tga", "v1,5000", "v2,1024", "v3,4",  "v4,3000",
                                               "v5,77",      "v6,16",   "v7,24",   "v8,1024"};
    EXPECT_EQ(deck.write_state(), expected);
    inst().pic = -3;
    EXPECT_EQ(deck.write_state()[0], "pic,-3");

    struct {
        const char *line;
        int32_t pic;
    } pics[] = {{"pic,-5", -4}, {"pic,1000", 9}, {"pic,", 0}, {"pic,P7.TGA", 7}, {"pic,-2", -2}};
    for (const auto &c : pics) {
        deck.read_line(c.line);
        EXPECT_EQ(inst().pic, c.pic) << c.line;
    }
    // Values are held to 0 to 100000 and text without a number reads as 0. This is wider than the
    // faders' ranges, so rendering has to cope with periods of 0.
    deck.read_lines({"v1,-7", "v4,250000", "v8,x", "v9,5"});
    EXPECT_EQ(inst().v1, 0);
    EXPECT_EQ(inst().v4, 100000);
    EXPECT_EQ(inst().v8, 0);

    log_capture log;
    deck.read_line("pic,nowhere.tga");
    EXPECT_EQ(inst().pic, -2);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Picplasma: image nowhere.tga not found"}));
}

TEST_F(Picplasma, OnAnEmptyListNamesAreNotFoundAndAnEmptyValueIsDeckZero)
{
    start();
    log_capture log;
    deck.read_line("pic,a.tga");
    EXPECT_TRUE(log.has("Picplasma: image a.tga not found"));
    // The last index of an empty list is -1, so the value that gives 0 with ten pictures ends at
    // -1 here.
    deck.read_line("pic,");
    EXPECT_EQ(inst().pic, -1);
}

TEST_F(Picplasma, BuildsTwoPICPLASMAPanelsOnTheWorkingState)
{
    ten_pictures(world);
    start();
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "shtt", offsetof(picplasma_state, v1), 4, 1, 10000},
        {item_fader, 6, 0, "shta", offsetof(picplasma_state, v2), 4, 1, 2048},
        {item_fader, 11, 0, "add", offsetof(picplasma_state, v3), 4, 0, 64},
        {item_fader, 16, 0, "sint", offsetof(picplasma_state, v4), 4, 1, 10000},
        {item_fader, 21, 0, "snt2", offsetof(picplasma_state, v5), 4, 1, 10000},
        {item_fader, 26, 0, "tmam", offsetof(picplasma_state, v6), 4, 0, 64},
        {item_fader, 31, 0, "tam2", offsetof(picplasma_state, v7), 4, 0, 64},
        {item_fader, 36, 0, "smul", offsetof(picplasma_state, v8), 4, 0, 1024},
        {item_label_list, 20, 10, "prev next"},
        {item_int, 20, 11, "", offsetof(picplasma_state, pic), 0, -4, 9},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    for (const panel *p : panels) {
        EXPECT_STREQ(p->name, "PICPLASMA");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &picplasma_working);
    }
    // Item 9 is the label list, after the custom item and eight faders.
    const auto *buttons = static_cast<const label_list_item *>(panel_item_at(panels[0], 9)->descriptor);
    EXPECT_EQ(buttons->rows[1].x, 5);
    EXPECT_EQ(buttons->on_click, picplasma_pic_step);
    // Arrays compare by pointer here, so a second build must hand back the same two panels.
    EXPECT_EQ(deck.build_panels(), panels);
}

} // namespace
