// The values behind aviplay's panel controls: the markers on the range bar, the scratch pad,
// the bank choices, the ten transport buttons and the time display, with one-frame ranges
// and rates below one.
#include "tests/sources/aviplay/aviplay_support.h"

#include <string>

namespace {

class AviplayPanel : public AviplayTest {
protected:
    AviplayPanel()
    {
        tree.put("aviplay\\hundred.avi", plain_clip(100, 8, 6, 24, 25, 1));
        tree.put("aviplay\\slow.avi", plain_clip(4, 8, 6, 24, 1, 2)); // half a frame a second
        std::fill(&aviplay_panel_flash[0][0], &aviplay_panel_flash[0][0] + 8, 0);
    }
    ~AviplayPanel() override { release(a); }
    void start(const std::string &list = "1 q hundred.avi\n1 w hundred.avi deinterlace\n1 e slow.avi\n"
                                         "1 r hundred.avi group=g\n1 t hundred.avi group=g\n")
    {
        tree.put("aviplay\\list.txt", list);
        ASSERT_TRUE(a.load("aviplay"));
        a.reset();
        env.set_clock(1000);
    }
    aviplay_state &sa() { return a.instance_as<aviplay_state>(); }
    source_deck a{env, aviplay_proc, 0};
};

// Marker pixels and drags over a 100-frame range: 159 * f / 99 and back (99 * x / 159).
TEST_F(AviplayPanel, MarkersPlaceAndMoveTheRange)
{
    start();
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::in_point), -1); // no clip
    const int32_t before = sa().frame_start;
    aviplay_marker_set(sa(), aviplay_marker::in_point, 50);
    EXPECT_EQ(sa().frame_start, before);

    aviplay_clip_open(sa(), 0);
    ASSERT_EQ(sa().range_count, 100);
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::in_point), 0);
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::out_point), 159);
    sa().frame = 40;
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::position), 64); // 159 * 40 / 99

    aviplay_marker_set(sa(), aviplay_marker::in_point, 100); // frame 62, past the frame 40
    EXPECT_EQ(sa().frame_start, 40);
    aviplay_marker_set(sa(), aviplay_marker::in_point, 16); // 99 * 16 / 159 = 9
    EXPECT_EQ(sa().frame_start, 9);
    aviplay_marker_set(sa(), aviplay_marker::out_point, 10); // below the frame: held at 40
    EXPECT_EQ(sa().frame_end, 40);
    aviplay_marker_set(sa(), aviplay_marker::out_point, 120); // 74
    EXPECT_EQ(sa().frame_end, 74);
    aviplay_marker_set(sa(), aviplay_marker::in_point, 159); // held at 40, below 74
    EXPECT_EQ(sa().frame_start, 40);
    int32_t s = 0, e = 0;
    aviplay_range_bar_parts(sa(), s, e);
    EXPECT_EQ(s, 64);
    EXPECT_EQ(e, 118); // 159 * 74 / 99

    // The position: inside the range it moves the frame and the anchor, outside nothing.
    aviplay_marker_set(sa(), aviplay_marker::position, 100); // 62
    EXPECT_EQ(sa().frame, 62);
    EXPECT_EQ(sa().anchor_frame, 62);
    EXPECT_EQ(sa().anchor_time, 1000);
    aviplay_marker_set(sa(), aviplay_marker::position, 10); // 6: outside 40..74
    EXPECT_EQ(sa().frame, 62);
    sa().wheel_scrub = 1;
    aviplay_marker_set(sa(), aviplay_marker::position, 10);
    EXPECT_EQ(sa().wheel_steps, 6 - 62);
    EXPECT_EQ(sa().frame, 62);

    // A deinterlaced clip: positions in fields, halved on the bar, doubled back.
    aviplay_clip_open(sa(), 1);
    sa().wheel_scrub = 0;
    sa().frame = 80; // frame 40
    EXPECT_EQ(aviplay_marker_get(sa(), aviplay_marker::position), 64);
    aviplay_marker_set(sa(), aviplay_marker::position, 100);
    EXPECT_EQ(sa().frame, 124);
    aviplay_marker_set(sa(), aviplay_marker::in_point, 159); // held at the frame 62
    EXPECT_EQ(sa().frame_start, 62);
}

// A range of one frame and a rate below one never divide by zero: the marks sit at the
// bar's start, drags pick frame 0, the time shows dashes.
TEST_F(AviplayPanel, OneFrameRangesAndSlowRatesDivideByNothing)
{
    start();
    aviplay_clip_open(sa(), 0);
    for (int32_t n : {1, 0, -5}) {
        sa().range_count = n;
        sa().frame_start = 0;
        sa().frame_end = 0;
        sa().frame = 0;
        for (aviplay_marker m : {aviplay_marker::in_point, aviplay_marker::out_point, aviplay_marker::position}) {
            EXPECT_EQ(aviplay_marker_get(sa(), m), 0) << n;
            aviplay_marker_set(sa(), m, 80);
        }
        EXPECT_EQ(sa().frame, 0);
        int32_t s = -1, e = -1;
        aviplay_range_bar_parts(sa(), s, e);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, 0);
    }
    char text[32];
    aviplay_clip_open(sa(), 2);
    ASSERT_LT(aviplay_clips[2].rate, 1.0);
    sa().frame = 3;
    EXPECT_FALSE(aviplay_time_text(sa(), text, sizeof text));
    EXPECT_STREQ(text, "-- : -- : -- . ---");
}

// The time display: frame 1500 at 25 a second is one minute; 97 at 25 is 3.880 s; no clip
// shows dashes; an hour and more.
TEST_F(AviplayPanel, TheTimeDisplay)
{
    start();
    char text[32];
    EXPECT_FALSE(aviplay_time_text(sa(), text, sizeof text));
    EXPECT_STREQ(text, "-- : -- : -- . ---");
    aviplay_clip_open(sa(), 0);
    const struct {
        int32_t frame;
        const char *shown;
    } cases[] = {{1500, "00 : 01 : 00 . 000"}, {97, "00 : 00 : 03 . 880"}, {91537, "01 : 01 : 01 . 480"}};
    for (const auto &c : cases) {
        sa().frame = c.frame;
        EXPECT_TRUE(aviplay_time_text(sa(), text, sizeof text));
        EXPECT_STREQ(text, c.shown);
    }
}

// The pad's point from the rewinds and the offset and back: the dead zones, the ends, the
// centre.
TEST_F(AviplayPanel, TheScratchPad)
{
    start();
    const struct {
        int32_t x, y;
        int32_t backward, forward, offset;
    } cases[] = {{60, 48, 0, 0, 0}, {67, 80, 0, 0, 0}, {0, 0, 120, 0, -48}, {127, 127, 0, 120, 47},
                 {59, 47, 2, 0, -1}, {68, 81, 0, 2, 1},  {64, 64, 0, 0, 0}};
    for (const auto &c : cases) {
        aviplay_pad_set(sa(), c.x, c.y);
        EXPECT_EQ(sa().rewind_backward, c.backward) << c.x;
        EXPECT_EQ(sa().rewind_forward, c.forward) << c.x;
        EXPECT_EQ(sa().frame_offset, c.offset) << c.y;
    }
    const struct {
        int32_t backward, forward, offset;
        int32_t x, y;
    } back[] = {{0, 0, 0, 64, 64}, {120, 0, -48, 4, 0}, {0, 120, 47, 124, 127}, {500, 0, 0, 0, 64},
                {0, 250, -100, 127, 0}, {3, 0, 1, 63, 81}};
    for (const auto &c : back) {
        sa().rewind_backward = c.backward;
        sa().rewind_forward = c.forward;
        sa().frame_offset = c.offset;
        int32_t x = -1, y = -1;
        aviplay_pad_get(sa(), x, y);
        EXPECT_EQ(x, c.x) << c.backward << " " << c.forward;
        EXPECT_EQ(y, c.y) << c.offset;
    }
}

// Bank 7, decade "30+" gives 37, digit 2 gives 32; the step wraps both ways.
TEST_F(AviplayPanel, BankChoices)
{
    start();
    sa().bank = 7;
    aviplay_bank_decade_set(sa(), 3);
    EXPECT_EQ(sa().bank, 37);
    EXPECT_EQ(aviplay_bank_decade_get(sa()), 3);
    EXPECT_TRUE(aviplay_bank_digit_on(sa(), 7));
    EXPECT_FALSE(aviplay_bank_digit_on(sa(), 3));
    aviplay_bank_digit_click(sa(), 2);
    EXPECT_EQ(sa().bank, 32);
    sa().bank = 99;
    aviplay_bank_step(sa(), 2);
    EXPECT_EQ(sa().bank, 0);
    aviplay_bank_step(sa(), 0);
    EXPECT_EQ(sa().bank, 99);
    aviplay_bank_step(sa(), 1);
    EXPECT_EQ(sa().bank, 0);
}

// Each button's lit state and its click, with and without a clip.
TEST_F(AviplayPanel, TheTransportButtons)
{
    start();
    auto lit = [&](int b) { return aviplay_transport_on(sa(), 0, b); };
    EXPECT_TRUE(lit(7)); // no clip: stop lit
    EXPECT_FALSE(lit(3));
    aviplay_transport_click(sa(), 0, 3); // nothing without a clip
    aviplay_transport_click(sa(), 0, 0); // the rewinds work on the slot all the same
    EXPECT_EQ(sa().rewind_backward, 500);
    EXPECT_TRUE(lit(0));
    aviplay_transport_click(sa(), 0, 1);
    EXPECT_EQ(sa().rewind_forward, 250);
    EXPECT_EQ(sa().rewind_backward, 0);
    aviplay_transport_click(sa(), 0, 1);
    EXPECT_EQ(sa().rewind_forward, 0);
    EXPECT_FALSE(lit(1));

    aviplay_clip_open(sa(), 0);
    EXPECT_FALSE(lit(7));
    EXPECT_TRUE(lit(3));
    sa().frame = 30;
    env.set_clock(2000);
    aviplay_transport_click(sa(), 0, 2);
    EXPECT_EQ(sa().backward, 1);
    EXPECT_EQ(sa().anchor_frame, 30);
    EXPECT_EQ(sa().anchor_time, 2000);
    EXPECT_TRUE(lit(2));
    EXPECT_FALSE(lit(3));

    aviplay_transport_click(sa(), 0, 5); // steps only while scrubbing
    EXPECT_FALSE(lit(5));
    aviplay_transport_click(sa(), 0, 4);
    EXPECT_EQ(sa().wheel_scrub, 1);
    EXPECT_EQ(sa().scrub_base, 30);
    EXPECT_TRUE(lit(4));
    EXPECT_FALSE(lit(2)); // play lights go out while scrubbing
    aviplay_transport_click(sa(), 0, 6);
    EXPECT_EQ(sa().wheel_steps, 1);
    aviplay_transport_click(sa(), 0, 5);
    EXPECT_EQ(sa().wheel_steps, -1);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(lit(5)) << k; // four tests lit, then dark
    EXPECT_FALSE(lit(5));
    EXPECT_FALSE(aviplay_transport_on(sa(), 1, 6)); // the other panel's flashes are its own

    // In and out points at the shown frame, two frames apart at least.
    sa().frame = 30;
    aviplay_transport_click(sa(), 0, 8);
    EXPECT_EQ(sa().frame_start, 30);
    EXPECT_TRUE(lit(8));
    sa().frame = 31;
    aviplay_transport_click(sa(), 0, 9); // 31 - 30 is not more than 1
    EXPECT_EQ(sa().frame_end, 99);
    sa().frame = 50;
    aviplay_transport_click(sa(), 0, 9);
    EXPECT_EQ(sa().frame_end, 50);

    // Stop empties the slot, or picks a group clip while a group cycles.
    aviplay_transport_click(sa(), 0, 7);
    EXPECT_EQ(sa().clip, -1);
    EXPECT_EQ(sa().wheel_scrub, 0);
    EXPECT_EQ(aviplay_clips[0].use_count, 0);
    aviplay_clip_open(sa(), 3);
    a.key_down('G', source_deck::lctrl);
    ASSERT_NE(sa().group_countdown, 0);
    aviplay_transport_click(sa(), 0, 7);
    EXPECT_TRUE(sa().clip == 3 || sa().clip == 4);
}

} // namespace
