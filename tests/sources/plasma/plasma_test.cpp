// The plasma source: its answer, defaults, state lines, panel, gradient, windows and the
// drawn frame.
#include "tests/sources/plasma/plasma_support.h"
#include "tests/support/line_ranges.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using plasma_test::fill_table;
using plasma_test::grey_entry;

// Fixture with a 32 x 24 frame and deck 1 running plasma_proc, loaded and reset before each test.
// Two states matter: plasma_working, a global that the panel and its buttons write to, and the
// deck's own instance, which rendering uses. As the global outlives a test, whatever a reset does
// not overwrite in it passes on to the next one.
class Plasma : public ::testing::Test {
protected:
    // Declared before the deck, which is built from it; members are constructed in this order and
    // destroyed in reverse.
    source_env env{32, 24};
    source_deck deck{env, plasma_proc, 1};

    void SetUp() override
    {
        ASSERT_TRUE(deck.load("plasma"));
        // Has to come before the reset, which keeps the first colour. With it at 0 and the second
        // colour reset to 255, the gradient runs from black to white, as grey_entry expects;
        // otherwise a colour left by an earlier test would tint the frames.
        plasma_working.colour1[0] = plasma_working.colour1[1] = plasma_working.colour1[2] = 0;
        deck.reset();
    }
    // A reference, so a test that holds it sees the effect of later resets and state lines.
    plasma_state &instance() { return deck.instance_as<plasma_state>(); }
};

// The limits 200 and 20000 are also the ends of the four period faders in
// PanelBindsTheWorkingState, so a change to one needs the other.
TEST_F(Plasma, EveryPeriodLineIsHeldToThePanelsRangeAndRendersSafely)
{
    const line_range ranges[] = {
        {"plasma1_tx", 200, 20000}, {"plasma1_ty", 200, 20000}, {"plasma2_tx", 200, 20000}, {"plasma2_ty", 200, 20000},
    };
    expect_lines_clamped(env, deck, ranges);
}

// The size is written out as a number, so a change of the state's layout fails here. The fields
// used in these tests come to 64 bytes of floats, 16 of periods, 24 of colours and 2 of flags, 106
// in all, which alignment to 4 rounds up to 108.
TEST_F(Plasma, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 12u, 13u, 14u, 15u, 16u, 0x204u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &plasma_working) << code;
        EXPECT_EQ(answer.state_size, 108) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
    }
}

// With each byte at 0x41 beforehand, a kept colour reads 0x41414141 and a kept flag 0x41, while
// the fields that a reset writes lose the pattern.
TEST_F(Plasma, ResetKeepsTheFirstColourAndTheRebuildFlags)
{
    std::memset(&plasma_working, 0x41, sizeof plasma_working);
    deck.reset();
    const plasma_state &d = instance();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.colour1[k], 0x41414141) << k;
        EXPECT_EQ(d.colour2[k], 255) << k;
    }
    EXPECT_EQ(d.rebuild1, 0x41);
    EXPECT_EQ(d.rebuild2, 0x41);
    EXPECT_EQ(d.plasma1_tx, 3000);
    EXPECT_EQ(d.plasma1_ty, 4000);
    EXPECT_EQ(d.plasma2_tx, 2000);
    EXPECT_EQ(d.plasma2_ty, 5000);
    // Both rows go s1x, s2x, s1y, s2y, p1x, p2x, p1y, p2y, as the arrays below them do. The
    // comparison is exact, so a default that differs only in its last digits fails.
    const float one[8] = {1.5707964f, 3.1415927f, 0.7853982f, 4.712389f, 0.016f, 0.01f, 0.0013f, 0.015f};
    const float two[8] = {2.0943952f, 3.7233691f, 0.9106066f, 1.7511772f, 0.0133f, 0.0111f, 0.00023f, 0.01005f};
    const float got_one[8] = {d.plasma1_s1x, d.plasma1_s2x, d.plasma1_s1y, d.plasma1_s2y,
                              d.plasma1_p1x, d.plasma1_p2x, d.plasma1_p1y, d.plasma1_p2y};
    const float got_two[8] = {d.plasma2_s1x, d.plasma2_s2x, d.plasma2_s1y, d.plasma2_s2y,
                              d.plasma2_p1x, d.plasma2_p2x, d.plasma2_p1y, d.plasma2_p2y};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(got_one[k], one[k]) << k;
        EXPECT_EQ(got_two[k], two[k]) << k;
    }
    // A reset does not clear these flags, so if they were left set the next test's reset would
    // carry them along and its first render could rebuild the tables. The first colour needs no
    // such care, as SetUp clears it.
    plasma_working.rebuild1 = plasma_working.rebuild2 = 0;
}

// Parameters are written with six decimals, so 0.00023 becomes 0.000230 and 1.5707964 loses its
// last digit. The order is table 1's parameters, table 2's, then the four periods. The colours and
// the rebuild flags have no line.
TEST_F(Plasma, WritesTheParametersThenThePeriodsButNoColours)
{
    const std::vector<std::string> want = {
        "plasma1_s1x,1.570796", "plasma1_s2x,3.141593", "plasma1_s1y,0.785398", "plasma1_s2y,4.712389",
        "plasma1_p1x,0.016000", "plasma1_p2x,0.010000", "plasma1_p1y,0.001300", "plasma1_p2y,0.015000",
        "plasma2_s1x,2.094395", "plasma2_s2x,3.723369", "plasma2_s1y,0.910607", "plasma2_s2y,1.751177",
        "plasma2_p1x,0.013300", "plasma2_p2x,0.011100", "plasma2_p1y,0.000230", "plasma2_p2y,0.010050",
        "plasma1_tx,3000",      "plasma1_ty,4000",      "plasma2_tx,2000",      "plasma2_ty,5000",
    };
    EXPECT_EQ(deck.write_state(), want);
}

TEST_F(Plasma, ReadsParametersUnlimitedAndPeriodsWithinThePanelsRange)
{
    // Names match without regard to case and with blanks around the comma. A period is clamped to
    // 200 .. 20000, so 0 and -40 both give 200, whereas parameters are taken as they are. Lines
    // with an unknown name, colour1 and plasma3_tx, change nothing.
    deck.read_lines({"plasma1_s1x,2.5", "PLASMA2_P2Y , 7.25", "plasma1_tx,0", "plasma2_ty,-40", "plasma1_ty,99999",
                     "plasma2_s1x,abc", "plasma1_p1x", "colour1,1,2,3", "plasma3_tx,5"});
    const plasma_state &d = instance();
    EXPECT_EQ(d.plasma1_s1x, 2.5f);
    EXPECT_EQ(d.plasma2_p2y, 7.25f);
    EXPECT_EQ(d.plasma1_tx, 200);
    EXPECT_EQ(d.plasma2_ty, 200);
    EXPECT_EQ(d.plasma1_ty, 20000);
    EXPECT_EQ(d.plasma2_s1x, 0.0f); // no number reads 0
    EXPECT_EQ(d.plasma1_p1x, 0.0f); // nor a missing value
    EXPECT_EQ(d.colour1[0], 0);
    EXPECT_EQ(d.plasma2_tx, 2000);

    // What message 5 writes, message 6 reads back, to the six decimals of "%f".
    deck.reset();
    deck.read_lines({"plasma1_ty,1234", "plasma2_p1y,0.0004567"});
    const std::vector<std::string> lines = deck.write_state();
    // The reset between writing and reading brings the defaults back, so 1234 and 0.000457 can
    // only come from the lines.
    deck.reset();
    deck.read_lines(lines);
    EXPECT_EQ(d.plasma1_s1x, 1.570796f); // 1.5707964 written as 1.570796
    EXPECT_EQ(d.plasma2_p1y, 0.000457f);
    EXPECT_EQ(d.plasma2_s2y, 1.751177f);
    EXPECT_EQ(d.plasma1_ty, 1234);
    EXPECT_EQ(d.plasma2_tx, 2000);
}

// A channel of entry i is from + (i * (to - from) >> 8). The shift rounds down, also for negative
// products, so a falling channel drops by 1 at the first step and reaches 0 at 255, while a rising
// one stops at 254. Entries from 256 on repeat entry 255. Two table bytes add up to 510 at most,
// so the array has to go at least that far.
TEST(PlasmaGradient, RunsFromTheFirstColourToTheSecond)
{
    struct {
        const char *what;
        int32_t from[3], to[3]; // R, G, B
        int32_t i;
        uint32_t entry;
    } cases[] = {
        {"black to white at 0", {0, 0, 0}, {255, 255, 255}, 0, 0x000000u},
        {"black to white at 128", {0, 0, 0}, {255, 255, 255}, 128, 0x7F7F7Fu},    // 32640 >> 8
        {"black to white at 255", {0, 0, 0}, {255, 255, 255}, 255, 0xFEFEFEu},    // 65025 >> 8
        {"falling, step 1", {200, 100, 0}, {0, 0, 0}, 1, 0xC76300u},              // -200 >> 8 = -1
        {"falling at 128", {200, 100, 0}, {0, 0, 0}, 128, 0x643200u},
        {"falling at 255", {200, 100, 0}, {0, 0, 0}, 255, 0x000000u},             // -51000 >> 8 = -200
        {"mixed at 64", {10, 250, 128}, {250, 10, 128}, 64, 0x46BE80u},           // 10 + 60, 250 - 60
        {"a sum of 256 shows the last colour", {0, 0, 0}, {255, 255, 255}, 256, 0xFEFEFEu},
        {"so does any sum past it", {0, 0, 0}, {255, 255, 255}, 511, 0xFEFEFEu},
    };
    for (const auto &c : cases) {
        plasma_state st{};
        for (int k = 0; k < 3; ++k) {
            // The cases list red, green, blue, but the state holds blue first, so channel k goes
            // to index 2 - k.
            st.colour1[2 - k] = c.from[k];
            st.colour2[2 - k] = c.to[k];
        }
        uint32_t gradient[plasma_gradient_size];
        plasma_gradient_fill(st, gradient);
        EXPECT_EQ(gradient[c.i], c.entry) << c.what;
    }
}

// Each origin is the margin plus the swing plus the swing times a sine or cosine, cut to a whole
// number at the end. At 750, x2 has turned 135 degrees of its 2000 period: 320 + 160 - 113.14 =
// 366.86, giving 366. Cutting the swing first would give 367. Window 1 takes the sine across and
// the cosine down, window 2 the other way round.
TEST(PlasmaWindows, SwingInsideTheTables)
{
    plasma_state st{};
    plasma_defaults(st);
    // 1280 x 720: cx = 320, ax = 160, cy = 600, ay = 300. By hand at 0; in Python at 750
    // and 123456 (sin 750 2 pi / 3000 rounds to 1).
    struct {
        int32_t t, x1, y1, x2, y2;
    } cases[] = {
        {0, 480, 1200, 640, 900},
        {750, 640, 1014, 366, 1142},
        {123456, 610, 1096, 457, 620},
    };
    for (const auto &c : cases) {
        const plasma_windows w = plasma_windows_at(st, c.t, 1280, 720);
        EXPECT_EQ(w.x1, c.x1) << c.t;
        EXPECT_EQ(w.y1, c.y1) << c.t;
        EXPECT_EQ(w.x2, c.x2) << c.t;
        EXPECT_EQ(w.y2, c.y2) << c.t;
    }
    // Every origin stays within cx .. 2cx and cy .. 2cy, so the window fits the table.
    for (int32_t t = -5000; t < 25000; t += 37) {
        const plasma_windows w = plasma_windows_at(st, t, 1280, 720);
        for (int32_t x : {w.x1, w.x2}) {
            EXPECT_GE(x, 320);
            EXPECT_LE(x, 640);
        }
        for (int32_t y : {w.y1, w.y2}) {
            EXPECT_GE(y, 600);
            EXPECT_LE(y, 1200);
        }
    }
    // Periods of 0 (and -1 at the most negative time) hold the windows at angle 0.
    st.plasma1_tx = st.plasma1_ty = st.plasma2_tx = 0;
    // Division by 0 and INT32_MIN divided by -1 have no defined result in int32 arithmetic, so
    // these inputs need their own handling. The four origins have to equal those at time 0 above.
    st.plasma2_ty = -1;
    const plasma_windows w = plasma_windows_at(st, INT32_MIN, 1280, 720);
    EXPECT_EQ(w.x1, 480);
    EXPECT_EQ(w.y1, 1200);
    EXPECT_EQ(w.x2, 640);
    EXPECT_EQ(w.y2, 900);
}

TEST_F(Plasma, EachPixelAddsTheTwoTablesUnderItsWindows)
{
    // 32 x 24 at time 0: cx = 944, ax = 472, cy = 948, ay = 474, so the windows start at
    // (1416, 1896) on table 1 and (1888, 1422) on table 2.
    fill_table(0, [](int32_t c, int32_t r) { return (r + 2 * c) % 61; });
    fill_table(1, [](int32_t c, int32_t r) { return (3 * r + c) % 67; });
    // The origins used below hold only at time 0, where the sines are 0 and the cosines 1.
    env.set_clock(0);
    deck.render();
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const int32_t a = ((1896 + y) + 2 * (1416 + x)) % 61;
            const int32_t b = (3 * (1422 + y) + (1888 + x)) % 67;
            ASSERT_EQ(deck.pixel(x, y), grey_entry(a + b)) << x << "," << y;
        }
}

TEST_F(Plasma, ASumOf256StaysInsideTheGradient)
{
    // A table value of 128 needs a sine of exactly 1; where both tables hold it, the pixel
    // shows the gradient's last colour.
    fill_table(0, [](int32_t, int32_t) { return 128; });
    // Even columns add up to 256 and odd ones to 255, so neighbouring pixels test the last step of
    // the ramp and the entry just past it, which must look the same.
    fill_table(1, [](int32_t c, int32_t) { return c % 2 == 0 ? 128 : 127; });
    deck.render();
    // Table 2's window starts at column 1888, an even one.
    EXPECT_EQ(deck.pixel(0, 0), 0xFEFEFEu);
    EXPECT_EQ(deck.pixel(1, 0), 0xFEFEFEu); // 255
    EXPECT_EQ(deck.pixel(2, 5), 0xFEFEFEu);
}

TEST_F(Plasma, FramesLargerThanTheTablesWrapAroundThem)
{
    // 100 does not divide 1920, so the pattern jumps where the table wraps: pixel (60, 0) of the
    // wide frame reads (0 + 1908) % 100 = 8, where going on without a wrap would give 28. Table 2
    // is all 0, so the frame shows table 1 alone.
    fill_table(0, [](int32_t c, int32_t r) { return (c + r) % 100; });
    fill_table(1, [](int32_t, int32_t) { return 0; });
    // 2000 x 12: cx = -40, ax = -20: table 1's window starts at column -60, that is 1860;
    // cy = 954, ay = 477: row 954 + 954 = 1908.
    env.resize(2000, 12);
    deck.render();
    // Columns 1919 and 0 lie on either side of the first wrap. The last pixel, 1860 + 1999 = 3859,
    // has wrapped twice and lands on column 19.
    struct {
        int32_t x, y, column, row;
    } wide[] = {{0, 0, 1860, 1908}, {59, 0, 1919, 1908}, {60, 0, 0, 1908}, {1999, 11, 19, 1919}};
    for (const auto &p : wide)
        EXPECT_EQ(deck.pixel(p.x, p.y), grey_entry((p.column + p.row) % 100)) << p.x;

    // 10 x 2100: cy = -90, ay = -45: table 1's rows start at -90 - 45 - 45 = -180, that is
    // 1740; cx = 955, ax = 477: column 1432.
    env.resize(10, 2100);
    deck.render();
    struct {
        int32_t x, y, column, row;
    } tall[] = {{0, 0, 1432, 1740}, {0, 179, 1432, 1919}, {0, 180, 1432, 0}, {9, 2099, 1441, 1919}};
    for (const auto &p : tall)
        EXPECT_EQ(deck.pixel(p.x, p.y), grey_entry((p.column + p.row) % 100)) << p.y;
}

TEST_F(Plasma, WithoutTablesTheFrameIsBlack)
{
    deck.send(module_msg_shutdown);
    EXPECT_EQ(plasma_tables[0].pixels, nullptr);
    // White beforehand, so the black has to be written by the render and cannot be left over.
    deck.fill(0xFFFFFFFFu);
    // Asks for a rebuild while both pixel pointers are null: the render has to cope with the flag
    // as well as with the missing tables.
    instance().rebuild1 = 1;
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(deck.pixel(31, 23), 0u);
}

// Follows the panel's linked list from its first item to the end, so the order of the items is
// part of what is checked: help box, two colour pickers, four faders, sixteen floats and the pair
// of buttons. item moves on through all the loops, and each step asserts that it is not null
// before it is read. An item added in between shifts all those after it.
TEST_F(Plasma, PanelBindsTheWorkingState)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    plasma_state &s = plasma_working;

    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_custom);
    EXPECT_EQ(static_cast<const custom_item *>(item->descriptor)->draw_pixels, gui_help_box_draw);

    // The pair turns each colour array into a pointer to its first element, so the addresses
    // compared below lie inside plasma_working. Red is index 2 and blue index 0.
    for (const auto &[column, bgr] : {std::pair{1, s.colour1}, std::pair{10, s.colour2}}) {
        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_colour_picker);
        EXPECT_EQ(item->column, column);
        EXPECT_EQ(item->row, 1);
        const auto *d = static_cast<const colour_picker_item *>(item->descriptor);
        EXPECT_EQ(d->red, &bgr[2]);
        EXPECT_EQ(d->green, &bgr[1]);
        EXPECT_EQ(d->blue, &bgr[0]);
    }
    struct {
        int32_t column;
        const char *label;
        int32_t *value;
    } faders[] = {{1, "tx", &s.plasma1_tx}, {4, "ty", &s.plasma1_ty}, {10, "tx", &s.plasma2_tx}, {14, "ty", &s.plasma2_ty}};
    for (const auto &f : faders) {
        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_fader);
        EXPECT_EQ(item->column, f.column);
        EXPECT_EQ(item->row, 10);
        const auto *d = static_cast<const fader_item *>(item->descriptor);
        EXPECT_STREQ(d->label, f.label);
        EXPECT_EQ(d->flags, 0);
        EXPECT_EQ(d->width, 2);
        EXPECT_EQ(d->height, 8);
        EXPECT_EQ(d->min, 200);
        EXPECT_EQ(d->max, 20000);
        EXPECT_EQ(d->value, f.value);
    }
    const char *labels[8] = {"#02#~169~s1x", "#02#~169~s2x", "#02#~169~s1y", "#02#~169~s2y",
                             "#02#~169~p1x", "#02#~169~p2x", "#02#~169~p1y", "#02#~169~p2y"};
    float *one[8] = {&s.plasma1_s1x, &s.plasma1_s2x, &s.plasma1_s1y, &s.plasma1_s2y,
                     &s.plasma1_p1x, &s.plasma1_p2x, &s.plasma1_p1y, &s.plasma1_p2y};
    float *two[8] = {&s.plasma2_s1x, &s.plasma2_s2x, &s.plasma2_s1y, &s.plasma2_s2y,
                     &s.plasma2_p1x, &s.plasma2_p2x, &s.plasma2_p1y, &s.plasma2_p2y};
    // Column 18 holds table 1's parameters and column 28 table 2's, under the same eight labels.
    // The first four rows, the s values, run from 0.1 to one full turn of 2 pi in steps of 0.01;
    // the p values run from 0.001 to 1 in steps of 0.001.
    for (const auto &[column, values] : {std::pair{18, one}, std::pair{28, two}})
        for (int k = 0; k < 8; ++k) {
            item = item->next;
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->type, item_float);
            EXPECT_EQ(item->column, column);
            EXPECT_EQ(item->row, 1 + k);
            const auto *d = static_cast<const float_item *>(item->descriptor);
            EXPECT_STREQ(d->label, labels[k]);
            EXPECT_EQ(d->value, values[k]);
            EXPECT_EQ(d->min, k < 4 ? 0.1f : 0.001f) << k;
            EXPECT_EQ(d->max, k < 4 ? 6.2831855f : 1.0f) << k;
            EXPECT_EQ(d->step, k < 4 ? 0.01f : 0.001f) << k;
        }
    item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_label_list);
    EXPECT_EQ(item->column, 18);
    EXPECT_EQ(item->row, 10);
    const auto *gen = static_cast<const label_list_item *>(item->descriptor);
    // Asserted, because the second row is read below.
    ASSERT_EQ(gen->count, 2);
    EXPECT_STREQ(gen->rows[0].text, "#09#~133~gen1~134~");
    EXPECT_EQ(gen->rows[0].x, 0);
    EXPECT_STREQ(gen->rows[1].text, "#09#~133~gen2~134~");
    EXPECT_EQ(gen->rows[1].x, 6);
    EXPECT_EQ(gen->rows[1].y, 0);
    EXPECT_EQ(item->next, nullptr);

    // The buttons set the working state's flags, which the GUI then stores into the deck.
    s.rebuild1 = s.rebuild2 = 0;
    gen->on_click(1);
    EXPECT_EQ(s.rebuild1, 0);
    EXPECT_EQ(s.rebuild2, 1);
    gen->on_click(0);
    EXPECT_EQ(s.rebuild1, 1);
    // Cleared again because the flags live in the global state and survive the next reset.
    s.rebuild1 = s.rebuild2 = 0;
}

} // namespace
