// lumatron: its answer, picture list, drift, keys, state lines and panels.
#include "tests/sources/lumatron/lumatron_fixture.h"

#include "gui/panel.h"
#include "sources/kit/shared_values.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Lumatron = LumatronTest;

// The answer must point at the one shared working state, not at a copy, whichever message is sent.
TEST_F(Lumatron, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 11u, 13u, 14u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &lumatron_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(lumatron_state))) << code;
    }
}

TEST_F(Lumatron, ResetClearsAllButKeepBgAndTheColour)
{
    // Sets every byte to a value that reset has to replace, so a field it skips shows up in the
    // memcmp.
    std::memset(&lumatron_working, 0x5A, sizeof lumatron_working);
    deck.reset();
    lumatron_state want{};
    want.keep_bg = 1;
    want.col_r = want.col_g = want.col_b = 255;
    // A whole-struct compare also covers fields added later, which reset must then clear or this
    // test must list.
    EXPECT_EQ(std::memcmp(&inst(), &want, sizeof want), 0);
}

TEST_F(Lumatron, CollectsFrameSizedColourPicturesOfOtherOwnersOnce)
{
    // Only fit.tga and fit2.tga qualify. The others fail on one point each: a column short, a row
    // too tall, one byte per pixel, or owned by lumatron itself.
    world.add("fit.tga", "browser", W, H, 0xFF000000u);
    world.add("small.tga", "browser", W - 1, H, 0xFF000000u);
    world.add("tall.tga", "browser", W, H + 1, 0xFF000000u);
    world.add("grey.tga", "browser", W, H, 0x10u, 1);
    world.add("own.tga", "lumatron", W, H, 0xFF000000u);
    world.add("fit2.tga", "noise", W, H, 0xFF000000u);
    start();
    ASSERT_EQ(source_picture_count(lumatron_pictures), 2);
    module_msg m{};
    // News of a picture does not extend the list; it is gathered on the all_loaded message.
    m.pic = world.add("late.tga", "browser", W, H, 0xFF000000u);
    deck.send(module_msg_picture_news, m);
    EXPECT_EQ(source_picture_count(lumatron_pictures), 2);
}

TEST(LumatronDrift, EachLayerWrapsOnceAroundTheFrame)
{
    // lumatron_drift gets no frame size as an argument, so the environment must exist before the
    // calls.
    source_env env(640, 480);
    // The new position is pos + speed x ms, then at most one frame size is taken off or added: 639
    // + 5 = 644 gives 4, and 0 - 10 gives 470 on the 480 rows.
    struct {
        int32_t pos, speed, ms, want;
        bool vertical;
    } cases[] = {
        {639, 1, 5, 4, false},
        {0, -1, 10, 470, true},
        {0, 0, 200, 0, false},
        {100, 3, 10, 130, false},
        {0, 32, 255, 8160 - 640, false}, // more than the width in one step: still outside
        {8160 - 640, 32, 255, 8160 - 640 + 8160 - 640, false},
        {-20, -32, 255, -20 - 8160 + 640, false},
    };
    for (const auto &c : cases) {
        lumatron_state st{};
        if (c.vertical) {
            st.pos2_y = c.pos;
            st.speed2_y = c.speed;
        } else {
            st.pos1_x = c.pos;
            st.speed1_x = c.speed;
        }
        lumatron_drift(st, c.ms);
        EXPECT_EQ(c.vertical ? st.pos2_y : st.pos1_x, c.want) << c.pos << " " << c.speed << " " << c.ms;
    }
    // Speeds out of the panel's range (a copied state) neither overflow nor wrap around.
    lumatron_state st{};
    // 2000000000 x 256 is far past 32 bits even after one frame height is taken off. The exact
    // INT32_MAX shows that the wrap comes before the limit; the other order would end 480 lower.
    st.pos1_y = 2000000000;
    st.speed1_y = 2000000000;
    lumatron_drift(st, 255);
    EXPECT_EQ(st.pos1_y, INT32_MAX);
}

TEST_F(Lumatron, TimeStepDriftsByTheDecksElapsedTime)
{
    start();
    inst().speed1_x = 2;
    inst().speed2_y = -1;
    // Layer 1 moves 2 x 5 = 10 columns; layer 2 moves 5 rows up from 0 and re-enters at 16 - 5 =
    // 11.
    deck.time_step(5);
    EXPECT_EQ(inst().pos1_x, 10);
    EXPECT_EQ(inst().pos2_y, H - 5);
}

TEST_F(Lumatron, KeysCycleTheDeckFramesAndTheList)
{
    start();
    // With no pictures the choices run from -4 to -1. W steps up and Q down, each wrapping at its
    // end, so W on -1 gives -4.
    struct {
        uint8_t key;
        int32_t pic1, want;
    } empty[] = {{'W', -1, -4}, {'Q', -4, -1}, {'W', -3, -2}, {'Q', -1, -2}};
    for (const auto &c : empty) {
        inst().pic1 = c.pic1;
        deck.key_down(c.key);
        EXPECT_EQ(inst().pic1, c.want) << c.key << " " << c.pic1;
    }
    for (int i = 0; i < 4; ++i)
        world.add(("p" + std::to_string(i)).c_str(), "browser", W, H, 0xFF000000u);
    // Collects the four new pictures, which widens the choices to -4..3.
    deck.send(module_msg_all_loaded);
    // Q and W move pic1, A and S move pic2. Z and X step pic1 and give pic2 the same result, so Z
    // from 3 and 0 leaves both at 2.
    struct {
        uint8_t key;
        int32_t pic1, pic2, want1, want2;
    } cases[] = {
        {'Z', 3, 0, 2, 2}, {'X', 3, 0, -4, -4}, {'W', 2, 1, 3, 1}, {'A', 0, -4, 0, 3}, {'S', 0, 3, 0, -4},
    };
    for (const auto &c : cases) {
        inst().pic1 = c.pic1;
        inst().pic2 = c.pic2;
        deck.key_down(c.key);
        EXPECT_EQ(inst().pic1, c.want1) << c.key;
        EXPECT_EQ(inst().pic2, c.want2) << c.key;
    }
    // The last case left pic1 at 0, and W with left control held must not step it.
    deck.key_down('W', source_deck::lctrl);
    EXPECT_EQ(inst().pic1, 0);
}

TEST_F(Lumatron, StateLinesTakeNumbersOrNamesAndWriteSevenLines)
{
    start();
    deck.read_line("pic1,");
    EXPECT_EQ(inst().pic1, -1); // an empty value is 0, held to count - 1 on an empty list
    world.add("one.tga", "browser", W, H, 0xFF000000u);
    world.add("two.tga", "browser", W, H, 0xFF000000u);
    world.add("three.tga", "browser", W, H, 0xFF000000u);
    world.add("odd.tga", "browser", W + 1, H, 0xFF000000u);
    deck.send(module_msg_all_loaded);
    log_capture log;
    // Numbers are held to -4..2 for three pictures, so 7 becomes 2 and -9 becomes -4; names match
    // without regard to case.
    struct {
        const char *line;
        int32_t want1, want2;
    } cases[] = {
        {"pic1,-2", -2, 0},  {"pic1,7", 2, 0},     {"pic1,", 0, 0},     {"pic2,-9", 0, -4},
        {"pic2,two.tga", 0, 1}, {"pic1,THREE.TGA", 2, 0},
    };
    for (const auto &c : cases) {
        // Both go back to 0 so that a line for one picture is also seen to leave the other alone.
        inst().pic1 = inst().pic2 = 0;
        deck.read_line(c.line);
        EXPECT_EQ(inst().pic1, c.want1) << c.line;
        EXPECT_EQ(inst().pic2, c.want2) << c.line;
    }
    EXPECT_TRUE(log.lines().empty());
    // A choice other than 0, so a failed name that fell back to 0 would be noticed.
    inst().pic1 = 1;
    deck.read_lines({"pic1,odd.tga", "pic1,none.tga"});
    EXPECT_TRUE(log.has("lumatron: image odd.tga not found")); // registered, but not frame-sized
    EXPECT_TRUE(log.has("lumatron: image none.tga not found"));
    EXPECT_EQ(inst().pic1, 1);

    // Switches are held to 0..1 and colours to 0..255; text that is no number reads as 0.
    deck.read_lines({"keep_bg,5", "overlay,-3", "col_r,300", "col_g,abc", "col_b,17", "range1_start,9"});
    EXPECT_EQ(inst().keep_bg, 1);
    EXPECT_EQ(inst().overlay, 0);
    EXPECT_EQ(inst().col_r, 255);
    EXPECT_EQ(inst().col_g, 0);
    EXPECT_EQ(inst().col_b, 17);
    EXPECT_EQ(inst().range1_start, 0); // no state line sets the bands
    inst().pic2 = -2;
    const std::vector<std::string> lines = deck.write_state();
    // A list choice is written by name, which survives a changed list order, and a deck frame by
    // its negative number.
    EXPECT_EQ(lines, (std::vector<std::string>{"pic1,two.tga", "pic2,-2", "keep_bg,1", "overlay,0", "col_r,255",
                                               "col_g,0", "col_b,17"}));
    // Lines written and read back after a reset must restore every byte. That holds here because
    // the fields without a line are still at their reset values.
    const lumatron_state before = inst();
    deck.reset();
    deck.read_lines(lines);
    EXPECT_EQ(std::memcmp(&before, &inst(), sizeof before), 0);
}

TEST_F(Lumatron, PanelsHoldTheSixteenItemsAndTheirActions)
{
    world.add("one.tga", "browser", W, H, 0xFF000000u);
    world.add("two.tga", "browser", W, H, 0xFF000000u);
    start();
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
// The expected items name fields by offset, and expect_panel_items gets lumatron_working as their
// base: the panels edit the working state, not the deck's instance.
#define F(field) offsetof(lumatron_state, field)
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_int, 1, 2, "-x", F(speed1_x), 0, -32, 32},
        {item_int, 1, 3, "-y", F(speed1_y), 0, -32, 32},
        {item_fader, 1, 4, "1s", F(range1_start), 2, 0, 255, 4},
        {item_fader, 4, 4, "1e", F(range1_end), 2, 0, 255, 4},
        {item_int, 6, 2, "-x", F(speed2_x), 0, -32, 32},
        {item_int, 6, 3, "-y", F(speed2_y), 0, -32, 32},
        {item_fader, 6, 4, "2s", F(range2_start), 2, 0, 255, 4},
        {item_fader, 10, 4, "2e", F(range2_end), 2, 0, 255, 4},
        {item_toggle, 1, 11, "overlay", F(overlay)},
        {item_toggle, 1, 10, "keep bg", F(keep_bg)},
        {item_label_list, 20, 10, "prev next"},
        {item_int, 30, 10, "", F(pic1), 0, -4, 1},
        {item_label_list, 20, 11, "prev next"},
        {item_int, 30, 11, "", F(pic2), 0, -4, 1},
        {item_button, 43, 21, "col"},
    };
#undef F
    for (panel *p : panels) {
        EXPECT_STREQ(p->name, "lumatron");
        expect_panel_items(p, rows, &lumatron_working);
    }

    // prev / next step through the list only; next leaves an empty list's choice alone.
    lumatron_working.pic1 = 1;
    // 1 steps forward and 0 back. With two pictures, forward from 1 wraps to 0 and back from 0
    // wraps to 1.
    lumatron_pic1_step(1);
    EXPECT_EQ(lumatron_working.pic1, 0);
    lumatron_pic1_step(0);
    EXPECT_EQ(lumatron_working.pic1, 1);
    lumatron_working.pic2 = -3;
    // Back from a deck frame enters the list at its last picture, here 1.
    lumatron_pic2_step(0);
    EXPECT_EQ(lumatron_working.pic2, 1);
    lumatron_pictures.count = 0;
    lumatron_pic2_step(1);
    EXPECT_EQ(lumatron_working.pic2, 1);

    shared_colours[0] = {12, 34, 56}; // blue, green, red
    // The shared colour is stored blue first, so col_r must come from the third value, 56.
    lumatron_colour_take();
    EXPECT_EQ(lumatron_working.col_r, 56);
    EXPECT_EQ(lumatron_working.col_g, 34);
    EXPECT_EQ(lumatron_working.col_b, 12);
    // The shared colour outlives this test, so it is left white rather than at the test's values.
    shared_colours[0] = {255, 255, 255};
}

} // namespace
