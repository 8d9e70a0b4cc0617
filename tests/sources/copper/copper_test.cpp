// The copper source: its answer, defaults, rectangle, background modes, the time
// distortion and its 42 state lines.
#include "core/frames.h"
#include "gfx/tables.h"
#include "gui/draw.h"
#include "gui/panel.h"
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"
#include "sources/copper/copper.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the copper source through its messages on a 64 x 48 frame and checks what comes back: the
// state and panels in its answers, the pixels it renders, the picture kept in its row's work
// frame, the time distortion ring and the state lines. Each test starts from a filled colour table
// and a deck that is loaded and then reset to the defaults. copper_working, copper_ring_filled,
// mixer_state and channel_work_frames are globals that outlive a test, so tests set what they
// depend on first, and those that change the mixer or a work frame pointer put it back at the end.
class Copper : public ::testing::Test {
protected:
    // Must stay declared before deck: members are built in the order of their declaration, and
    // deck takes env in its constructor.
    source_env env{64, 48};
    // The last argument is the deck row. It has to agree with the row in work(), or the keep_bg
    // tests would fill and read another row's picture.
    source_deck deck{env, copper_proc, 1};

    void SetUp() override
    {
        // The bars are blended through this global table, so it has to be filled before anything
        // is rendered.
        coltab_fill_default();
        ASSERT_TRUE(deck.load("copper"));
        deck.reset();
    }
    // A reference into the deck's own instance, not a copy: writes through it change what the deck
    // renders and writes out, and a reset changes what an earlier reference shows.
    copper_state &instance() { return deck.instance_as<copper_state>(); }
    uint32_t *work() { return env.work_frame(1); }
    // Covers 49 rows: the 48 of the picture and the spare row below them.
    void fill_work(uint32_t value) { std::fill(work(), work() + 64 * 49, value); }
    // Compares the 48 picture rows only. The spare row is left out, as the source does not draw
    // it.
    bool frame_is(uint32_t value)
    {
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                if (deck.pixel(x, y) != value)
                    return false;
        return true;
    }
};

TEST_F(Copper, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &copper_working) << code;
        // Seven flag bytes, one padding byte and 35 fields of 4 bytes: 8 + 140 = 148. A new field
        // changes this number, and the count of 42 state lines with it.
        EXPECT_EQ(answer.state_size, 148) << code;
        // Only the build message may fill the first panel slot, so its answer is left out of this
        // check; the second slot stays null for every code.
        if (code != module_msg_build_panels) {
            EXPECT_EQ(answer.panels[0], nullptr) << code;
        }
        EXPECT_EQ(answer.panels[1], nullptr) << code;
    }
}

TEST_F(Copper, ResetWritesTheDefaultsWithTheRenderSize)
{
    // A size other than the fixture's 64 x 48, so that w and h can only be right if reset takes
    // them from the current render size.
    env.resize(80, 20);
    // Fills the working state with a value that is no field's default, so a field that reset
    // failed to write would show up as 0x7F bytes.
    std::memset(&copper_working, 0x7F, sizeof copper_working);
    deck.reset();
    const copper_state &d = instance();
    EXPECT_EQ(d.keep_bg, 0);
    EXPECT_EQ(d.clear_bg, 0);
    EXPECT_EQ(d.erase, 1);
    EXPECT_EQ(d.time_ds, 0);
    EXPECT_EQ(d.dir_h, 1);
    EXPECT_EQ(d.dir_v, 0);
    EXPECT_EQ(d.shade, 0);
    EXPECT_EQ(d.levels, 255);
    EXPECT_EQ(d.shade_size, 64);
    EXPECT_EQ(d.bar_cnt, 5);
    EXPECT_EQ(d.alfa, 128);
    EXPECT_EQ(d.alfa_time, 2000);
    EXPECT_EQ(d.alfa_amp, 0);
    EXPECT_EQ(d.time1, 5000);
    EXPECT_EQ(d.mul1, 500);
    EXPECT_EQ(d.bar_size, 32);
    EXPECT_EQ(d.time2, 10000);
    EXPECT_EQ(d.amp2, 8);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.w, 80);
    EXPECT_EQ(d.h, 20);
    for (int32_t period : {d.sx, d.sy, d.sw, d.sh, d.col_rs})
        EXPECT_EQ(period, 5000);
    for (int32_t amplitude : {d.ax, d.ay, d.aw, d.ah})
        EXPECT_EQ(amplitude, 0);
    EXPECT_EQ(d.col_gs, 6000);
    EXPECT_EQ(d.col_bs, 7000);
    for (int32_t v : {d.col_r, d.col_g, d.col_b})
        EXPECT_EQ(v, 128);
    for (int32_t v : {d.col_ra, d.col_ga, d.col_ba})
        EXPECT_EQ(v, 32);
    for (int32_t v : {d.col_rm, d.col_gm, d.col_bm})
        EXPECT_EQ(v, 500);
    // Byte 7 lies between the seven flags and the first 4-byte field and has no name, so it is
    // copied out by its offset. It has to be 0 because other tests compare whole states byte by
    // byte.
    uint8_t padding = 0x55;
    std::memcpy(&padding, reinterpret_cast<const uint8_t *>(&d) + 7, 1);
    EXPECT_EQ(padding, 0);
}

TEST(CopperRect, MovesAndIsPulledIntoTheFrame)
{
    // A 100 x 50 frame; sines by hand: S(250, 1000) = 1, S(750, 1000) = -1,
    // S(250, 2000) = 0.7071.
    struct {
        const char *what;
        int32_t x, ax, y, ay, w, aw, h, ah, sx, sh;
        int32_t t;
        copper_rect r;
    } cases[] = {
        {"the whole frame", 0, 0, 0, 0, 100, 0, 50, 0, 1000, 1000, 0, {0, 0, 100, 50}},
        {"moved", 10, 20, 5, 10, 40, 20, 30, 10, 1000, 2000, 250, {30, 15, 60, 35}}, // 37 pulled in
        {"past the right edge", 90, 0, 0, 0, 100, 0, 50, 0, 1000, 1000, 0, {90, 0, 10, 50}},
        {"left at W - 1", 150, 0, 0, 0, 100, 0, 50, 0, 1000, 1000, 0, {99, 0, 1, 50}},
        {"past the bottom", 0, 0, 45, 0, 100, 0, 10, 0, 1000, 1000, 0, {0, 45, 100, 5}},
        {"top at H - 1", 0, 0, 60, 0, 100, 0, 50, 0, 1000, 1000, 0, {0, 49, 100, 1}},
        {"swung below 0", 10, 20, 5, 10, 10, 30, 5, 10, 1000, 1000, 750, {0, 0, 0, 0}},
        {"wider than the frame", 0, 0, 0, 0, 300, 0, 70, 0, 1000, 1000, 0, {0, 0, 100, 50}},
        {"periods of 0", 10, 20, 5, 10, 40, 20, 20, 10, 0, 0, 250, {10, 15, 60, 20}},
    };
    for (const auto &c : cases) {
        copper_state st{};
        st.x = c.x;
        st.ax = c.ax;
        st.sx = c.sx;
        st.y = c.y;
        st.ay = c.ay;
        // The periods of y and w are the same in every case. In the case with periods of 0, only x
        // and h therefore stand still, while at t = 250 y becomes 5 + 10 = 15 and w becomes 40 +
        // 20 = 60.
        st.sy = 1000;
        st.w = c.w;
        st.aw = c.aw;
        st.sw = 1000;
        st.h = c.h;
        st.ah = c.ah;
        st.sh = c.sh;
        // Each value is its base plus amplitude times sine, so the moved case has left 10 + 20 x 1
        // = 30 and height 30 + 10 x 0.7071 = 37. The corner is then held to 0 .. size - 1 and the
        // extent cut to what is left of the frame: 37 rows from top 15 become 50 - 15 = 35, and a
        // left of 150 becomes 99 with one column remaining. Negative extents become 0.
        const copper_rect r = copper_rect_at(st, c.t, 100, 50);
        EXPECT_EQ(r.left, c.r.left) << c.what;
        EXPECT_EQ(r.top, c.r.top) << c.what;
        EXPECT_EQ(r.width, c.r.width) << c.what;
        EXPECT_EQ(r.height, c.r.height) << c.what;
    }
}

TEST_F(Copper, TheDefaultsDrawFiveHorizontalBarsOnBlack)
{
    env.set_clock(0);
    // White with a full alpha byte, so that a pixel the render did not touch fails both the black
    // and the alpha checks.
    deck.fill(0xFFFFFFFFu);
    deck.render();
    // The rectangle is the whole frame and erase clears it: the bars cover rows 8..46 (bar
    // centres 24..31, half 16) and every other pixel is black, alpha 0 everywhere.
    for (int32_t x = 0; x < 64; ++x) {
        // The rows next to the bars on both sides, 7 and 47, and the top row.
        for (int32_t y : {0, 7, 47})
            ASSERT_EQ(deck.pixel(x, y), 0u) << x << "," << y;
        for (int32_t y = 0; y < 48; ++y)
            ASSERT_EQ(deck.pixel(x, y) >> 24, 0u);
    }
    EXPECT_NE(deck.pixel(10, 24), 0u);
    EXPECT_EQ(deck.frame()[64 * 48], 0xFFFFFFFFu); // the spare row is not drawn
}

TEST_F(Copper, PeriodsOfZeroFromStateLinesDoNotDivide)
{
    // The swings of 30 in x and w would move the rectangle if a period of 0 gave any sine but 0.
    // The colours lose their swing too: 128 + 32 / 2 = 144, which is 0x90.
    deck.read_lines({"time1,0", "time2,0", "alfa_time,0", "col_rs,0", "col_gs,0", "col_bs,0", "sx,0", "sy,0",
                     "sw,0", "sh,0", "ax,30", "aw,30"});
    env.set_clock(1234);
    deck.render();
    // Every sine is 0: five bars of half 16 at the centre row 24, all 144 grey; the centre
    // line, drawn last at full weight by bar 4, shows the colour.
    for (int32_t x = 0; x < 64; ++x)
        ASSERT_EQ(deck.pixel(x, 24), 0x00909090u) << x;
    // Row 7 is the one just above the bars, whose first line is 24 - 16 = 8.
    EXPECT_EQ(deck.pixel(0, 7), 0u);
}

TEST_F(Copper, KeepBgFadesAndKeepsThePictureInTheRowsWorkFrame)
{
    // With dir_h off, and dir_v off by default, no bar pass runs and nothing is erased, so the
    // frame shows the background step alone.
    deck.read_lines({"keep_bg,1", "dir_h,0"});
    fill_work(0xFF808080u);
    // Differs from the work frame's value, which tells apart a picture taken from the work frame
    // and one left in the output frame.
    deck.fill(0x12345678u);
    deck.render();
    // levels 255: the kept picture as it was, alpha bytes included.
    EXPECT_TRUE(frame_is(0xFF808080u));

    deck.read_line("levels,254");
    deck.render();
    // 128 x 254 / 256 = 127 per channel; the colour's top byte 0 makes every alpha 0.
    EXPECT_TRUE(frame_is(0x007F7F7Fu));
    EXPECT_EQ(work()[0], 0x007F7F7Fu);
    // Row 46, column 27: a pixel near the end of the picture, to show that the whole of it is
    // stored and not just its start.
    EXPECT_EQ(work()[63 * 47 + 10], 0x007F7F7Fu);
    // Clears the output frame, so the second fade can only come from the picture stored by the
    // render before.
    deck.fill(0);
    deck.render();
    EXPECT_TRUE(frame_is(0x007E7E7Eu)); // 127 x 254 / 256 = 126: trails
}

TEST_F(Copper, KeepBgWithTimeDistortionKeepsTheDistortedFrame)
{
    // The bars are drawn over the faded kept picture in the output frame, the time distortion
    // takes that frame into its ring, and the finished frame is what the row keeps.
    ASSERT_TRUE(mixer_init());
    mixer_state.time_distort_type = 1;
    mixer_state.time_distort = 0;
    copper_ring_filled = 0;
    // Both decks have to render at the same clock time, since their bars are compared pixel by
    // pixel.
    env.set_clock(700);
    // The reference: a second deck on row 2 with the same kept picture and settings but no time
    // distortion. Its output is the frame that the distortion should have been handed.
    source_deck plain(env, copper_proc, 2);
    plain.load();
    plain.reset();
    plain.read_lines({"keep_bg,1", "levels,128"});
    std::fill(env.work_frame(2), env.work_frame(2) + 64 * 49, 0x00808080u);
    plain.render();

    deck.read_lines({"keep_bg,1", "levels,128", "time_ds,1"});
    fill_work(0x00808080u);
    deck.fill(0x12345678u);
    // Has to be read before the render, which stores its frame at this position and then moves the
    // position on.
    const int32_t pos = time_distort_pos;
    deck.render();
    // The ring's frames lie 64 x 48 pixels apart, with no spare row between them, so the slot
    // starts at pos x 3072.
    EXPECT_EQ(std::memcmp(time_distort_history + static_cast<size_t>(pos) * 64 * 48, plain.frame(), 64 * 48 * 4), 0);
    // The kept picture equals the output after the distortion; storing it before that step would
    // break this order.
    EXPECT_EQ(std::memcmp(work(), deck.frame(), 64 * 48 * 4), 0);
    mixer_state_reset();
}

TEST_F(Copper, ClearBgGivesBlackButStillKeeps)
{
    deck.read_lines({"keep_bg,1", "clear_bg,1"});
    fill_work(0xFF808080u);
    env.set_clock(0);
    deck.render();
    // Rows 2 and 47 lie outside the bars, which cover rows 8 to 46 at time 0; row 24 below is a
    // bar's centre.
    EXPECT_EQ(deck.pixel(5, 2), 0u);
    EXPECT_EQ(deck.pixel(5, 47), 0u);
    EXPECT_NE(deck.pixel(5, 24), 0u);
    // What is kept is the finished frame with its bars, even though the next render with clear_bg
    // starts from black.
    EXPECT_EQ(std::memcmp(work(), deck.frame(), 64 * 48 * 4), 0);
}

TEST_F(Copper, KeepBgInTheScratchRowKeepsNothing)
{
    // Row 6 has no channel work frame: the picture is neither taken nor stored.
    source_deck scratch(env, copper_proc, 6);
    scratch.load();
    scratch.reset();
    scratch.read_lines({"keep_bg,1", "dir_h,0", "levels,128"});
    const std::vector<uint32_t> before_work(work(), work() + 64 * 49);
    scratch.fill(0x00404040u);
    scratch.render();
    // With no work frame the fade works on what the output frame already holds: 0x40 x 128 / 256 =
    // 0x20.
    EXPECT_EQ(scratch.pixel(3, 3), 0x00202020u); // faded, from its own frame
    // No other row's work frame may have received the picture in place of the missing one.
    for (uint32_t row = 0; row < 6; ++row)
        EXPECT_EQ(env.work_frame(row)[0], 0u) << row;

    // Nor does a row whose work frame the engine has not allocated.
    uint32_t *saved = channel_work_frames[1];
    channel_work_frames[1] = nullptr;
    deck.read_lines({"keep_bg,1", "dir_h,0"});
    deck.fill(0x00010203u);
    deck.render();
    // At the default levels of 255 the fade changes nothing, so the frame's own value comes
    // through whole.
    EXPECT_EQ(deck.pixel(0, 0), 0x00010203u);
    channel_work_frames[1] = saved;
}

TEST_F(Copper, BothOrientationsWithEraseLeaveOnlyVerticalBarsInsideTheRectangle)
{
    // Thick horizontal bars (half 20 > 32 >> 1) reach above and below the rectangle, where the
    // vertical pass's erase does not go.
    deck.read_lines({"dir_v,1", "bar_size,40", "amp2,0", "y,8", "h,32", "bar_cnt,1"});
    env.set_clock(0);
    deck.render();
    const std::vector<uint32_t> both(deck.frame(), deck.frame() + 64 * 48);

    // Two more decks each draw one orientation alone. The expected picture is put together from
    // them: the vertical one inside the rectangle, the horizontal one above and below it. This
    // holds only while the horizontal pass runs first and the vertical pass erases its rectangle
    // before drawing.
    source_deck vertical(env, copper_proc, 2);
    vertical.load();
    vertical.reset();
    vertical.read_lines({"dir_h,0", "dir_v,1", "bar_size,40", "amp2,0", "y,8", "h,32", "bar_cnt,1"});
    vertical.render();
    source_deck horizontal(env, copper_proc, 3);
    horizontal.load();
    horizontal.reset();
    horizontal.read_lines({"bar_size,40", "amp2,0", "y,8", "h,32", "bar_cnt,1"});
    horizontal.render();

    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // Only the rows are tested, as x and w keep their defaults and the rectangle spans the
            // full width.
            const bool inside = y >= 8 && y < 40;
            const uint32_t expected = inside ? vertical.pixel(x, y) : horizontal.pixel(x, y);
            ASSERT_EQ(both[static_cast<size_t>(y) * 64 + x], expected) << x << "," << y;
        }
    // The horizontal bar (centre 24, swing -4: rows 4..43) shows above the rectangle.
    EXPECT_NE(both[5 * 64 + 30], 0u);
}

TEST_F(Copper, TimeDistortionGetsCoppersOwnFlag)
{
    ASSERT_TRUE(mixer_init());
    mixer_state.time_distort_type = 1;
    mixer_state.time_distort = 0;
    // Cleared by hand so that the two checks below can tell which render set it: the one with
    // time_ds off must leave it 0.
    copper_ring_filled = 0;
    deck.render(); // time_ds off
    EXPECT_EQ(copper_ring_filled, 0);
    const int32_t pos = time_distort_pos;
    deck.read_line("time_ds,1");
    deck.render();
    EXPECT_EQ(copper_ring_filled, 1);
    // The ring has 17 frames, so the position after 16 is 0.
    EXPECT_EQ(time_distort_pos, (pos + 1) % 17);
    // The ring now holds the frame copper drew.
    EXPECT_EQ(std::memcmp(time_distort_history + static_cast<size_t>(pos) * 64 * 48, deck.frame(), 64 * 48 * 4), 0);
    mixer_state_reset();
}

TEST_F(Copper, StateLinesAreWrittenInTheirOrder)
{
    // Comparing the whole list fixes the keys, their order and their number at once. w and h are
    // the render size at reset, 64 x 48; the other values are the fixed defaults.
    EXPECT_EQ(deck.write_state(),
              (std::vector<std::string>{
                  "bar_cnt,5",    "bar_size,32",    "time2,10000", "amp2,8",     "time1,5000",  "mul1,500",
                  "alfa,128",     "alfa_time,2000", "alfa_amp,0",  "levels,255", "dir_h,1",     "dir_v,0",
                  "shade,0",      "shade_size,64",  "keep_bg,0",   "clear_bg,0", "erase,1",     "time_ds,0",
                  "x,0",          "sx,5000",        "ax,0",        "y,0",        "sy,5000",     "ay,0",
                  "w,64",         "sw,5000",        "aw,0",        "h,48",       "sh,5000",     "ah,0",
                  "col_r,128",    "col_rs,5000",    "col_ra,32",   "col_rm,500", "col_g,128",   "col_gs,6000",
                  "col_ga,32",    "col_gm,500",     "col_b,128",   "col_bs,7000", "col_ba,32",  "col_bm,500",
              }));
}

TEST_F(Copper, StateLinesRoundTrip)
{
    // Distinct values in every field, flags as any byte.
    copper_state &a = instance();
    a.keep_bg = 1;
    a.clear_bg = 1;
    a.erase = 0;
    a.time_ds = 1;
    // dir_h, dir_v and shade keep whatever byte they are given, so they are tried with values
    // other than 0 and 1. A flag such as keep_bg reads back as 0 or 1 and would not survive the
    // round trip with them.
    a.dir_h = 200;
    a.dir_v = 3;
    a.shade = 255;
    // The 34 fields in the list get 11 to 44, no value twice, so two fields swapped between
    // writing and reading cannot go unnoticed.
    int32_t v = 11;
    for (int32_t *f : {&a.shade_size, &a.bar_cnt, &a.alfa, &a.alfa_time, &a.alfa_amp, &a.time1, &a.mul1,
                       &a.bar_size, &a.time2, &a.amp2, &a.x, &a.y, &a.w, &a.h, &a.sx, &a.ax, &a.sy, &a.ay, &a.sw,
                       &a.aw, &a.sh, &a.ah, &a.col_r, &a.col_rs, &a.col_ra, &a.col_g, &a.col_gs, &a.col_ga,
                       &a.col_b, &a.col_bs, &a.col_ba, &a.col_rm, &a.col_gm, &a.col_bm})
        *f = v++;
    // Set apart from the list, just under this key's upper limit of 255.
    a.levels = 254;
    // A copy, taken before the memset below clears the instance that a refers to.
    const copper_state written = a;
    const std::vector<std::string> lines = deck.write_state();
    ASSERT_EQ(lines.size(), 42u);
    // Zeroes everything so that each value compared at the end must have come from a line.
    std::memset(&a, 0, sizeof a);
    deck.read_lines(lines);
    EXPECT_EQ(std::memcmp(&a, &written, sizeof a), 0);
}

TEST_F(Copper, StateLinesAreClampedToTheirKeysRanges)
{
    struct {
        const char *line;
        // The field's byte offset, since the cases mix one-byte flags with 4-byte numbers; the
        // byte flag below says how many bytes to read there.
        size_t offset;
        int32_t value;
        bool byte;
    } cases[] = {
        {"dir_h,2", offsetof(copper_state, dir_h), 2, true},
        {"dir_h,256", offsetof(copper_state, dir_h), 0, true},
        {"dir_v,20001", offsetof(copper_state, dir_v), 0x20, true}, // 20000 = 0x4E20
        {"shade,-1", offsetof(copper_state, shade), 0, true},
        {"keep_bg,7", offsetof(copper_state, keep_bg), 1, true},
        {"erase,-3", offsetof(copper_state, erase), 0, true},
        {"time_ds,1", offsetof(copper_state, time_ds), 1, true},
        {"levels,300", offsetof(copper_state, levels), 255, false},
        {"bar_cnt,30000", offsetof(copper_state, bar_cnt), 20000, false},
        {"time1,-5", offsetof(copper_state, time1), 0, false},
        {" COL_BM ,77", offsetof(copper_state, col_bm), 77, false},
        {"sx,abc", offsetof(copper_state, sx), 0, false},
        {"h", offsetof(copper_state, h), 0, false},
    };
    for (const auto &c : cases) {
        // Starts every case from the defaults. A line whose value is missing or not a number then
        // has to write its 0 visibly: sx would otherwise still be 5000 and h 48.
        deck.reset();
        deck.read_line(c.line);
        const uint8_t *bytes = deck.instance().data();
        int32_t got = 0;
        // The three flags that keep any byte take the low byte of the number after it is held to
        // its range: 256 gives 0, and 20001 is held to 20000 and gives 0x20.
        if (c.byte)
            got = bytes[c.offset];
        else
            std::memcpy(&got, bytes + c.offset, 4);
        EXPECT_EQ(got, c.value) << c.line;
    }
    deck.reset();
    const std::vector<uint8_t> before = deck.instance();
    // Keys that no field has, among them a fader's label, must leave every byte of the instance as
    // it was.
    deck.read_lines({"bars,3", "colour,1", "cnt,9"});
    EXPECT_EQ(deck.instance(), before);
}

// The panel as the copper source's description lists it: column, row, type, label, width in
// cells, range and bound field.
struct panel_row {
    int32_t column, row, type;
    const char *label;
    int32_t width, min, max;
    // Offset of the bound field within copper_state; a custom item has none.
    size_t field;
};
// 0 cannot mark a missing field, as it is the offset of the state's first field.
constexpr size_t none = SIZE_MAX;
// The order matters: the test walks this table and the panel's item chain side by side. The maxima
// of w and h, 64 and 48, are the fixture's render size, not constants of the panel.
const panel_row copper_panel_rows[] = {
    {0, 0, item_custom, nullptr, 0, 0, 0, none},
    {1, 0, item_fader, "cnt", 4, 1, 32, offsetof(copper_state, bar_cnt)},
    {6, 0, item_fader, "size", 4, 1, 128, offsetof(copper_state, bar_size)},
    {11, 0, item_fader, "stim", 4, 1, 20000, offsetof(copper_state, time2)},
    {16, 0, item_fader, "samp", 4, 1, 64, offsetof(copper_state, amp2)},
    {21, 0, item_fader, "tpos", 4, 1, 20000, offsetof(copper_state, time1)},
    {26, 0, item_fader, "tadd", 4, 1, 2048, offsetof(copper_state, mul1)},
    {31, 0, item_fader, "alfa", 4, 0, 128, offsetof(copper_state, alfa)},
    {36, 0, item_fader, "at", 2, 1, 20000, offsetof(copper_state, alfa_time)},
    {39, 0, item_fader, "aa", 2, 0, 128, offsetof(copper_state, alfa_amp)},
    {43, 0, item_fader, "lvl", 3, 0, 255, offsetof(copper_state, levels)},
    {1, 10, item_fader, "x", 1, 0, 1280, offsetof(copper_state, x)},
    {2, 10, item_fader, "y", 1, 0, 720, offsetof(copper_state, y)},
    {3, 10, item_fader, "w", 1, 0, 64, offsetof(copper_state, w)},
    {4, 10, item_fader, "h", 1, 0, 48, offsetof(copper_state, h)},
    {6, 10, item_fader, "x", 1, 1, 20000, offsetof(copper_state, sx)},
    {7, 10, item_fader, "x", 1, 0, 640, offsetof(copper_state, ax)},
    {8, 10, item_fader, "y", 1, 1, 20000, offsetof(copper_state, sy)},
    {9, 10, item_fader, "y", 1, 0, 480, offsetof(copper_state, ay)},
    {10, 10, item_fader, "w", 1, 1, 20000, offsetof(copper_state, sw)},
    {11, 10, item_fader, "w", 1, 0, 640, offsetof(copper_state, aw)},
    {12, 10, item_fader, "h", 1, 1, 20000, offsetof(copper_state, sh)},
    {13, 10, item_fader, "h", 1, 0, 480, offsetof(copper_state, ah)},
    {15, 10, item_fader, "R", 1, 0, 255, offsetof(copper_state, col_r)},
    {16, 10, item_fader, "t", 1, 1, 20000, offsetof(copper_state, col_rs)},
    {17, 10, item_fader, "a", 1, 0, 255, offsetof(copper_state, col_ra)},
    {18, 10, item_fader, "m", 1, 0, 3000, offsetof(copper_state, col_rm)},
    {20, 10, item_fader, "G", 1, 0, 255, offsetof(copper_state, col_g)},
    {21, 10, item_fader, "t", 1, 1, 20000, offsetof(copper_state, col_gs)},
    {22, 10, item_fader, "a", 1, 0, 255, offsetof(copper_state, col_ga)},
    {23, 10, item_fader, "m", 1, 0, 3000, offsetof(copper_state, col_gm)},
    {25, 10, item_fader, "B", 1, 0, 255, offsetof(copper_state, col_b)},
    {26, 10, item_fader, "t", 1, 1, 20000, offsetof(copper_state, col_bs)},
    {27, 10, item_fader, "a", 1, 0, 255, offsetof(copper_state, col_ba)},
    {28, 10, item_fader, "m", 1, 0, 3000, offsetof(copper_state, col_bm)},
    {30, 10, item_fader, "ss", 2, 32, 256, offsetof(copper_state, shade_size)},
    {35, 10, item_toggle, "keep bg", 0, 0, 0, offsetof(copper_state, keep_bg)},
    {35, 12, item_toggle, "clear bg", 0, 0, 0, offsetof(copper_state, clear_bg)},
    {35, 14, item_toggle, "erase", 0, 0, 0, offsetof(copper_state, erase)},
    {35, 16, item_toggle, "time ds", 0, 0, 0, offsetof(copper_state, time_ds)},
    {35, 18, item_toggle, "hor", 0, 0, 0, offsetof(copper_state, dir_h)},
    {35, 19, item_toggle, "ver", 0, 0, 0, offsetof(copper_state, dir_v)},
    {35, 21, item_toggle, "shade", 0, 0, 0, offsetof(copper_state, shade)},
};

TEST_F(Copper, OnePanelOfFadersAndTogglesOnTheSharedDescriptors)
{
    panel other{};
    module_msg preset{};
    // A marker in the second slot, to show that the build message leaves it alone.
    preset.panels[1] = &other;
    const module_msg answer = deck.send(module_msg_build_panels, preset);
    EXPECT_EQ(answer.panels[1], &other); // the second slot is left as it is
    const panel *p = answer.panels[0];
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "YQ-COPPER");
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    EXPECT_EQ(p->w, 0);
    EXPECT_EQ(p->h, 0);
    EXPECT_EQ(p->has_copies, 0);

    // The faders and toggles are bound to the shared working state and not to a deck's instance,
    // so each expected address is this base plus the field's offset.
    const auto *base = reinterpret_cast<const uint8_t *>(&copper_working);
    const panel_item *item = p->first_item;
    for (const panel_row &e : copper_panel_rows) {
        // Stops the test if the chain is shorter than the table, before a null item is read.
        ASSERT_NE(item, nullptr) << e.column << "," << e.row;
        EXPECT_EQ(item->type, e.type) << e.column << "," << e.row;
        EXPECT_EQ(item->column, e.column);
        EXPECT_EQ(item->row, e.row);
        EXPECT_EQ(item->descriptor_copy, nullptr);
        // The descriptor is an untyped pointer, so the item's type has to choose the struct it is
        // read as.
        if (e.type == item_custom) {
            const auto *box = static_cast<const custom_item *>(item->descriptor);
            EXPECT_EQ(box->draw_pixels, gui_help_box_draw);
            EXPECT_EQ(box->draw_cells, panel_cb_blank_box);
            EXPECT_EQ(box->input, nullptr);
        } else if (e.type == item_fader) {
            const auto *f = static_cast<const fader_item *>(item->descriptor);
            EXPECT_EQ(f->flags, 0) << e.label;
            EXPECT_STREQ(f->label, e.label);
            EXPECT_EQ(f->width, e.width) << e.label;
            EXPECT_EQ(f->height, 8) << e.label;
            EXPECT_EQ(f->min, e.min) << e.label;
            EXPECT_EQ(f->max, e.max) << e.label;
            EXPECT_EQ(reinterpret_cast<const uint8_t *>(f->value), base + e.field) << e.label;
            // Below every fader's minimum, so it equals no value the field can be set to from the
            // panel.
            EXPECT_EQ(f->last_shown, -1);
        } else if (e.type == item_toggle) {
            const auto *t = static_cast<const toggle_item *>(item->descriptor);
            EXPECT_EQ(t->value, base + e.field) << e.label;
            EXPECT_EQ(t->last_shown, -1);
            EXPECT_EQ(std::string(t->off_text), std::string(e.label) + "~166~#05#~160~~161~");
            EXPECT_EQ(std::string(t->on_text), std::string(e.label) + "~166~#01#~162~~163~");
            EXPECT_STREQ(t->off_help, "^HELP^");
            EXPECT_STREQ(t->on_help, "^HELP^");
        }
        item = item->next;
    }
    // The chain must end where the table does; an item too many would show here.
    EXPECT_EQ(item, nullptr);
}

TEST_F(Copper, TheRectanglesFadersReachTheRenderSizeOfEachMessage)
{
    module_msg preset{};
    // Builds the panel once at 64 x 48, so that the second build finds descriptors already filled
    // in and has to renew the maxima of w and h.
    deck.send(module_msg_build_panels, preset);
    env.resize(320, 200);
    const panel *p = deck.send(module_msg_build_panels, preset).panels[0];
    int32_t maxima[4] = {};
    const panel_item *item = p->first_item;
    for (int k = 0; k < 11; ++k)
        item = item->next; // the help box and the ten faders of the first row
    // Reads the faders x, y, w and h, which follow each other in the chain. The first two keep
    // their maxima at any render size; the last two become the new 320 and 200.
    for (int32_t &m : maxima) {
        m = static_cast<const fader_item *>(item->descriptor)->max;
        item = item->next;
    }
    EXPECT_EQ(maxima[0], 1280); // x
    EXPECT_EQ(maxima[1], 720);  // y
    EXPECT_EQ(maxima[2], 320);  // w
    EXPECT_EQ(maxima[3], 200);  // h
}

} // namespace
