// mtadist: its answer, defaults, picture list, keys, state lines, panels and render.
#include "gui/panel.h"
#include "sources/module_procs.h"
#include "sources/mtadist/mtadist.h"
#include "tests/support/panel_expect.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pixel (x, y) of the test pictures: the column in bits 8..23, the row in the low byte.
uint32_t at_xy(int32_t x, int32_t y)
{
    // at_xy(40, 46) is 0xFF00282E, so comparing one frame pixel checks both the picture column and
    // the row it came from. Columns must stay below 65536.
    return 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y & 0xFF);
}

// A 64 x 48 frame with one mtadist deck in row 1. A test registers its pictures in world before it
// calls start(), since the list is filled from what is registered at that moment.
class Mtadist : public ::testing::Test {
protected:
    static constexpr int32_t W = 64, H = 48;
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, mtadist_proc, 1};

    // mtadist_pictures is global, so a count left by one test would show the next one entries of
    // an earlier fixture.
    void SetUp() override { mtadist_pictures.count = 0; }
    void TearDown() override { mtadist_pictures.count = 0; }

    // The order counts: all_loaded builds the list from the registered pictures, and the reset
    // then gives the instance its defaults, which the tests change afterwards.
    void start()
    {
        deck.load("mtadist");
        deck.send(module_msg_all_loaded);
        deck.reset();
    }
    mtadist_state &inst() { return deck.instance_as<mtadist_state>(); }
};

TEST_F(Mtadist, AnswersEveryMessageWithItsWorkingStateAndResetsToTheDefaults)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &mtadist_working) << code;
        EXPECT_EQ(answer.state_size, 52) << code;
    }
    std::memset(&mtadist_working, 0x33, sizeof mtadist_working);
    deck.reset();
    const mtadist_state d = inst();
    // The struct's memory order is tested as well: it follows the state lines, except that pic
    // comes last here and first in the lines.
    const int32_t expected[13] = {10, 256, 0, 256, 4000, 3, 360, 6000, 360, 5, 25, 5, 0};
    EXPECT_EQ(std::memcmp(&d, expected, sizeof expected), 0);
}

TEST_F(Mtadist, ListsOnlyOtherOwners32BitPicturesCoveringTheFrame)
{
    // Exactly the frame's size still counts as covering it; the next two each miss by a single
    // column or row.
    picture *exact = world.add("exact.tga", "picblur", W, H, 0xFF000000u);
    world.add("narrow.tga", "picblur", W - 1, 200, 0xFF000000u);
    world.add("low.tga", "picblur", 200, H - 1, 0xFF000000u);
    world.add("grey.tga", "picblur", 200, 200, 0x10u, 1);
    world.add("own.tga", "mtadist", 200, 200, 0xFF000000u);
    picture *big = world.add("big.tga", "noise", 200, 100, 0xFF000000u);
    start();
    ASSERT_EQ(source_picture_count(mtadist_pictures), 2);
    EXPECT_EQ(mtadist_pictures.entries[0], exact);
    EXPECT_EQ(mtadist_pictures.entries[1], big);
    // No message 14.
    module_msg news{};
    // This picture passes the size, depth and owner rules, so the unchanged count shows that the
    // announcement itself is ignored.
    news.pic = world.add("late.tga", "noise", 200, 100, 0xFF000000u);
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(source_picture_count(mtadist_pictures), 2);

    // At most 128.
    mtadist_pictures.count = 0;
    // With exact, big and late still registered, 133 pictures qualify, and the list must stop at
    // 128.
    for (int k = 0; k < 130; ++k)
        world.add(("many" + std::to_string(k)).c_str(), "noise", W, H, 0xFF000000u);
    deck.send(module_msg_all_loaded);
    EXPECT_EQ(source_picture_count(mtadist_pictures), 128);
}

// Two pictures make the choices run from -4 to 1: 0 and 1 are list entries, -1 to -4 the frames of
// decks 0 to 3. W steps up and Q down, wrapping at the ends, so W takes 1 to -4. With Ctrl held
// the choice stays.
TEST_F(Mtadist, QAndWCycleThroughTheDeckFramesAndTheList)
{
    world.add("a.tga", "noise", W, H, 0xFF000000u);
    world.add("b.tga", "noise", W, H, 0xFF000000u);
    start();
    struct {
        uint8_t key, modifiers;
        int32_t before, after;
    } cases[] = {
        {'W', 0, 1, -4}, {'Q', 0, -4, 1}, {'W', 0, -1, 0}, {'Q', 0, 0, -1},
        {'W', source_deck::lctrl, 0, 0}, {'Q', source_deck::rctrl, 0, 0}, {'A', 0, 0, 0},
    };
    for (const auto &c : cases) {
        inst().pic = c.before;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(inst().pic, c.after) << c.key << " from " << c.before;
    }
}

TEST_F(Mtadist, WritesThirteenLinesWithThePicturesName)
{
    world.add("pics\\Big Sky.tga", "noise", W, H, 0xFF000000u);
    start();
    const std::vector<std::string> expected = {
        "pic,pics\\Big Sky.tga", "div1_add,10", "div1_mul,256", "div2_add,0", "div2_mul,256",
        "time1,4000", "time1_mul,3", "time1_amp,360", "time2,6000", "time2_amp,360",
        "time2_fft_mul,5", "hor_shift_speed,25", "hor_fft_mul,5",
    };
    EXPECT_EQ(deck.write_state(), expected);
    inst().pic = -2;
    EXPECT_EQ(deck.write_state()[0], "pic,-2");
}

// Number fields are clamped: 500 for hor_shift_speed becomes 128. pic differs: with two list
// entries it takes -4 to 1, and a number outside that, such as -5 or 2, leaves the old choice. A
// name that is registered but not listed also leaves it, while an unknown name gives 0.
TEST_F(Mtadist, ReadsClampedNumbersAndThePictureByNameOrNumber)
{
    world.add("a.tga", "noise", W, H, 0xFF000000u);
    world.add("pics\\Big Sky.tga", "noise", W, H, 0xFF000000u);
    world.add("small.tga", "noise", 8, 8, 0xFF000000u); // registered, not in the list
    start();
    struct {
        const char *line;
        size_t offset;
        int32_t before, after;
    } cases[] = {
        {"time1,0", offsetof(mtadist_state, time1), 4000, 1},
        {"hor_shift_speed,500", offsetof(mtadist_state, hor_shift_speed), 25, 128},
        {"div1_add,-3", offsetof(mtadist_state, div1_add), 10, 0},
        {"time2_fft_mul,0", offsetof(mtadist_state, time2_fft_mul), 5, 1},
        {"hor_fft_mul,70000", offsetof(mtadist_state, hor_fft_mul), 5, 60000},
        {"time1_amp,x", offsetof(mtadist_state, time1_amp), 360, 0},
        {"pic,1", offsetof(mtadist_state, pic), 0, 1},
        {"pic,-4", offsetof(mtadist_state, pic), 0, -4},
        {"pic,-5", offsetof(mtadist_state, pic), 1, 1},
        {"pic,2", offsetof(mtadist_state, pic), -1, -1},
        {"pic,a.tga", offsetof(mtadist_state, pic), 1, 0},
        // As written, read back lower-cased: found all the same.
        {"pic,pics\\big sky.tga", offsetof(mtadist_state, pic), 0, 1},
        {"pic,small.tga", offsetof(mtadist_state, pic), 1, 1},
        {"pic,nothing.tga", offsetof(mtadist_state, pic), 1, 0}, // no number: 0
        {"colour,5", offsetof(mtadist_state, pic), 1, 1},
    };
    for (const auto &c : cases) {
        auto *field = reinterpret_cast<int32_t *>(reinterpret_cast<uint8_t *>(&inst()) + c.offset);
        *field = c.before;
        deck.read_line(c.line);
        EXPECT_EQ(*field, c.after) << c.line;
    }
}

TEST_F(Mtadist, BuildsTwoBLACKPanelsOnTheWorkingState)
{
    world.add("a.tga", "noise", W, H, 0xFF000000u);
    world.add("b.tga", "noise", W, H, 0xFF000000u);
    start();
    // The limits agree with the clamping of the state lines: time1 starts at 1, h_s ends at 128,
    // hfm at 60000. The last row's maximum is the highest list index, 1 for two pictures.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "d1a", offsetof(mtadist_state, div1_add), 3, 0, 64},
        {item_fader, 5, 0, "d1m", offsetof(mtadist_state, div1_mul), 3, 0, 4096},
        {item_fader, 9, 0, "d2a", offsetof(mtadist_state, div2_add), 3, 0, 64},
        {item_fader, 13, 0, "d2m", offsetof(mtadist_state, div2_mul), 3, 0, 4096},
        {item_fader, 17, 0, "t_1", offsetof(mtadist_state, time1), 3, 1, 60000},
        {item_fader, 21, 0, "t1m", offsetof(mtadist_state, time1_mul), 3, 0, 64},
        {item_fader, 25, 0, "t1a", offsetof(mtadist_state, time1_amp), 3, 0, 2048},
        {item_fader, 29, 0, "t_2", offsetof(mtadist_state, time2), 3, 1, 60000},
        {item_fader, 33, 0, "t2a", offsetof(mtadist_state, time2_amp), 3, 0, 2048},
        {item_fader, 37, 0, "t2m", offsetof(mtadist_state, time2_fft_mul), 3, 1, 30000},
        {item_fader, 1, 10, "h_s", offsetof(mtadist_state, hor_shift_speed), 3, 1, 128},
        {item_fader, 5, 10, "hfm", offsetof(mtadist_state, hor_fft_mul), 3, 0, 60000},
        {item_int, 20, 10, "", offsetof(mtadist_state, pic), 0, -4, 1},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    for (const panel *p : panels) {
        EXPECT_STREQ(p->name, "BLACK");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &mtadist_working);
    }
}

TEST_F(Mtadist, EmptyListsAndTheDecksOwnFrameGiveBlack)
{
    start(); // no pictures
    // 0 asks for a list entry that doesn't exist. The deck frames -1 to -4 come out black too
    // while the list is empty.
    for (int32_t choice : {0, -1, -2, -3, -4}) {
        deck.fill(0xFFFFFFFFu);
        inst().pic = choice;
        deck.render();
        for (auto [x, y] : {std::pair{0, 0}, std::pair{W - 1, H - 1}, std::pair{20, 30}})
            EXPECT_EQ(deck.pixel(x, y), 0u) << choice;
    }
    world.add("a.tga", "noise", W, H, 0xFF000000u);
    deck.send(module_msg_all_loaded);
    deck.fill(0xFFFFFFFFu);
    inst().pic = -2; // deck row 1's own frame
    deck.render();
    EXPECT_EQ(deck.pixel(10, 10), 0u);
    EXPECT_EQ(world.uses(1, 1), 0);
}

// Slices are centred: 32 of 48 rows start at (48 - 32) / 2 = 8. At clock 0 nothing moves sideways,
// so frame and picture columns agree.
TEST_F(Mtadist, TheDefaultsStretchSlicesClampedTo32AndToTheLastRow)
{
    world.add("a.tga", "noise", W, H, at_xy);
    start();
    env.set_clock(0);
    deck.render();
    // Column 0: 360 sin(0) = 0, held to 32 rows from row 8, stretched: rows 8 .. 39.
    EXPECT_EQ(deck.pixel(0, 0), at_xy(0, 8));
    // The step is 32 x 65536 / 48, cut to 43690, so row 24 gives 1048560 >> 16 = 15 and not 16:
    // picture row 23.
    EXPECT_EQ(deck.pixel(0, 24), at_xy(0, 8 + (24 * 43690 >> 16)));
    EXPECT_EQ(deck.pixel(0, 47), at_xy(0, 39));
    // Column 27: 360 sin(81 ms of 4000) = 45.7 rows from row 1.
    EXPECT_EQ(deck.pixel(27, 0), at_xy(27, 1));
    EXPECT_EQ(deck.pixel(27, 47), at_xy(27, 45));
    // Column 28: 47.4, held to 47 rows from row 0.
    EXPECT_EQ(deck.pixel(28, 0), at_xy(28, 0));
    EXPECT_EQ(deck.pixel(28, 47), at_xy(28, 46));
}

TEST_F(Mtadist, ColumnsScrollWithTheClockAndFoldAtTheRightEdge)
{
    world.add("a.tga", "noise", W, H, at_xy);
    start();
    env.set_clock(1000); // shift 1000 / 25 = 40; every slice 47 rows
    deck.render();
    struct {
        // Column i reads i + 40 while that is below 64. Beyond, it runs back from the right edge:
        // 24 + 40 = 64 gives 63 - 0, and 63 + 40 = 103 gives 63 - 39 = 24.
        int32_t i, column;
    } cases[] = {{0, 40}, {23, 63}, {24, 63}, {30, 57}, {63, 24}};
    for (const auto &c : cases) {
        EXPECT_EQ(deck.pixel(c.i, 0), at_xy(c.column, 0)) << c.i;
        EXPECT_EQ(deck.pixel(c.i, 47), at_xy(c.column, 46)) << c.i;
    }
}

TEST_F(Mtadist, OtherDecksFramesServeAsThePicture)
{
    world.add("a.tga", "noise", W, H, at_xy);
    start();
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            world.deck_frame(3)[y * W + x] = at_xy(x + 100, y);
    // -4 picks deck row 3. Its columns are marked 100 higher than those of a.tga, so the expected
    // 0 + 40 + 100 = 140 can't come from the list picture.
    inst().pic = -4;
    env.set_clock(1000);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), at_xy(140, 0));
    EXPECT_EQ(world.uses(1, 3), 1);
}

// mtadist_slice_at is called directly, without a deck, so that single columns can be checked
// against made-up bands. Its last two arguments are divisors: the first picks the band that moves
// the phase, the second the band that moves the column.
TEST(MtadistSlices, TheSpectrumShiftsThePhaseAndTheColumns)
{
    source_env env(64, 48);
    mtadist_state st{};
    mtadist_defaults(st);
    st.time1_amp = 0;
    st.time2_amp = 40;
    std::vector<float> spectrum(1024, 0.0f);
    spectrum[1] = 100.0f;
    // Column 150 reads band 150 / 110 = 1: q = 500, b = sin(1500 of 6000) = 1; column 50
    // reads band 0: b = sin(1000 of 6000) = 0.866.
    EXPECT_EQ(mtadist_slice_at(st, 150, 1000, 64, 48, spectrum.data(), 110, 1).height, 40);
    EXPECT_EQ(mtadist_slice_at(st, 50, 1000, 64, 48, spectrum.data(), 110, 1).height, 34);
    // Sideways: 150 + 40, folded: 63 - 190 mod 64 = 1; with band 1 of the second divisor
    // (150 / 100 = 1) 100 x 5 columns more: 690, folded to 63 - 50 = 13.
    EXPECT_EQ(mtadist_slice_at(st, 150, 1000, 64, 48, spectrum.data(), 110, 1).column, 1);
    // 190 and 690 lie 2 and 10 whole widths along and both come out mirrored, so the fold doesn't
    // alternate its direction from width to width.
    EXPECT_EQ(mtadist_slice_at(st, 150, 1000, 64, 48, spectrum.data(), 110, 100).column, 13);
    // Negative sums fold by their magnitude: -60 + 40 = -20 gives column 20.
    st.hor_fft_mul = 1;
    spectrum[0] = -60.0f;
    EXPECT_EQ(mtadist_slice_at(st, 0, 1000, 64, 48, spectrum.data(), 110, 1).column, 20);

    struct {
        // The divisor is sum x mul / 256 + add, cut to a whole number and held to at least 1,
        // since columns are divided by it: 5 x 128 / 256 + 2 = 4.5 gives 4, and both 0 and -7 give
        // 1.
        int32_t mul, add;
        float sum;
        int32_t divisor;
    } divisors[] = {{256, 10, 0.0f, 10}, {256, 0, 0.0f, 1}, {512, 0, 3.0f, 6}, {128, 2, 5.0f, 4}, {256, 0, -7.0f, 1}};
    for (const auto &d : divisors)
        EXPECT_EQ(mtadist_divisor(d.mul, d.add, d.sum), d.divisor) << d.mul << " " << d.add << " " << d.sum;
}

// At namespace scope because the spectrum hook below is a lambda without captures and can't reach
// a test's local variable.
std::vector<float> *test_spectrum = nullptr;

TEST_F(Mtadist, FramesWiderThanTheSpectrumReadItsLastBand)
{
    env.resize(1500, 20);
    world.resize();
    world.add("wide.tga", "noise", 1500, 20, at_xy);
    start();
    std::vector<float> spectrum(1024, 0.0f); // exactly as long as the engine's
    spectrum[1023] = 1.0f;
    test_spectrum = &spectrum;
    source_links.spectrum = [] { return test_spectrum->data(); };
    env.set_clock(0);
    deck.render();
    // div2 = 1: columns from 1023 on read band 1023, 5 columns further.
    EXPECT_EQ(deck.pixel(1000, 19) >> 8 & 0xFFFF, 1000u);
    EXPECT_EQ(deck.pixel(1022, 19) >> 8 & 0xFFFF, 1022u);
    EXPECT_EQ(deck.pixel(1023, 19) >> 8 & 0xFFFF, 1028u);
    // Band 1400 would lie past the 1024 floats; held to the last band, the column moves 1 x 5
    // further, to 1405.
    EXPECT_EQ(deck.pixel(1400, 19) >> 8 & 0xFFFF, 1405u);
    EXPECT_EQ(deck.pixel(1499, 19) >> 8 & 0xFFFF, 1499u - 4); // 1504 folds to 1499 - 4
}

TEST_F(Mtadist, FramesWiderThanOneRunOfColumns)
{
    env.resize(5000, 3);
    world.resize();
    world.add("wider.tga", "noise", 5000, 40, at_xy);
    start();
    env.set_clock(0);
    deck.render();
    // 4095 and 4096 are neighbours on either side of a run's end. If the second run counted its
    // columns from 0 again, 4096 would show the wrong picture column.
    EXPECT_EQ(deck.pixel(4095, 2) >> 8 & 0xFFFF, 4095u);
    EXPECT_EQ(deck.pixel(4096, 2) >> 8 & 0xFFFF, 4096u);
    EXPECT_EQ(deck.pixel(4999, 2) >> 8 & 0xFFFF, 4999u);
}

} // namespace
