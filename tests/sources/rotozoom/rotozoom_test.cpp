// rotozoom: its answer, picture list, keys, state lines and panels.
#include "tests/sources/rotozoom/rotozoom_fixture.h"
#include "tests/support/line_ranges.h"

#include "gfx/imgcache.h"
#include "gui/panel.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Rotozoom = RotozoomTest;

TEST_F(Rotozoom, AnswersEveryMessageWithItsWorkingState)
{
    // The list leaves out 8, 10 and 12, so the test says nothing about their answers. 0x1FF stands
    // for a code far above the small ones: it too must return the working state and its size.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 11u, 13u, 14u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &rotozoom_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(rotozoom_state))) << code;
    }
}

TEST_F(Rotozoom, ResetSetsTheDefaults)
{
    // The 0x5A bytes are there so that a field the reset fails to write cannot pass for a default
    // of 0.
    std::memset(&rotozoom_working, 0x5A, sizeof rotozoom_working);
    deck.reset();
    // The value-initialised copy starts at zero, and memcmp then compares the whole structure. A
    // new field with a default other than 0 therefore has to be set here as well.
    rotozoom_state want{};
    want.alfa = 128;
    want.zms1 = want.zms2 = 128;
    EXPECT_EQ(std::memcmp(&inst(), &want, sizeof want), 0);
}

TEST_F(Rotozoom, ListLoadsEveryLineAndLogsThoseThatFail)
{
    source_data_tree tree;
    // A 2 x 1 32-bit TGA (top-left origin).
    const std::vector<uint8_t> colour = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28,
                                         1, 2, 3, 255, 4, 5, 6, 255};
    tree.put("rotozoom\\c.tga", colour);
    // Three picture lines: one in upper case ending in CR LF, one empty, one starting with "#".
    // The first must still find c.tga, so neither the letter case nor the carriage return may
    // reach the file lookup.
    tree.put("rotozoom\\list.txt", "C.TGA\r\n\n# missing.tga\n");
    world.add("other.tga", "browser", 4, 4, 0xFF000000u);
    world.add("grey_other.tga", "browser", 4, 4, 0x10u, 1);
    log_capture log;
    // Two of the three pictures fail, yet the load as a whole succeeds: a bad line costs only its
    // own picture.
    ASSERT_TRUE(deck.load("rotozoom"));
    // An empty line and a "#" line are picture names too; neither loads.
    EXPECT_TRUE(log.has("error loading rotozoom picture rotozoom\\"));
    EXPECT_TRUE(log.has("error loading rotozoom picture rotozoom\\# missing.tga"));
    // other.tga was registered before the load but is not counted yet. Pictures of other owners
    // join only with the all-loaded message below.
    ASSERT_EQ(source_picture_count(rotozoom_pictures), 1);
    EXPECT_EQ(imgcache_name_of(rotozoom_pictures.entries[0]), std::string("rotozoom\\c.tga"));
    deck.send(module_msg_all_loaded);
    ASSERT_EQ(source_picture_count(rotozoom_pictures), 2); // the other owner's 32-bit picture only
    // Width 4 tells other.tga from c.tga, which is 2 wide. The source's own picture keeps position
    // 0 and is not added a second time.
    EXPECT_EQ(rotozoom_pictures.entries[1]->width, 4);

    // Message 14: announced 32-bit pictures join; grey ones and other kinds do not.
    picture *late = world.add("late.tga", "browser", 3, 3, 0xFF000000u);
    picture *late_grey = world.add("late_grey.tga", "browser", 3, 3, 0x10u, 1);
    // pic_kind starts at 0, the accepted kind, so late_grey is refused for being grey and for
    // nothing else.
    module_msg m{};
    m.pic = late_grey;
    deck.send(module_msg_picture_news, m);
    m.pic = late;
    // Now the picture is a fitting one and only the kind is wrong. The count is checked once after
    // both sends, and must still be 2.
    m.pic_kind = 1;
    deck.send(module_msg_picture_news, m);
    EXPECT_EQ(source_picture_count(rotozoom_pictures), 2);
    m.pic_kind = 0;
    deck.send(module_msg_picture_news, m);
    ASSERT_EQ(source_picture_count(rotozoom_pictures), 3);
    // The list holds the announced picture itself at its end, so positions already stored in p1
    // and p2 keep their meaning.
    EXPECT_EQ(rotozoom_pictures.entries[2], late);
}

TEST_F(Rotozoom, KeysWrapWithinTheListAndTheBlends)
{
    // The pictures are added before start() because the list is gathered there. Three of them give
    // positions 0 to 2.
    for (int i = 0; i < 3; ++i)
        world.add(("p" + std::to_string(i)).c_str(), "browser", 4, 4, 0xFF000000u);
    start();
    // Each row gives the key, the values before it and the values wanted after it. Q and W step p1
    // down and up, A and S do so for p2, Z and X for blend. With three pictures Q takes 0 to 2 and
    // W takes 2 to 0; blend has ten values, so Z takes 0 to 9 and X takes 9 to 0.
    struct {
        uint8_t key;
        int32_t p1, p2, blend;
        int32_t want_p1, want_p2, want_blend;
    } cases[] = {
        {'Q', 0, 0, 0, 2, 0, 0}, {'W', 2, 0, 0, 0, 0, 0}, {'W', 0, 0, 0, 1, 0, 0}, {'A', 0, 0, 0, 0, 2, 0},
        {'S', 0, 2, 0, 0, 0, 0}, {'Z', 0, 0, 0, 0, 0, 9}, {'X', 0, 0, 9, 0, 0, 0}, {'X', 0, 0, 3, 0, 0, 4},
    };
    // All three fields are set before each key, so no row depends on the one before, and all three
    // are checked after it to show that a key moves only its own field.
    for (const auto &c : cases) {
        inst().p1 = c.p1;
        inst().p2 = c.p2;
        inst().blend = c.blend;
        deck.key_down(c.key);
        EXPECT_EQ(inst().p1, c.want_p1) << c.key;
        EXPECT_EQ(inst().p2, c.want_p2) << c.key;
        EXPECT_EQ(inst().blend, c.want_blend) << c.key;
    }
    // p1 is 0 here, so a plain Q would wrap it to 2. With the left Ctrl key held it must stay.
    deck.key_down('Q', source_deck::lctrl);
    EXPECT_EQ(inst().p1, 0);
}

TEST_F(Rotozoom, KeysOnAnEmptyListChangeNothing)
{
    // Without a picture there is no last position to wrap to, so the indices must not leave 0.
    start();
    for (uint8_t key : {'Q', 'W', 'A', 'S', 'Z', 'X'})
        deck.key_down(key);
    EXPECT_EQ(inst().p1, 0);
    EXPECT_EQ(inst().p2, 0);
    EXPECT_EQ(inst().blend, 0);
}

TEST_F(Rotozoom, StateLinesAreHeldToTheirRangesAndPicturesTakenByNameOrPosition)
{
    world.add("one.tga", "browser", 4, 4, 0xFF000000u);
    world.add("two.tga", "browser", 4, 4, 0xFF000000u);
    world.add("three.tga", "browser", 4, 4, 0xFF000000u);
    start();
    world.add("late.tga", "browser", 4, 4, 0xFF000000u); // registered, not in the list
    log_capture log;
    // zms1 stops at 1, not 0, because its range starts there. Spaces around a number are ignored,
    // text without digits counts as 0, "7,8" is read up to the second comma, and zms3, which names
    // no field, is passed over without a log line.
    deck.read_lines({"blend,42", "alfa,-300", "zms1,-128", "adir1,256", "adir2,3", "anp2, 4000 ", "x1,abc",
                     "p2,three.tga", "p1,late.tga", "y2,7,8", "zms3,5"});
    const rotozoom_state &s = inst();
    EXPECT_EQ(s.blend, 9);
    EXPECT_EQ(s.alfa, 0);
    EXPECT_EQ(s.zms1, 1);
    EXPECT_EQ(s.adir1, 0); // the low 8 bits of 256
    EXPECT_EQ(s.adir2, 3);
    EXPECT_EQ(s.anp2, 4000);
    EXPECT_EQ(s.x1, 0);
    EXPECT_EQ(s.p2, 2);
    EXPECT_EQ(s.p1, 0); // registered outside the list: unchanged, nothing logged
    EXPECT_EQ(s.y2, 7);
    EXPECT_TRUE(log.lines().empty());

    // A name the registry does not hold is logged, then tried as a list position.
    struct {
        const char *line;
        int32_t from, want;
        const char *logged;
    } cases[] = {
        {"p1,3", 1, 1, "Rotozoom: image1 3 not found"},
        {"p1,2", 0, 2, "Rotozoom: image1 2 not found"},
        {"p1,-1", 1, 1, "Rotozoom: image1 -1 not found"},
        {"p1,abc", 1, 0, "Rotozoom: image1 abc not found"},
        {"p2,1", 0, 1, "Rotozoom: image2 1 not found"},
    };
    // The list holds positions 0 to 2. So 3 and -1 leave the index at its starting value, 2 is
    // taken, and "abc" reads as 0, which is a valid position and replaces the 1.
    for (const auto &c : cases) {
        inst().p1 = inst().p2 = c.from;
        // Clearing first makes sure that the message found below comes from this line and not from
        // an earlier one.
        log.clear();
        deck.read_line(c.line);
        EXPECT_EQ(c.line[1] == '1' ? inst().p1 : inst().p2, c.want) << c.line;
        EXPECT_TRUE(log.has(c.logged)) << c.line;
    }
}

TEST_F(Rotozoom, EveryNumberLineIsHeldToItsPanelRangeAndRendersSafely)
{
    world.add("one.tga", "browser", 40, 24, 0xFF102030u);
    world.add("two.tga", "browser", 4, 4, 0xFF405060u);
    start();
    // These are 22 of the 26 state lines. The other four follow different rules: p1 and p2 are
    // looked up as pictures, adir1 and adir2 keep their low 8 bits.
    const line_range ranges[] = {
        {"blend", 0, 9},       {"alfa", 0, 255},    {"alfa_t", 0, 50000}, {"alfa_a", 0, 255},
        {"ans1", 0, 256},      {"anp1", 0, 100000}, {"ant1", 0, 50000},   {"ana1", 0, 256},
        {"ans2", 0, 256},      {"anp2", 0, 100000}, {"ant2", 0, 50000},   {"ana2", 0, 256},
        {"zms1", 1, 256},      {"zmt1", 0, 50000},  {"zma1", 0, 256},     {"zms2", 1, 256},
        {"zmt2", 0, 50000},    {"zma2", 0, 256},    {"x1", -1024, 1024},  {"y1", -1024, 1024},
        {"x2", -1024, 1024},   {"y2", -1024, 1024},
    };
    // The two pictures differ in size and adir2 differs from adir1, so the two layers do not run
    // with the same settings.
    deck.read_lines({"p1,one.tga", "p2,two.tga", "adir2,1"});
    expect_lines_clamped(env, deck, ranges);
}

TEST_F(Rotozoom, WritesTwentySixLinesThatReadBack)
{
    world.add("one.tga", "browser", 4, 4, 0xFF000000u);
    world.add("two.tga", "browser", 4, 4, 0xFF000000u);
    start();
    rotozoom_state &s = inst();
    s.blend = 7;
    s.alfa_t = 1000;
    s.p2 = 1;
    s.adir1 = 255;
    s.ana2 = 9;
    s.zma2 = 44;
    s.y2 = -1024;
    const std::vector<std::string> lines = deck.write_state();
    // The order of the lines is part of the format: the next test finds p1 and p2 at positions 4
    // and 5. Pictures are written by name, so the value 1 in p2 becomes "two.tga".
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "blend,7",  "alfa,128", "alfa_t,1000", "alfa_a,0", "p1,one.tga", "p2,two.tga", "ans1,0",
                         "adir1,255", "anp1,0",  "ant1,0",      "ana1,0",   "ans2,0",     "adir2,0",    "anp2,0",
                         "ant2,0",   "ana2,9",   "zms1,128",    "zmt1,0",   "zma1,0",     "zms2,128",   "zmt2,0",
                         "zma2,44",  "x1,0",     "y1,0",        "x2,0",     "y2,-1024"}));
    // s refers to the live instance, which the reset overwrites, so the comparison needs a copy
    // taken before it.
    const rotozoom_state before = s;
    deck.reset();
    deck.read_lines(lines);
    EXPECT_EQ(std::memcmp(&before, &inst(), sizeof before), 0);
}

TEST_F(Rotozoom, EmptyListOrAnIndexOutsideItWritesUnknown)
{
    start();
    std::vector<std::string> lines = deck.write_state();
    EXPECT_EQ(lines[4], "p1,unknown");
    EXPECT_EQ(lines[5], "p2,unknown");
    world.add("one.tga", "browser", 4, 4, 0xFF000000u);
    // This message brings one.tga into the list, which makes 0 the only valid index. -3 lies below
    // it and 1 is just past the end.
    deck.send(module_msg_all_loaded);
    inst().p1 = -3;
    inst().p2 = 1;
    lines = deck.write_state();
    EXPECT_EQ(lines[4], "p1,unknown");
    EXPECT_EQ(lines[5], "p2,unknown");
}

TEST_F(Rotozoom, PanelsHoldTheTwentyTwoItemsBoundToTheWorkingState)
{
    start();
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
#define F(field) offsetof(rotozoom_state, field)
    // Go by the offset, not by the label: "zms" stands on both the zms and the zma faders, "rot"
    // on ans and "ans" on ana. The second layer repeats the first with 10 added to the second
    // number.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_xy_pad, 1, 0},
        {item_fader, 10, 0, "anp", F(anp1), 3, 0, 100000},
        {item_toggle, 10, 9, "dir1", F(adir1)},
        {item_fader, 14, 0, "rot", F(ans1), 3, 0, 256},
        {item_fader, 18, 0, "ant", F(ant1), 3, 0, 50000},
        {item_fader, 22, 0, "ans", F(ana1), 3, 0, 256},
        {item_fader, 26, 0, "zms", F(zms1), 3, 1, 256},
        {item_fader, 30, 0, "zmt", F(zmt1), 3, 0, 50000},
        {item_fader, 34, 0, "zms", F(zma1), 3, 0, 256},
        {item_fader, 38, 0, "al", F(alfa), 2, 0, 255},
        {item_fader, 41, 0, "aT", F(alfa_t), 2, 0, 50000},
        {item_fader, 44, 0, "aA", F(alfa_a), 2, 0, 255},
        {item_xy_pad, 1, 10},
        {item_fader, 10, 10, "anp", F(anp2), 3, 0, 100000},
        {item_toggle, 10, 19, "dir2", F(adir2)},
        {item_fader, 14, 10, "rot", F(ans2), 3, 0, 256},
        {item_fader, 18, 10, "ant", F(ant2), 3, 0, 50000},
        {item_fader, 22, 10, "ans", F(ana2), 3, 0, 256},
        {item_fader, 26, 10, "zms", F(zms2), 3, 1, 256},
        {item_fader, 30, 10, "zmt", F(zmt2), 3, 0, 50000},
        {item_fader, 34, 10, "zms", F(zma2), 3, 0, 256},
    };
#undef F
    // The two panels are separate objects, but both must match the same rows and point into the
    // same working state.
    for (panel *p : panels) {
        EXPECT_STREQ(p->name, "BLACK");
        expect_panel_items(p, rows, &rotozoom_working);
    }
    // The pads: 65 x 65 over -1024..1024 each, bound to x1, y1 and x2, y2.
    const auto *pad1 = static_cast<const xy_pad_item *>(panel_item_at(panels[0], 1)->descriptor);
    // Items count from 0 in the order of the rows, which puts the second pad at 13. The rows carry
    // no binding for the pads, so their descriptors are checked here.
    const auto *pad2 = static_cast<const xy_pad_item *>(panel_item_at(panels[0], 13)->descriptor);
    EXPECT_EQ(pad1->width, 65);
    EXPECT_EQ(pad1->x_min, -1024);
    EXPECT_EQ(pad1->y_max, 1024);
    EXPECT_EQ(pad1->x_default, 0);
    EXPECT_EQ(pad1->x_value, &rotozoom_working.x1);
    EXPECT_EQ(pad2->y_value, &rotozoom_working.y2);
}

} // namespace
