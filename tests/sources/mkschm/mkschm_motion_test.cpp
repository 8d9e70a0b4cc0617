// mk-schm's time step: the scroll offset and the windows of every type, worked out by hand.
// At engine times that are multiples of every period the sines are 0; at a quarter of a
// 1000 ms period sin(6.283185306 / 4) rounds to 1 and at three quarters to -1.
#include "tests/sources/mkschm/mkschm_fixture.h"

namespace {

class MkschmMotion : public MkschmTest {
protected:
    // The instance with the defaults, every period 1000 ms, then the fields a case sets.
    mkscheme_state &prepared(int32_t type)
    {
        mkscheme_state &s = inst();
        s.type = type;
        s.v2 = s.v4 = s.v6 = s.v7 = s.v8 = s.v9 = 1000;
        return s;
    }
    void step_at(int32_t now)
    {
        env.set_clock(now);
        deck.time_step(40);
    }
};

TEST_F(MkschmMotion, TypeZeroScrollsByTheElapsedTimeAndWrapsIntoThePicture)
{
    start(200, 100);
    struct {
        int32_t win_x, time_base, now, v1, v2, v3, v4, v5;
        int32_t expected;
    } cases[] = {
        // 10 + 4000 x 3 / 2 - 7 + 40 / 2 + 21 / 2 = 6033, modulo 100.
        {10, 1000, 5000, 3, 2, 7, 40, 21, 33},
        // A negative sum comes up by whole heights: 10 - 100000 + 30 = -99960 gives 40.
        {10, 1000, 5000, 0, 2, 100000, 40, 21, 40},
        // With the sines at 1 (t = 250, periods 1000) the wobbles add their whole range:
        // 0 + 0 + 2 x 20 + 2 x 10 = 60.
        {0, 250, 250, 5, 1, 0, 40, 21, 60},
        // A divisor of 0 from a state line counts as 1: 0 + 1000 x 2 = 2000 -> 0.
        {0, 0, 1000, 2, 0, 0, 0, 0, 0},
        // The increment's product needs more than 32 bits: 2e9 ms x 100000 = 2e14, mod 100.
        {0, 0, 2000000000, 100000, 1, 0, 0, 0, 0},
        {3, 0, 2000000000, 100000, 1, 0, 0, 0, 3},
    };
    for (const auto &c : cases) {
        mkscheme_state &s = prepared(0);
        s.win_x = c.win_x;
        s.time_base = c.time_base;
        s.v1 = c.v1;
        s.v2 = c.v2;
        s.v3 = c.v3;
        s.v4 = c.v4;
        s.v5 = c.v5;
        step_at(c.now);
        EXPECT_EQ(inst().win_x, c.expected) << c.win_x << " " << c.now << " " << c.v3;
    }
}

TEST_F(MkschmMotion, TypeZeroIncrementIsExactPastThirtyTwoBits)
{
    start(200, 97);
    mkscheme_state &s = prepared(0);
    s.win_x = 0;
    s.time_base = 0;
    s.v1 = 100000;
    s.v2 = 1;
    s.v3 = 0;
    s.v4 = s.v5 = 0;
    step_at(2000000000);
    EXPECT_EQ(inst().win_x, 9); // 200000000000000 mod 97
}

TEST_F(MkschmMotion, TypeOnePansAlongTheDiagonalAndZooms)
{
    start(200, 150);
    mkscheme_state &s = prepared(1);
    s.v4 = s.v5 = 8;
    step_at(0);
    // W = 64 + 4 + 4, H = 48 + 8 x 48 / 64 / 2 + 8 x 48 / 900 / 2 = 51; T = 0, so the corner is
    // half way: 2 x quarter(128) and 2 x quarter(99).
    EXPECT_EQ(inst().win_w, 72);
    EXPECT_EQ(inst().win_h, 51);
    EXPECT_EQ(inst().pan_x, 64);
    EXPECT_EQ(inst().pan_y, 48);
    // At the sines' peak: W = 80, H = 54 and the corner at the far end, (120, 96).
    step_at(250);
    EXPECT_EQ(inst().win_w, 80);
    EXPECT_EQ(inst().win_h, 54);
    EXPECT_EQ(inst().pan_x, 120);
    EXPECT_EQ(inst().pan_y, 96);
    // v9 of 0 becomes 1000 in the instance.
    inst().v9 = 0;
    step_at(0);
    EXPECT_EQ(inst().v9, 1000);
}

TEST_F(MkschmMotion, TypeOneWithAFrameSizedPictureShowsItUnmoved)
{
    start(W, H);
    prepared(1);
    inst().v4 = inst().v5 = 640;
    step_at(0);
    // W = 704, H = 48 + 240 + 17 = 305: the window is held to the picture, and the corner
    // (2 x quarter(-640), 2 x quarter(-257)) lies before it, which the render takes as 0.
    EXPECT_EQ(inst().win_w, W);
    EXPECT_EQ(inst().win_h, H);
    EXPECT_EQ(inst().pan_x, -320);
    EXPECT_EQ(inst().pan_y, -128);
}

TEST_F(MkschmMotion, BreathingWindowsAndTheirClamps)
{
    struct {
        int32_t pw, ph, type, now, scheme;
        int32_t win_x, win_y, win_w, win_h;
    } cases[] = {
        // Type 3: A = 50; at rest, fully open, closed (width 0 stays 0).
        {200, 150, 3, 0, 0, 50, -1, 100, 48},
        {200, 150, 3, 750, 0, 0, -1, 200, 48},
        {200, 150, 3, 250, 0, 100, -1, 0, 48},
        // A picture lower than the frame keeps the window's height to it.
        {30, 20, 3, 0, 0, 7, -1, 16, 20},
        // Type 4: B = quarter(150) = 37; the window is the frame's width.
        {200, 150, 4, 0, 0, -1, 37, 64, 76},
        {30, 20, 4, 0, 0, -1, 5, 30, 10},
        // Type 5: both.
        {201, 150, 5, 0, 0, 50, 37, 101, 76},
        // A deck frame, or a choice with no picture, breathes over the render size.
        {200, 150, 3, 0, -2, 16, -1, 32, 48},
        {200, 150, 3, 0, 100, 16, -1, 32, 48},
    };
    for (const auto &c : cases) {
        world.add("p.tga", "browser", c.pw, c.ph, xy_pixel);
        mkscheme_pictures.count = 0;
        deck.load("mk-schm");
        deck.send(module_msg_all_loaded);
        deck.reset();
        mkscheme_state &s = prepared(c.type);
        // 0 stands for the picture just added, the list's last.
        s.scheme = c.scheme == 0 ? source_picture_count(mkscheme_pictures) - 1 : c.scheme;
        s.win_x = s.win_y = -1;
        step_at(c.now);
        EXPECT_EQ(inst().win_x, c.win_x) << c.pw << "x" << c.ph << " type " << c.type << " at " << c.now;
        EXPECT_EQ(inst().win_y, c.win_y) << c.pw << "x" << c.ph << " type " << c.type << " at " << c.now;
        EXPECT_EQ(inst().win_w, c.win_w) << c.pw << "x" << c.ph << " type " << c.type << " at " << c.now;
        EXPECT_EQ(inst().win_h, c.win_h) << c.pw << "x" << c.ph << " type " << c.type << " at " << c.now;
    }
}

TEST_F(MkschmMotion, ZeroPeriodsFromStateLinesStayStill)
{
    start(200, 150);
    deck.read_lines({"type,5", "v2,0", "v4,0"});
    step_at(12345);
    EXPECT_EQ(inst().win_x, 50); // a sine of period 0 is 0
    EXPECT_EQ(inst().win_y, 37);
    deck.read_lines({"type,1", "v6,0", "v7,0", "v8,0", "v9,0"});
    step_at(12345);
    EXPECT_EQ(inst().v9, 1000);
    EXPECT_EQ(inst().win_w, 200);
}

} // namespace
