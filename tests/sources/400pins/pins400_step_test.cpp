// The 400pins scenes' time steps over a small hand-made layout table, with values worked
// out by hand from the scenes' rules.
#include "sources/400pins/pins400.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr double two_pi = 6.283185306;

class Pins400Step : public ::testing::Test {
protected:
    std::unique_ptr<pins400_layouts> t = std::make_unique<pins400_layouts>();
    std::unique_ptr<pins400_state> s = std::make_unique<pins400_state>();
    std::array<float, 1024> spectrum{};

    void SetUp() override
    {
        *t = {};
        *s = {};
        s->focal = 512;
        s->fade_time = 7777777;
        pins400_wave_amplitude = 0;
    }
    void pin(int i, int L, float x, float y, float z)
    {
        t->pins[i].x[L] = x;
        t->pins[i].y[L] = y;
        t->pins[i].z[L] = z;
    }
    void step(int scene, int time, int dt, int now = 0)
    {
        s->scene = scene;
        pins400_step(*s, *t, time, dt, now, spectrum.data());
    }
    const pins400_pin_live &live(int i) const { return s->pins[i]; }
};

TEST_F(Pins400Step, DiscWavesRiseAfterFourAndAHalfSeconds)
{
    pin(0, 0, 100, 200, 0);
    pin(1, 0, -50, 30, 0);
    // The amplitude: u / max(5, 25 - u / 400) with u = t - 4500; kept from the last step.
    const struct {
        int time;
        float amplitude;
    } amplitudes[] = {{0, 0.0f}, {4500, 0.0f}, {4501, 0.040004f}, {8500, 266.6667f}, {12500, 1600.0f}, {14500, 2000.0f},
                      {3000, 2000.0f}};
    for (const auto &a : amplitudes) {
        step(0, a.time, 20);
        EXPECT_NEAR(pins400_wave_amplitude, a.amplitude, 1e-3) << a.time;
    }

    // At engine time 16000 with views (0, 0): the phases are 1000 ms into periods of 4000,
    // 5000 and 8000, so pos_z = A (1 + sin 72 degrees + sin 45 degrees).
    pins400_wave_amplitude = 0;
    step(0, 12500, 20, 16000);
    EXPECT_EQ(live(0).pos_x, 100.0f);
    EXPECT_EQ(live(0).pos_y, 200.0f);
    EXPECT_NEAR(live(0).pos_z, 1600.0 * (1 + std::sin(two_pi / 5) + std::sin(two_pi / 8)), 1e-2);
    // At engine time 15000 a view of (0, 0) puts every wave at phase 0.
    step(0, 12500, 20, 15000);
    EXPECT_EQ(live(0).pos_z, 0.0f);
    // A pin seen at (-700, 0): trunc(-700 / 7) = -100 and trunc(-700 / 6) = -116 move the
    // phases back (negative remainders).
    s->pins[1].view_x = -700;
    step(0, 12500, 20, 15000);
    const double expect = 1600.0 * (std::sin(two_pi * -100 / 4000) + std::sin(two_pi * -116 / 8000));
    EXPECT_NEAR(live(1).pos_z, expect, 1e-2);
}

TEST_F(Pins400Step, DiscCameraBacksAwayAndDrifts)
{
    s->cam_z = -2048;
    for (int i = 0; i < 10; ++i)
        step(0, 100, 20);
    EXPECT_NEAR(s->cam_z, -2048 - 80, 1e-3);
    EXPECT_NEAR(s->cam_x, 20, 1e-4);
}

TEST_F(Pins400Step, SphereFliesInAndComesToRest)
{
    const struct {
        int dt, steps;
        float rest;
    } cases[] = {{20, 364, -829.0f}, {40, 182, -749.0f}};
    for (const auto &c : cases) {
        *s = {};
        s->cam_y = -30000;
        s->fly_speed = 8;
        int n = 0;
        while (s->fly_speed > 0 && n < 1000) {
            step(1, 100, c.dt);
            ++n;
            ASSERT_LE(s->cam_y, 0.0f);
        }
        EXPECT_EQ(n, c.steps) << c.dt;
        EXPECT_NEAR(s->cam_y, c.rest, 1.0f) << c.dt;
        step(1, 100, c.dt);
        EXPECT_NEAR(s->cam_y, c.rest, 1.0f) << c.dt;
    }
    // After a plain reset there is no fly-in.
    *s = {};
    step(1, 100, 20);
    EXPECT_EQ(s->cam_y, 0.0f);
}

TEST_F(Pins400Step, SpherePullsBackAndBrightensAfterSevenSeconds)
{
    const struct {
        int time, fill;
        float cam_z;
    } cases[] = {{7000, 99, -14000.0f}, {7010, 1, -14044.72f}, {8000, 100, -18472.14f}, {9550, 255, -25403.94f},
                 {20000, 255, -72138.0f}};
    for (const auto &c : cases) {
        s->fill_level = 99;
        step(1, c.time, 20);
        EXPECT_EQ(s->fill_level, c.fill) << c.time;
        EXPECT_NEAR(s->cam_z, c.cam_z, 0.1f + std::fabs(c.cam_z) * 1e-5f) << c.time;
    }
}

TEST_F(Pins400Step, SphereBreathesOverItsAngles)
{
    // At t = 0: k = 1, no offsets, w1 = 70, w2 = 8, phases 0.
    pin(0, 1, 1000, -2000, 3000);
    pin(1, 1, 1000, -2000, 3000);
    t->pins[1].angle_xy[1] = 110; // 110 / 70 is close to pi / 2
    t->pins[1].angle_yz[1] = 220; // 220 / 70 is close to pi
    t->particles[3].a_x[1] = 7;
    t->particles[3].a_y[1] = 8;
    t->particles[3].a_z[1] = 9;
    step(1, 0, 20);
    EXPECT_EQ(live(0).pos_x, 1000.0f);
    EXPECT_EQ(live(0).pos_z, 3000.0f);
    const double f = (1 + std::sin(110.0 / 70) / 8) * (1 + std::sin(220.0 / 70) / 8);
    EXPECT_NEAR(live(1).pos_x, 1000 * f, 1e-2);
    EXPECT_NEAR(live(1).pos_y, -2000 * f, 1e-2);
    EXPECT_NEAR(live(1).pos_z, 3000 * f, 1e-2);
    EXPECT_EQ(s->particles[3].pos_x, 7.0f);
    EXPECT_EQ(s->particles[3].pos_z, 9.0f);
    // The camera turns forward on all three axes.
    EXPECT_NEAR(s->rot_y, 0.0005 * 20, 1e-7);
    EXPECT_NEAR(s->rot_x, (0.0003 + 0.00013) * 20, 1e-7);
    EXPECT_NEAR(s->rot_z, 0.000175 * 20, 1e-7);
}

TEST_F(Pins400Step, ScreenSettlesFromAZoomAndSpreadsFromFadeTime)
{
    for (int i = 0; i < pins400_pin_count; ++i)
        pin(i, 2, 100, -50, 0);
    const struct {
        int type, fade_time, time;
        float scale0, scale2047;
    } cases[] = {
        {0, 7777777, 0, 1.3f, 1.265883f},   // the zoom, pin by pin
        {0, 7777777, 600, 1.0f, 1.0f},      // settled
        {0, 7777777, 500000, 1.0f, 1.0f},   // never spreads without a fade_time line
        {5, 7777777, 0, 1.0f, 1.0f},        // other types stand still
        {0, 1000, 1000, 1.0f, 1.0341167f},  // at fade_time
        {5, 1000, 3000, 2.0f, 2.0341167f},  // one layout size per 2000 ms
    };
    for (const auto &c : cases) {
        s->type = c.type;
        s->fade_time = c.fade_time;
        step(2, c.time, 20);
        EXPECT_NEAR(live(0).pos_x, 100 * c.scale0, 1e-3) << c.time;
        EXPECT_NEAR(live(0).pos_y, -50 * c.scale0, 1e-3) << c.time;
        EXPECT_NEAR(live(2047).pos_x, 100 * c.scale2047, 1e-3) << c.time;
        EXPECT_EQ(live(2047).pos_z, 0.0f);
    }
    // Scene 2 leaves the particles and the camera alone.
    s->particles[0].pos_x = 42;
    s->cam_z = -520;
    t->particles[0].a_x[2] = 1;
    step(2, 50, 20);
    EXPECT_EQ(s->particles[0].pos_x, 42.0f);
    EXPECT_EQ(s->cam_z, -520.0f);
}

TEST_F(Pins400Step, PictureFollowsTheSpectrumAndStaysFiniteWhenFlat)
{
    pin(0, 3, 0, 0, 0);
    pin(1, 3, 100, 0, 0);
    pin(256, 3, 0, 0, 0);
    pin(300, 3, -80, 40, 0);

    // Flat (nothing feeds the spectrum): the pins stand at their layout positions.
    for (float level : {0.0f, 0.25f}) {
        spectrum.fill(level);
        step(3, 100, 20);
        for (int i : {0, 1, 256, 300}) {
            EXPECT_EQ(live(i).pos_x, t->pins[i].x[3]) << level;
            EXPECT_EQ(live(i).pos_y, t->pins[i].y[3]) << level;
            EXPECT_EQ(live(i).pos_z, 0.0f) << level;
        }
    }
    // Bands 0..255 rising by 1/255: range 1, k = 512, a = 1. Band 1024 - 1 is beyond the part
    // the pins read and does not widen the range.
    for (int j = 0; j < 256; ++j)
        spectrum[j] = j / 255.0f;
    spectrum[1023] = 50;
    step(3, 100, 20);
    // Pin 0 (band 0): v = 0, moved to (0, 1), distance bin 0, z = band 0 * 51.2 = 0.
    EXPECT_NEAR(live(0).pos_x, 0.0f, 1e-6);
    EXPECT_NEAR(live(0).pos_y, 1.0f, 1e-6);
    EXPECT_EQ(live(0).pos_z, 0.0f);
    // Pin 256 reads band 0 as pin 0 does.
    EXPECT_EQ(live(256).pos_y, live(0).pos_y);
    // Pin 1 (band 1): v = 10000 / 255; about 100 from the centre, bin 3, z = 3 / 255 * 51.2.
    const double v = 10000.0 / 255;
    EXPECT_NEAR(live(1).pos_x, 100 + std::sin(v), 1e-3);
    EXPECT_NEAR(live(1).pos_y, std::cos(v), 1e-3);
    EXPECT_NEAR(live(1).pos_z, 3 / 255.0 * 51.2, 1e-4);
    // The camera moves forward by 0.11 a ms.
    s->cam_z = -1024;
    step(3, 100, 100);
    EXPECT_NEAR(s->cam_z, -1013.0f, 1e-4);
}

TEST_F(Pins400Step, SecondSphereGrowsAndTurnsTheOtherWay)
{
    pin(0, 4, 100, 200, -300);
    t->particles[9].a_y[4] = 5;
    step(4, 0, 20);
    EXPECT_NEAR(live(0).pos_x, 50.0f, 1e-4); // half size, wave factors 1 at angle 0
    EXPECT_NEAR(live(0).pos_z, -150.0f, 1e-4);
    EXPECT_EQ(s->particles[9].pos_y, 5.0f);
    EXPECT_LT(s->rot_y, 0.0f);
    EXPECT_LT(s->rot_x, 0.0f);
    EXPECT_LT(s->rot_z, 0.0f);
    EXPECT_NEAR(s->rot_y, -0.0004 * 20, 1e-7);

    t->pins[0].angle_xy[4] = 16;
    step(4, 3000, 20);
    const double f = 1.5 * (1 + 0.25 * std::sin(1.0 + 3000.0 / 700)) * (1 + 0.25 * std::sin(3000.0 / 1200));
    EXPECT_NEAR(live(0).pos_x, 100 * f, 1e-3);
    EXPECT_NEAR(live(0).pos_y, 200 * f, 1e-3);
}

// Two decks running the source keep their own pins: a step of one never moves the other's.
TEST(Pins400Decks, EachDeckKeepsItsOwnPinsAndParticles)
{
    source_env env(64, 48);
    source_deck a(env, pins400_proc, 0);
    source_deck b(env, pins400_proc, 1);
    a.reset();
    b.reset();
    a.read_line("scene,2");
    b.read_line("scene,4");
    a.instance_as<pins400_state>().particles[5].state = 2;
    b.instance_as<pins400_state>().particles[5].state = 2;
    const pins400_state b_before = b.instance_as<pins400_state>();
    env.set_clock(500);
    a.time_step(20);
    a.read_line("scene,3");
    const pins400_state &bs = b.instance_as<pins400_state>();
    EXPECT_EQ(bs.particles[5].state, 2);
    for (int i = 0; i < pins400_pin_count; ++i)
        ASSERT_EQ(std::memcmp(&bs.pins[i], &b_before.pins[i], sizeof(pins400_pin_live)), 0) << i;
}

} // namespace
