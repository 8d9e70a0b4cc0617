// The curves source: its answer, the paths of a reset, the time step and its wrap, the
// drawn windows and its panel.
#include "core/frames.h"
#include "platform/platform.h"
#include "sources/curves/curves.h"
#include "sources/module_procs.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Curves : public ::testing::Test {
protected:
    source_env env{64, 48};
    source_deck deck{env, curves_proc, 1};

    void SetUp() override { ASSERT_TRUE(deck.load("curves")); }
    curves_state &instance() { return deck.instance_as<curves_state>(); }
    // Every record of the instance without a length, but the one the test makes.
    curve_record &only_record()
    {
        curves_state &st = instance();
        st = {};
        return st.curve[5];
    }
};

TEST_F(Curves, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 0x301u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &curves_working) << code;
        EXPECT_EQ(answer.state_size, 16896) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
    }
}

TEST_F(Curves, ResetDrawsPathsThroughTheMidpointsOfRandomPoints)
{
    // From generator state 1234 the runtime's rule draws (worked out in Python) the points
    // P0 = (68, -3), P1 = (57, -2), P2 = (-16, 13), ..., P29 = (52, -23), P30 = (-32, -21),
    // P31 = (42, -5), x = rand() mod 128 - 32 and y = rand() mod 96 - 24; the next path
    // starts at (10, 70).
    std::memset(static_cast<void *>(&curves_working), 0x55, sizeof curves_working);
    sys_srand(1234);
    deck.reset();
    const curve_record &c = instance().curve[0];
    EXPECT_EQ(c.count, 61);
    EXPECT_EQ(c.phase, 0.0f);
    EXPECT_EQ(c.length, 29.0f);
    EXPECT_EQ(c.dash, 0.3f);
    EXPECT_EQ(c.points[0].x, 68.0f);
    EXPECT_EQ(c.points[0].y, -3.0f);
    EXPECT_EQ(c.points[1].x, 57.0f); // control point of segment 0: P1
    EXPECT_EQ(c.points[1].y, -2.0f);
    EXPECT_EQ(c.points[2].x, 20.5f); // its end: (P1 + P2) / 2
    EXPECT_EQ(c.points[2].y, 5.5f);
    EXPECT_EQ(c.points[57].x, 52.0f); // control point of segment 28: P29 ...
    EXPECT_EQ(c.points[57].y, -23.0f);
    EXPECT_EQ(c.points[58].x, 10.0f); // ... and the last end, (P29 + P30) / 2
    EXPECT_EQ(c.points[58].y, -22.0f);
    for (int k = 59; k < 64; ++k) { // P31 is drawn but not used
        EXPECT_EQ(c.points[k].x, 0.0f) << k;
        EXPECT_EQ(c.points[k].y, 0.0f) << k;
    }
    EXPECT_EQ(instance().curve[1].points[0].x, 10.0f);
    EXPECT_EQ(instance().curve[1].points[0].y, 70.0f);

    // Points lie in the field of 2W x 2H from (-W/2, -H/2); the generator is not reseeded,
    // so the next reset makes other paths.
    for (const curve_record &r : instance().curve)
        for (int k = 0; k < 59; k += 2) {
            EXPECT_GE(r.points[k].x, -32.0f);
            EXPECT_LT(r.points[k].x, 96.0f);
            EXPECT_GE(r.points[k].y, -24.0f);
            EXPECT_LT(r.points[k].y, 72.0f);
        }
    const curves_state first = instance();
    deck.reset();
    EXPECT_NE(std::memcmp(&first, &instance(), sizeof first), 0);
}

TEST_F(Curves, TimeMovesEveryWindowTwoSegmentsASecondAndWraps)
{
    deck.reset();
    struct {
        float phase, length;
        uint8_t ms;
        float after;
    } cases[] = {
        {0.0f, 29.0f, 250, 0.5f},
        {3.0f, 29.0f, 0, 3.0f},
        {28.9f, 29.0f, 250, 0.4f},   // 29.4 wraps
        {28.5f, 29.0f, 250, 29.0f},  // exactly at the end: not past it
        {1.0f, 0.3f, 200, 0.2f},     // 1.4 wraps four times
        {10.0f, 0.0f, 250, 10.0f},   // no length: left as it is, no endless wrap
        {10.0f, -3.0f, 250, 10.0f},
        {1.0e9f, 29.0f, 20, 18.0f},  // far out (copied state): 1e9 rem 29 = 18 at once
    };
    for (const auto &c : cases) {
        curve_record &r = instance().curve[3];
        r.phase = c.phase;
        r.length = c.length;
        deck.time_step(c.ms);
        EXPECT_NEAR(r.phase, c.after, 1e-4) << c.phase << " " << c.length;
    }
    // NaN lengths and phases stay out of the wrap too.
    instance().curve[4].length = std::nanf("");
    instance().curve[6].phase = std::nanf("");
    deck.time_step(100);
    EXPECT_TRUE(std::isnan(instance().curve[6].phase));
}

TEST_F(Curves, RenderClearsAndJoinsTheSamplesInsideTheWindow)
{
    deck.reset();
    curve_record &c = only_record();
    // Segment 0 runs straight along y = 20.5 from x = 10.5 to 30.5: x = 10.5 + 20 u.
    c.points[0] = {10.5f, 20.5f};
    c.points[1] = {20.5f, 20.5f};
    c.points[2] = {30.5f, 20.5f};
    c.length = 29.0f;
    c.phase = 0.22f;
    c.dash = 0.3f;
    deck.fill(0xFFFFFFFFu);
    draw_recorder rec;
    deck.render();
    // Samples at u = 0.25, 0.30, ..., 0.50: x = 15.5 .. 20.5, joined by five lines.
    const auto lines = rec.calls();
    ASSERT_EQ(lines.size(), 5u);
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].kind, draw_call::line_aa);
        EXPECT_EQ(lines[k].x0, 15 + static_cast<int32_t>(k));
        EXPECT_EQ(lines[k].x1, 16 + static_cast<int32_t>(k));
        EXPECT_EQ(lines[k].y0, 20);
        EXPECT_EQ(lines[k].y1, 20);
        EXPECT_EQ(lines[k].rgb[0], 255);
        EXPECT_EQ(lines[k].rgb[1], 255);
        EXPECT_EQ(lines[k].rgb[2], 255);
        EXPECT_EQ(lines[k].alpha, 255);
        EXPECT_EQ(lines[k].skip_first, 0);
    }
    EXPECT_GE(deck.pixel(17, 20), 0x00FEFEFEu); // on the line
    EXPECT_EQ(deck.pixel(12, 20), 0u); // cleared
    EXPECT_EQ(deck.pixel(40, 40), 0u);
}

TEST_F(Curves, TheWindowIsCutAtThePathsEnd)
{
    deck.reset();
    curve_record &c = only_record();
    c.points[56] = {100.5f, 10.5f};
    c.points[57] = {110.5f, 10.5f};
    c.points[58] = {120.5f, 10.5f};
    c.length = 29.0f;
    c.phase = 28.82f;
    c.dash = 0.3f;
    draw_recorder rec(false);
    deck.render();
    // u accumulates 0.05 in single precision: 28.8498, 28.8998, 28.9498 and 28.9998 lie
    // inside the window and before 29 (Python); segment 28 at f = u - 28.
    const auto lines = rec.calls();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x0, 117);
    EXPECT_EQ(lines[1].x0, 118);
    EXPECT_EQ(lines[2].x0, 119);
    EXPECT_EQ(lines[2].x1, 120);
}

TEST_F(Curves, RecordsWithoutLengthAreNotDrawn)
{
    deck.reset();
    for (float length : {0.0f, -5.0f, std::nanf("")}) {
        curve_record &c = only_record();
        c.points[1] = {30.0f, 30.0f};
        c.points[2] = {60.0f, 10.0f};
        c.phase = 0.0f;
        c.dash = 5.0f;
        c.length = length;
        draw_recorder rec(false);
        deck.render();
        EXPECT_TRUE(rec.calls().empty()) << length;
    }
    // A length beyond the 31 segments the points hold samples no further.
    curve_record &c = only_record();
    c.length = 1.0e6f;
    c.phase = 0.0f;
    c.dash = 1.0e6f;
    draw_recorder rec(false);
    deck.render();
    // u = 0, 0.05, ... accumulated in single precision ends at 30.9998 (Python): 621
    // samples, the last on segment 30 (points 60 .. 62).
    EXPECT_EQ(rec.calls().size(), 620u);
}

TEST_F(Curves, ResetPathsShowDashesOnBlack)
{
    sys_srand(77);
    deck.reset();
    env.set_clock(0);
    deck.time_step(200);
    draw_recorder rec;
    deck.render();
    // 32 windows of 0.3 segments from phase 0.4: samples 0.40 .. 0.65, six each, five lines.
    EXPECT_EQ(rec.calls().size(), 32u * 5u);
}

TEST_F(Curves, HasNoStateLinesAndOnlyTheHelpBox)
{
    sys_srand(5);
    deck.reset();
    const std::vector<uint8_t> before = deck.instance();
    deck.read_lines({"phase,3", "length,0", "dash,9", "count,1"});
    EXPECT_EQ(deck.instance(), before);
    EXPECT_TRUE(deck.write_state().empty());

    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_custom);
    EXPECT_EQ(item->column, 0);
    EXPECT_EQ(item->row, 0);
    const auto *help = static_cast<const custom_item *>(item->descriptor);
    EXPECT_EQ(help->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(help->draw_cells, panel_cb_blank_box);
    EXPECT_EQ(item->next, nullptr);
}

} // namespace
