// alfapic: its answer, picture list, keys, moves, state lines and panels.
#include "tests/sources/alfapic/alfapic_fixture.h"
#include "tests/support/line_ranges.h"

#include "gui/panel.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Alfapic = AlfapicTest;

// The answer is the same for each code tried, up to 0x1FF, so a caller can find the state and its
// size from whichever message it sends.
TEST_F(Alfapic, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 11u, 13u, 14u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &alfapic_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(alfapic_state))) << code;
    }
}

TEST_F(Alfapic, ResetSetsTheDefaults)
{
    // The pattern differs from each default checked below, so a field that reset leaves alone
    // fails its check instead of passing by luck.
    std::memset(&alfapic_working, 0x5A, sizeof alfapic_working);
    deck.reset();
    const alfapic_state &d = inst();
    EXPECT_EQ(d.on1, 1);
    EXPECT_EQ(d.on2, 1);
    EXPECT_EQ(d.int1_lin, 1);
    EXPECT_EQ(d.int2_lin, 1);
    EXPECT_EQ(d.alfa1, 255);
    EXPECT_EQ(d.alfa2, 255);
    EXPECT_EQ(d.roto1_scale, 102);
    EXPECT_EQ(d.roto2_scale, 102);
    EXPECT_EQ(d.level, 0);
    EXPECT_EQ(d.blend_mode, 0);
    EXPECT_EQ(d.xx1, 0);
    EXPECT_EQ(d.start2, 0);
    EXPECT_EQ(d.overlay, 0);
}

TEST_F(Alfapic, ListLoadsGreyAndColourPicturesAndLogsTheMissingOne)
{
    source_data_tree tree;
    // A 2 x 1 32-bit TGA (top-left origin) and a 1 x 1 grey one.
    const std::vector<uint8_t> colour = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28,
                                         1, 2, 3, 255, 4, 5, 6, 255};
    const std::vector<uint8_t> grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 77};
    tree.put("alfapic\\c.tga", colour);
    tree.put("alfapic\\g.tga", grey);
    // The list mixes upper and lower case names and both kinds of line end; C.TGA must still find
    // c.tga.
    tree.put("alfapic\\list.txt", "C.TGA\r\nmissing.tga\ng.tga\n");
    // Two pictures of another owner, one 32-bit and one grey, show which kind is taken over from
    // outside the list.
    world.add("other.tga", "browser", 4, 4, 0xFF000000u);
    world.add("grey_other.tga", "browser", 4, 4, 0x10u, 1);
    log_capture log;
    ASSERT_TRUE(deck.load("alfapic"));
    EXPECT_TRUE(log.has("error loading alfapic picture alfapic\\missing.tga"));
    deck.send(module_msg_all_loaded);
    // Two files from the list and one picture of the other owner make 3. The missing file leaves
    // no gap, so g.tga has index 1, and the listed pictures come before the other owner's.
    ASSERT_EQ(source_picture_count(alfapic_pictures), 3);
    EXPECT_EQ(alfapic_pictures.entries[0]->type, 2);
    EXPECT_EQ(alfapic_pictures.entries[0]->width, 2);
    EXPECT_EQ(alfapic_pictures.entries[1]->type, 1);
    EXPECT_EQ(alfapic_pictures.entries[1]->pixels[0], 77);
    EXPECT_EQ(alfapic_pictures.entries[2]->width, 4); // the other owner's 32-bit picture only
    deck.reset();
    // The state lines name the picture rather than its index, so index 1 must come out as the path
    // of g.tga.
    inst().pic2 = 1;
    const std::vector<std::string> lines = deck.write_state();
    ASSERT_EQ(lines.size(), 55u);
    EXPECT_EQ(lines[9], "pic1,alfapic\\c.tga");
    EXPECT_EQ(lines[26], "pic2,alfapic\\g.tga");
}

TEST_F(Alfapic, KeysWrapWithinTheListAndTheBlends)
{
    // Five pictures give the indices 0 to 4, so a step back from 0 must land on 4.
    for (int i = 0; i < 5; ++i)
        world.add(("p" + std::to_string(i)).c_str(), "browser", 4, 4, 0xFF000000u);
    start();
    struct {
        uint8_t key;
        // The first pair is set before the key and the second expected after it. Each key must
        // also leave the other value alone: Q and W step picture 1, Z and X the blend, which wraps
        // between 0 and 9.
        int32_t pic1, blend, want_pic1, want_blend;
    } cases[] = {
        {'Q', 0, 0, 4, 0}, {'W', 4, 0, 0, 0}, {'W', 2, 0, 3, 0}, {'Z', 0, 0, 0, 9}, {'X', 0, 9, 0, 0}, {'X', 0, 3, 0, 4},
    };
    for (const auto &c : cases) {
        inst().pic1 = c.pic1;
        inst().blend = c.blend;
        deck.key_down(c.key);
        EXPECT_EQ(inst().pic1, c.want_pic1) << c.key;
        EXPECT_EQ(inst().blend, c.want_blend) << c.key;
    }
    inst().pic2 = 0;
    deck.key_down('A');
    EXPECT_EQ(inst().pic2, 4);
    deck.key_down('S');
    EXPECT_EQ(inst().pic2, 0);
    // The last case left pic1 at 0, so a Q that ignored the control key would show here as 4.
    deck.key_down('Q', source_deck::lctrl);
    EXPECT_EQ(inst().pic1, 0);
}

// With no entries there is no last index to wrap to: Q and A must leave 0 rather than step to -1.
TEST_F(Alfapic, PictureKeysOnAnEmptyListChangeNothing)
{
    start();
    for (uint8_t key : {'Q', 'W', 'A', 'S'})
        deck.key_down(key);
    EXPECT_EQ(inst().pic1, 0);
    EXPECT_EQ(inst().pic2, 0);
}

// Moves: picture 1's fields with lin, start, dur, still, fade; X only (Y follows the same
// code with the y fields).
TEST(AlfapicMove, LinearAndEasedPathsAtWorkedTimes)
{
    // A move goes from xx + xxs to xx during dur, rests for still, then goes to xx + xxe during
    // fade. Both parts divide by their length plus one, so a length of 0 does not divide by zero:
    // at 1099 the entry has run 99 of 101 parts, 50 x 99 / 101 = 49, which gives 11. Fractions are
    // cut off, so 29.75 is expected as 29.
    struct {
        const char *what;
        uint8_t lin;
        int32_t xx, xxs, xxe, start, dur, still, fade, t;
        int32_t want;
    } cases[] = {
        {"all times 0: exit offset", 1, 10, 50, 7, 0, 0, 0, 0, 1, 17},
        {"before start: entry position", 1, 10, 50, 7, 1000, 100, 100, 100, 500, 60},
        {"between entry and exit: rest", 1, 10, 50, 7, 1000, 100, 100, 100, 1150, 10},
        {"linear at start + dur - 1", 1, 10, 50, 7, 1000, 100, 100, 100, 1099, 60 - 50 * 99 / 101},
        {"linear at start + dur", 1, 10, 50, 7, 1000, 100, 100, 100, 1100, 10},
        {"linear exit halfway", 1, 10, 50, 80, 0, 0, 0, 99, 50, 10 + 80 * 50 / 100},
        // r = 65536 x 50 / 101 = 32443: 100 - 100 sin(32443 pi / 131072) = 29.75.
        {"eased entry", 0, 0, 100, 0, 0, 100, 0, 0, 50, 29},
        // Exit: r = 32768 at half the fade of 65535: 100 - 100 sin(pi/2 + pi/4) = 29.3.
        {"eased exit", 0, 0, 0, 100, 0, 0, 0, 65535, 32768, 29},
        // 65536 x 50000 exceeds 32 bits: r = 32767, 1000 - 1000 sin(32767 pi / 131072) = 292.91.
        {"eased entry of 100000 ms", 0, 0, 1000, 0, 0, 100000, 0, 0, 50000, 292},
    };
    for (const auto &c : cases) {
        // The state starts as all zeros, so only the columns of the case shape the result.
        alfapic_state st{};
        st.int1_lin = c.lin;
        st.xx1 = c.xx;
        st.xx1s = c.xxs;
        st.xx1e = c.xxe;
        st.start1 = c.start;
        st.time1_dur = c.dur;
        st.time1_still = c.still;
        st.time1_fade = c.fade;
        EXPECT_EQ(alfapic_move(alfapic_layer_of(st, 1), c.t).x, c.want) << c.what;
    }
}

TEST(AlfapicMove, FarOffsetsAndTimesFromStateLinesStayInRange)
{
    // Time 0 lies before start2, so the result is the entry position, 2e9 + 2e9. The end of the
    // entry, start2 + time2_dur, is also 4e9; in 32 bits it would wrap to -294967296 and time 0
    // would seem to lie after it.
    alfapic_state st{};
    st.int2_lin = 1;
    st.xx2 = 2000000000;
    st.xx2s = 2000000000;
    st.start2 = 2000000000;
    st.time2_dur = 2000000000;
    const alfapic_point p = alfapic_move(alfapic_layer_of(st, 2), 0);
    EXPECT_EQ(p.x, INT32_MAX); // 4e9 held to the 32-bit range, not wrapped negative
}

TEST_F(Alfapic, StateLinesReadAsNumbersHeldToTheirRanges)
{
    world.add("one.tga", "browser", 4, 4, 0xFF000000u);
    world.add("two.tga", "browser", 4, 4, 0xFF000000u);
    start();
    // The list is built by start(), so this picture is known to the program but has no index here.
    world.add("late.tga", "browser", 4, 4, 0xFF000000u); // registered, not in the list
    log_capture log;
    // Values are held to their range before they are narrowed: overlay 300 becomes 255, where a
    // plain cut to a byte would give 44. A trailing s is ignored, text without digits reads as 0,
    // and an unknown key is skipped whatever its length.
    deck.read_lines({"clear_bg,5", "overlay,300", "on1,257", "roto2_scale,102s", "level,-40", "xx1,999999",
                     "blend_mode,2", "pic,two.tga", "pic2,late.tga", "roto1_time,abc",
                     "a_key_longer_than_any_of_the_module_keys_by_far,7"});
    const alfapic_state &s = inst();
    EXPECT_EQ(s.clear_bg, 1);
    EXPECT_EQ(s.overlay, 255);
    EXPECT_EQ(s.on1, 1);
    EXPECT_EQ(s.roto2_scale, 102);
    EXPECT_EQ(s.level, 0);
    EXPECT_EQ(s.xx1, 4096);
    // Unlike clear_bg, which is held to 1, blend_mode keeps a 2.
    EXPECT_EQ(s.blend_mode, 2);
    // The key pic sets picture 1, just as pic1 does.
    EXPECT_EQ(s.pic1, 1);
    EXPECT_EQ(s.pic2, 0);
    EXPECT_EQ(s.roto1_time, 0);
    // A picture that is registered but not in the list leaves the choice as it was without a
    // message; the names below, registered nowhere, are logged.
    EXPECT_TRUE(log.lines().empty());
    deck.read_lines({"pic1,nothing.tga", "pic2,nothing2.tga"});
    EXPECT_TRUE(log.has("Alfapic: image1 nothing.tga not found"));
    EXPECT_TRUE(log.has("Alfapic: image2 nothing2.tga not found"));
    // A name that is not found keeps the earlier choice instead of falling back to index 0.
    EXPECT_EQ(inst().pic1, 1);
}

TEST_F(Alfapic, EveryNumberLineIsHeldToItsPanelRangeAndRendersSafely)
{
    // One picture is wider than the frame and the other far smaller, so the offsets meet a picture
    // with columns to scroll and one without. The A byte of 0x80 adds a partly transparent source.
    world.add("wide.tga", "browser", 96, 80, 0x80406080u);
    world.add("small.tga", "browser", 8, 8, 0xFF102030u);
    start();
    // Each row is a key with its lowest and highest value. The bounds agree with the panel rows in
    // the panel test, so a change to a fader's range has to be made in both tables.
    const line_range ranges[] = {
        {"level", 0, 255},           {"blend", 0, 9},
        {"x1", 0, 1024},             {"y1", 0, 1024},
        {"xx1", -4096, 4096},        {"yy1", -4096, 4096},
        {"xx1s", -4096, 4096},       {"yy1s", -4096, 4096},
        {"xx1e", -4096, 4096},       {"yy1e", -4096, 4096},
        {"x1add", 0, 512},           {"x1addt", 0, 50000},
        {"y1add", 0, 512},           {"y1addt", 0, 50000},
        {"time1_dur", 0, 20000},     {"time1_still", 0, 20000},
        {"time1_fade", 0, 20000},    {"x2", 0, 1024},
        {"y2", 0, 1024},             {"xx2", -4096, 4096},
        {"yy2", -4096, 4096},        {"xx2s", -4096, 4096},
        {"yy2s", -4096, 4096},       {"xx2e", -4096, 4096},
        {"yy2e", -4096, 4096},       {"x2add", 0, 512},
        {"x2addt", 0, 50000},        {"y2add", 0, 512},
        {"y2addt", 0, 50000},        {"time2_dur", 0, 20000},
        {"time2_still", 0, 20000},   {"time2_fade", 0, 20000},
        {"alfa1", 0, 255},           {"alfa2", 0, 255},
        {"roto1_time", 0, 50000},    {"roto1_angle", 0, 1024},
        {"roto1_angle_add", 0, 50000}, {"roto1_time_angle", 0, 1024},
        {"roto1_scale", 0, 1024},    {"roto2_time", 0, 50000},
        {"roto2_angle", 0, 1024},    {"roto2_angle_add", 0, 50000},
        {"roto2_time_angle", 0, 1024}, {"roto2_scale", 0, 1024},
    };
    // Picture 1 rotozoomed over a plain picture 2, eased, blended; then the other way round.
    deck.read_lines({"pic1,small.tga", "pic2,wide.tga", "roto1,1", "blend_mode,1", "int1_lin,0", "int2_lin,0"});
    expect_lines_clamped(env, deck, ranges);
    deck.read_lines({"pic1,wide.tga", "pic2,small.tga", "roto1,0", "roto2,1", "int1_lin,1", "int2_lin,1"});
    expect_lines_clamped(env, deck, ranges);
}

TEST_F(Alfapic, WritesFiftyFiveLinesThatReadBack)
{
    world.add("one.tga", "browser", 4, 4, 0xFF000000u);
    start();
    // A time, a negative offset and a cleared toggle are changed. int2_lin is 1 after a reset, so
    // its 0 survives only if zeros are written out too.
    inst().roto1_time = 5000;
    inst().yy2e = -12;
    inst().int2_lin = 0;
    const std::vector<std::string> lines = deck.write_state();
    ASSERT_EQ(lines.size(), 55u);
    // These are taken by position, so a new line put in the middle moves the later indices and
    // breaks this check even when its text is right.
    const std::vector<std::string> some = {lines[0], lines[1], lines[9], lines[25], lines[26], lines[42], lines[43], lines[45], lines[54]};
    EXPECT_EQ(some, (std::vector<std::string>{"overlay,0", "clear_bg,0", "pic1,one.tga", "int1_lin,1", "pic2,one.tga",
                                              "int2_lin,0", "alfa1,255", "roto1_time,5000s", "roto2_scale,102s"}));
    EXPECT_EQ(lines[34], "yy2e,-12");
    const alfapic_state before = inst();
    // The reset wipes the changed values, so they can only come back through the lines.
    deck.reset();
    deck.read_lines(lines);
    // The whole struct is compared, so a field without a state line must also have the same value
    // after a reset as it had before. Such a field, if added and changed here, would fail this
    // test.
    EXPECT_EQ(std::memcmp(&before, &inst(), sizeof before), 0);
}

TEST_F(Alfapic, PanelsHoldTheFiftyOneItemsBoundToTheWorkingState)
{
    start();
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    // Each deck has its own panel, yet both are checked against the same working state below.
    EXPECT_NE(panels[0], panels[1]);
// A row stores the distance of its field from the start of the state, and the check adds that to
// the address of alfapic_working. Moving a field in the struct therefore needs no change here.
#define F(field) offsetof(alfapic_state, field)
    // Rows without a field, such as the pads, are matched without a binding. The two layers share
    // their labels, so only position and field tell them apart: "I" is time1_dur at 33, 0 and
    // time2_dur at 33, 11. The pic1, pic2 and blend fields have no row of their own; the keys step
    // them.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_toggle, 40, 21, "cb", F(clear_bg)},
        {item_xy_pad, 1, 0},
        {item_fader, 10, 0, "a", F(alfa1), 1, 0, 255},
        {item_xy_pad, 1, 11},
        {item_fader, 10, 11, "a", F(alfa2), 1, 0, 255},
        {item_fader, 27, 0, "x", F(xx1), 1, -4096, 4096},
        {item_fader, 28, 0, "y", F(yy1), 1, -4096, 4096},
        {item_fader, 30, 0, "X", F(xx1s), 1, -4096, 4096},
        {item_fader, 31, 0, "Y", F(yy1s), 1, -4096, 4096},
        {item_fader, 33, 0, "I", F(time1_dur), 1, 0, 20000},
        {item_fader, 35, 0, "S", F(time1_still), 1, 0, 20000},
        {item_fader, 37, 0, "E", F(time1_fade), 1, 0, 20000},
        {item_fader, 38, 0, "X", F(xx1e), 1, -4096, 4096},
        {item_fader, 39, 0, "Y", F(yy1e), 1, -4096, 4096},
        {item_label_list, 27, 9, "#09#>r< #09#>t< #09#>r< #09#>t<"},
        {item_toggle, 37, 9, "lin", F(int1_lin)},
        {item_toggle, 37, 20, "lin", F(int2_lin)},
        {item_fader, 41, 0, "x+", F(x1addt), 1, 0, 50000},
        {item_fader, 42, 0, "", F(x1add), 1, 0, 512},
        {item_fader, 44, 0, "y+", F(y1addt), 1, 0, 50000},
        {item_fader, 45, 0, "", F(y1add), 1, 0, 512},
        {item_fader, 27, 11, "x", F(xx2), 1, -4096, 4096},
        {item_fader, 28, 11, "y", F(yy2), 1, -4096, 4096},
        {item_fader, 30, 11, "X", F(xx2s), 1, -4096, 4096},
        {item_fader, 31, 11, "Y", F(yy2s), 1, -4096, 4096},
        {item_fader, 33, 11, "I", F(time2_dur), 1, 0, 20000},
        {item_fader, 35, 11, "S", F(time2_still), 1, 0, 20000},
        {item_fader, 37, 11, "E", F(time2_fade), 1, 0, 20000},
        {item_fader, 38, 11, "X", F(xx2e), 1, -4096, 4096},
        {item_fader, 39, 11, "Y", F(yy2e), 1, -4096, 4096},
        {item_fader, 41, 11, "x+", F(x2addt), 1, 0, 50000},
        {item_fader, 42, 11, "", F(x2add), 1, 0, 512},
        {item_fader, 44, 11, "y+", F(y2addt), 1, 0, 50000},
        {item_fader, 45, 11, "", F(y2add), 1, 0, 512},
        {item_toggle, 1, 10, "on1", F(on1)},
        {item_toggle, 8, 10, "rot", F(roto1)},
        {item_fader, 12, 0, "ra", F(roto1_angle), 2, 0, 1024},
        {item_fader, 15, 0, "a+", F(roto1_angle_add), 2, 0, 50000},
        {item_fader, 18, 0, "rt", F(roto1_time), 2, 0, 50000},
        {item_fader, 21, 0, "an", F(roto1_time_angle), 2, 0, 1024},
        {item_fader, 24, 0, "sc", F(roto1_scale), 2, 0, 1024},
        {item_toggle, 1, 21, "on2", F(on2)},
        {item_toggle, 8, 21, "rot", F(roto2)},
        {item_fader, 12, 11, "ra", F(roto2_angle), 2, 0, 1024},
        {item_fader, 15, 11, "a+", F(roto2_angle_add), 2, 0, 50000},
        {item_fader, 18, 11, "rt", F(roto2_time), 2, 0, 50000},
        {item_fader, 21, 11, "an", F(roto2_time_angle), 2, 0, 1024},
        {item_fader, 24, 11, "sc", F(roto2_scale), 2, 0, 1024},
        {item_toggle, 16, 21, "blend", F(blend_mode)},
        {item_fader, 27, 21, "xf", F(level), 8, 0, 255, 1, 1}, // horizontal
    };
#undef F
    for (panel *p : panels)
        expect_panel_items(p, rows, &alfapic_working);
}

TEST_F(Alfapic, MoveButtonsResetTheMoveAndTakeTheTime)
{
    // The fields are set straight in the working state, with no list loaded, since the buttons act
    // on that state and not on pictures.
    alfapic_working.xx1 = alfapic_working.yy1e = 5;
    alfapic_working.xx2s = 6;
    env.set_clock(4321);
    // Button 0 clears the offsets of picture 1, and button 3 stores the clock as the start of
    // picture 2.
    alfapic_move_button(0);
    alfapic_move_button(3);
    EXPECT_EQ(alfapic_working.xx1, 0);
    EXPECT_EQ(alfapic_working.yy1e, 0);
    // The remaining checks are for reach: clearing picture 1 must not touch picture 2, and taking
    // the time for picture 2 must not move the start of picture 1.
    EXPECT_EQ(alfapic_working.xx2s, 6);
    EXPECT_EQ(alfapic_working.start2, 4321);
    EXPECT_EQ(alfapic_working.start1, 0);
}

} // namespace
