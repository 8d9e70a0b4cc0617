// The banner source: its answer, reset, typing, position, keys, state lines and panels.
#include "tests/sources/banner/banner_fixture.h"

#include "tests/support/line_ranges.h"
#include "tests/support/panel_expect.h"

namespace {

// Drives one banner deck with state lines, keys, messages and a clock set by hand, then compares
// its frame with pictures drawn straight by the TrueType layer. Lines and keys change the deck's
// own state, which the render reads, while the reset and close messages are checked on the
// module's working state. Most tests load this list, whose entries have the indices 0 to 2, the
// last one without a name. The clock has to be set before a "show", because that is when the start
// time is taken.
constexpr const char *two_banners = "1 hello.txt name=hi font=sans.ttf size=20\n"
                                    "2 two.txt name=two font=sans.ttf size=20\n"
                                    "3 hello.txt font=sans.ttf size=20\n";

// The 56 bytes are the fourteen fields of banner_state at four bytes each. Message 11, which
// builds the panels, is not in the list and has its own test below.
TEST_F(BannerTest, AnswersEveryMessageWithItsFiftySixByteWorkingState)
{
    load(two_banners);
    for (uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 0x100u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &banner_working) << code;
        EXPECT_EQ(answer.state_size, 56) << code;
    }
}

TEST_F(BannerTest, ResetAndCloseWriteTheDefaultsAndKeepStartsAndModes)
{
    load(two_banners);
    for (uint32_t code : {1u, 7u}) {
        // No field starts at its default, so a value that was not written shows up. The two
        // starts, 111 and 222, and the two modes, 2 and 1, are the ones that must survive.
        working() = banner_state{3, 111, 9, 8, 7, 2, 4, 222, 6, 5, 4, 1, 3, 2};
        deck.send(code);
        const banner_state &w = working();
        EXPECT_EQ(w.banner, -1) << code;
        EXPECT_EQ(w.start_ms, 111) << code;
        EXPECT_EQ(w.time_show, 5000) << code;
        EXPECT_EQ(w.pos_x, -1) << code;
        EXPECT_EQ(w.pos_y, -1) << code;
        EXPECT_EQ(w.mode, 2) << code;
        EXPECT_EQ(w.banner2, -1) << code;
        EXPECT_EQ(w.start2_ms, 222) << code;
        EXPECT_EQ(w.time2_show, 5000) << code;
        EXPECT_EQ(w.pos2_x, -1) << code;
        EXPECT_EQ(w.pos2_y, -1) << code;
        EXPECT_EQ(w.mode2, 1) << code;
        EXPECT_EQ(w.time_cycle, 60000) << code;
        EXPECT_EQ(w.time2_cycle, 60000) << code;
    }
}

// The table fits 1 + (size - 1) x elapsed / show, rounded down and held between 1 and size. For 21
// bytes at 2500 of 5000 ms that is 1 + 20 x 2500 / 5000 = 11, and at 4999 ms it is 1 + 19 = 20, so
// the last byte appears only when the time is up. A show time of 0 gives the whole text even with
// a negative elapsed time, and a size of 0 or less gives 0. In the last row the product is near
// 10^13, too large for 32 bits.
TEST(BannerTyping, BytesTypedAfterElapsedMilliseconds)
{
    struct {
        int32_t size;
        int64_t elapsed;
        int32_t show;
        int32_t bytes;
    } cases[] = {
        {21, 2500, 5000, 11}, {21, 0, 5000, 1},   {21, 4999, 5000, 20}, {21, 5000, 5000, 21},
        {21, 60000, 5000, 21}, {21, 0, 0, 21},    {21, -300, 5000, 1},  {21, -9000000000, 0, 21},
        {1, 10, 5000, 1},     {0, 2500, 5000, 0}, {-1, 2500, 5000, 0},  {1000000, 9999998, 9999999, 999999},
    };
    for (const auto &c : cases)
        EXPECT_EQ(banner_typed_bytes(c.size, c.elapsed, c.show), c.bytes)
            << c.size << " " << c.elapsed << " " << c.show;
}

// The start is 1000 and the show time the default 5000, so clock 3500 means 2500 ms elapsed and 11
// bytes. At 9000 exactly 8000 ms have passed, which equals the cycle and does not restart it yet.
TEST_F(BannerTest, TheFirstBannerTypesInStaysAndCyclesAtTheBottomCentre)
{
    load(two_banners);
    env.set_clock(1000);
    deck.read_line("banner,hi");
    deck.read_line("time_cycle,8000");
    deck.read_line("show");
    EXPECT_EQ(instance().mode, 1);
    EXPECT_EQ(instance().start_ms, 1000);
    struct {
        int32_t clock;
        int32_t bytes;
    } steps[] = {{1000, 1}, {3500, 11}, {6000, 21}, {9000, 21}};
    for (const auto &s : steps) {
        env.set_clock(s.clock);
        deck.render();
        EXPECT_TRUE(typed_at_bottom(s.bytes)) << s.clock;
    }
    // More than the cycle after the start: this frame still whole, the typing starts anew.
    env.set_clock(9001);
    // This render changes the state: 8001 ms exceed the cycle, so it moves start_ms to 9001. The
    // next frame at 11501 is therefore 2500 ms into the new run and shows 11 bytes again.
    deck.render();
    EXPECT_EQ(instance().start_ms, 9001);
    env.set_clock(11501);
    deck.render();
    EXPECT_TRUE(typed_at_bottom(11));
}

// The clock goes back from 5000 to 100, so the elapsed time is -4900 ms. It must count as the very
// beginning, not as a negative number of bytes.
TEST_F(BannerTest, AClockBeforeTheStartShowsTheFirstByte)
{
    load(two_banners);
    env.set_clock(5000);
    deck.read_line("banner,hi");
    deck.read_line("show");
    env.set_clock(100);
    deck.render();
    EXPECT_TRUE(typed_at_bottom(1));
}

TEST_F(BannerTest, ATimeShowOfZeroShowsTheWholeTextAtItsPosition)
{
    load(two_banners);
    // The banner has to be chosen before the position lines, since choosing one by name puts pos_x
    // and pos_y back to -1.
    deck.read_line("banner,hi");
    deck.read_line("time_show,-5");
    EXPECT_EQ(instance().time_show, 0);
    deck.read_line("pos_x,17");
    deck.read_line("pos_y,-3");
    deck.read_line("show");
    deck.render();
    picture_holder p{expected_picture(text21, 21)};
    // Only -1 stands for the automatic place. With -3 the picture starts three rows above the
    // frame, so its first three rows are cut off and the fourth lands on row 0.
    EXPECT_TRUE(frame_shows(p.pic, 17, -3));
    // Far outside the frame, held to the panel's right end: clipped away.
    deck.read_line("pos_x,5000");
    EXPECT_EQ(instance().pos_x, 1920);
    deck.fill(0xFFFFFFFFu);
    deck.render();
    for (int32_t i = 0; i < W * H; ++i)
        ASSERT_EQ(deck.frame()[i], 0u) << i;
    // The pixel just behind the frame keeps its fill, so clipping a picture far to the right
    // writes nothing past the end.
    EXPECT_EQ(deck.frame()[W * H], 0xFFFFFFFFu);
}

TEST_F(BannerTest, EveryNumberLineIsHeldToItsRangeAndDrawsSafely)
{
    load(two_banners);
    // Both banners are chosen and shown first, so that the positions and times of each are in use
    // while the numbers are tried.
    deck.read_lines({"banner,hi", "banner2,two", "show", "show2"});
    // The times' own clamp; the places the panel's.
    const line_range ranges[] = {
        {"time_show", 0, 9999999},   {"time2_show", 0, 9999999}, {"time_cycle", 0, 9999999},
        {"time2_cycle", 0, 9999999}, {"pos_x", -100, 1920},      {"pos_y", -100, 1080},
        {"pos2_x", -100, 1920},      {"pos2_y", -100, 1080},
    };
    expect_lines_clamped(env, deck, ranges);
}

TEST_F(BannerTest, TheSecondBannerFollowsAnyShowModeAndCoversTheFirst)
{
    load(two_banners);
    deck.read_line("banner,hi");
    deck.read_line("banner2,two");
    deck.read_line("time_show,0");
    deck.read_line("time2_show,0");
    deck.read_line("pos2_x,4");
    deck.read_line("pos2_y,5");
    // S without Ctrl shows both banners at once; no "show2" line is needed.
    deck.key_down('S');
    EXPECT_EQ(instance().mode2, 1);
    deck.render();
    picture_holder first{expected_picture(text21, 21)};
    picture_holder second{expected_picture("AB\nCD", 5)};
    const int32_t fx = (W - first.pic.width) / 2, fy = H - first.pic.height - 1;
    for (int32_t y = 0; y < H; y += 3)
        for (int32_t x = 0; x < W; x += 3) {
            // The expected pixel is built in drawing order: black, then the first picture, then
            // the second, whose box replaces what lies under it, dark pixels included. A grey byte
            // such as 0x80 becomes 0x00808080. Every third column and row is sampled.
            uint32_t expect = 0;
            if (x >= fx && y >= fy && x < fx + first.pic.width && y < fy + first.pic.height)
                expect = first.pic.pixels[(y - fy) * first.pic.width + x - fx] * 0x010101u;
            if (x >= 4 && y >= 5 && x < 4 + second.pic.width && y < 5 + second.pic.height)
                expect = second.pic.pixels[(y - 5) * second.pic.width + x - 4] * 0x010101u;
            ASSERT_EQ(deck.pixel(x, y), expect) << x << "," << y;
        }
    // H hides the first; the second stays.
    deck.key_down('H', source_deck::lctrl);
    EXPECT_EQ(instance().mode, 2);
    deck.render();
    EXPECT_TRUE(frame_shows(second.pic, 4, 5));
}

TEST_F(BannerTest, ADigitSelectsABannerAndStopsTheDisplayUntilShown)
{
    load(two_banners);
    // An odd value set by hand, so that the return to 5000 below can only come from the key.
    instance().time_show = 7;
    deck.read_line("show");
    // '2' is matched against the key of the list line, not used as an index: it belongs to the
    // second line, index 1. The selection also sets the mode to 0, so the render draws nothing
    // until S is pressed.
    deck.key_down('2');
    EXPECT_EQ(instance().banner, 1);
    EXPECT_EQ(instance().mode, 0);
    EXPECT_EQ(instance().time_show, 5000);
    EXPECT_EQ(instance().time2_show, 5000);
    deck.fill(0xFFFFFFFFu);
    deck.render();
    for (int32_t i = 0; i < W * H; ++i)
        ASSERT_EQ(deck.frame()[i], 0u) << i;
    // With Ctrl no banner is chosen; letters match no key (the list is lower case); S shows.
    deck.key_down('1', source_deck::rctrl);
    deck.key_down('X');
    deck.key_up('1');
    EXPECT_EQ(instance().banner, 1);
    // The clock is moved first, so that 777 in both starts proves S took the time at the key
    // press.
    env.set_clock(777);
    deck.key_down('S', source_deck::lctrl);
    EXPECT_EQ(instance().mode, 1);
    EXPECT_EQ(instance().start_ms, 777);
    EXPECT_EQ(instance().start2_ms, 777);
    EXPECT_EQ(working().mode, 0); // keys reach the deck, not the working state
}

TEST_F(BannerTest, StateLinesRoundTripAndEndWithShowAndShow2)
{
    load(two_banners);
    // Three numbers lie outside their range and come back clamped: 20000000 as 9999999, -1 as 0
    // and 40000 as 1080.
    deck.read_lines({"banner,two", "banner2,hi", "time_show,1234", "time2_show,20000000", "time_cycle,3000",
                     "time2_cycle,-1", "pos_x,10", "pos_y,20", "pos2_x,-30", "pos2_y,40000"});
    // The name lines are written before the positions. In the other order, reading the lines back
    // would lose pos_x and pos_y, because choosing a banner by name resets them. Both show lines
    // are written although no show was read here.
    EXPECT_EQ(deck.write_state(),
              (std::vector<std::string>{"banner,two", "banner2,hi", "time_show,1234", "time2_show,9999999",
                                        "time_cycle,3000", "time2_cycle,0", "pos_x,10", "pos_y,20", "pos2_x,-30",
                                        "pos2_y,1080", "show", "show2"}));
    // Selecting by name puts the banner back at the bottom centre; no match changes nothing.
    deck.read_line("BANNER , Hi ");
    EXPECT_EQ(instance().banner, 0);
    EXPECT_EQ(instance().pos_x, -1);
    EXPECT_EQ(instance().pos_y, -1);
    deck.read_line("banner2,nobody");
    EXPECT_EQ(instance().banner2, 0);
    EXPECT_EQ(instance().pos2_x, -30);
    // An empty name picks the first banner without one.
    deck.read_line("banner,");
    // Index 2 is the third list line, the only one without a name= option.
    EXPECT_EQ(instance().banner, 2);
    env.set_clock(4321);
    deck.read_line("show2");
    EXPECT_EQ(instance().mode2, 1);
    EXPECT_EQ(instance().start2_ms, 4321);
    // "load" adds a banner.
    deck.read_line("load,4 hello.txt name=more");
    EXPECT_EQ(banner_count, 4);
    deck.read_line("banner,more");
    EXPECT_EQ(instance().banner, 3);
}

TEST_F(BannerTest, ADeckWithoutABannerWritesNoNameLine)
{
    load(two_banners);
    std::vector<std::string> lines = deck.write_state();
    // Eight number lines and the two show lines; an index of -1 adds no name line.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "time_show,5000");
    EXPECT_EQ(lines.back(), "show2");
    // Read back into a deck showing banner 1: it keeps its choice.
    instance().banner = 1;
    // With no name line among them, the lines leave the choice of the reading deck alone.
    deck.read_lines(lines);
    EXPECT_EQ(instance().banner, 1);
    instance().banner = -1;
    instance().banner2 = 0;
    lines = deck.write_state();
    EXPECT_EQ(lines[0], "banner2,hi");
    EXPECT_EQ(lines[1], "time_show,5000");
}

TEST_F(BannerTest, TwoPanelsBannerWithTheBannerRangeOfTheList)
{
    load(two_banners);
    const auto panels = deck.build_panels();
    // The index fields end at 2 because the list has three entries, and they start at -1 for no
    // banner. The time faders cover less than the state lines accept: t1 stops at 10000 where
    // time_show takes up to 9999999, and c1 starts at 1000 where time_cycle goes down to 0.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_int, 1, 0, "-banner", offsetof(banner_state, banner), 0, -1, 2},
        {item_int, 1, 1, "-banner2", offsetof(banner_state, banner2), 0, -1, 2},
        {item_fader, 13, 0, "x ", offsetof(banner_state, pos_x), 2, -100, 1920},
        {item_fader, 16, 0, "y ", offsetof(banner_state, pos_y), 2, -100, 1080},
        {item_fader, 13, 11, "x2", offsetof(banner_state, pos2_x), 2, -100, 1920},
        {item_fader, 16, 11, "y2", offsetof(banner_state, pos2_y), 2, -100, 1080},
        {item_fader, 20, 1, "t1", offsetof(banner_state, time_show), 2, 0, 10000},
        {item_fader, 20, 11, "t2", offsetof(banner_state, time2_show), 2, 0, 10000},
        {item_fader, 24, 1, "c1", offsetof(banner_state, time_cycle), 2, 1000, 60000},
        {item_fader, 24, 11, "c2", offsetof(banner_state, time2_cycle), 2, 1000, 60000},
    };
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    for (panel *p : panels) {
        EXPECT_STREQ(p->name, "BANNER");
        EXPECT_EQ(p->has_copies, 1);
        // The offsets in the rows are resolved against banner_working, so the panel controls edit
        // the working state and not a deck's own.
        expect_panel_items(p, rows, &banner_working);
    }
}

} // namespace
