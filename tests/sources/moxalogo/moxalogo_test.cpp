// The moxalogo procedure, its load with good and bad pictures, the curves, and the render's
// flight, detach and growth rules.
#include "tests/sources/moxalogo/moxalogo_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/log_capture.h"

#include "gui/panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace moxalogo_test;

constexpr int32_t W = 160, H = 120;

// The members build in order, so the frame and data folder stand before the deck on row 0 that
// draws into them, and they are torn down after it. The constructor body fills the engine tables
// last, before a test loads or renders anything.
class Moxalogo : public ::testing::Test {
protected:
    Moxalogo() { engine_tables(); }
    moxalogo_state &inst() { return deck.instance_as<moxalogo_state>(); }

    source_env env{W, H};
    source_data_tree tree;
    source_deck deck{env, moxalogo_proc, 0};
};

TEST_F(Moxalogo, LoadPacksTheMaskAndLiftsTheDiscs)
{
    put_pictures(tree, W, H);
    ASSERT_TRUE(deck.load("moxalogo"));
    // The loop below would pass on an empty list, so the count is required first.
    ASSERT_GT(moxalogo_circle_count, 10);
    for (int32_t i = 0; i < moxalogo_circle_count; ++i) {
        const moxalogo_circle &c = moxalogo_circles[i];
        ASSERT_TRUE(in_logo(c.x, c.y)) << i;
        // The colour picture encodes position: a circle that took its colour from pixel (100, 40)
        // has red 100 and green 40. Both coordinates fit in a byte at this frame size.
        EXPECT_EQ(c.red, c.x);
        EXPECT_EQ(c.green, c.y);
        EXPECT_EQ(c.blue, 0x55);
        const moxalogo_disc &d = moxalogo_discs[i];
        // The lifted disc must project back onto its circle: with W / 2 = 80, a disc at x = 10 and
        // z = 2048 lands at 80 + 10 * 4096 / 2048 = 100.
        EXPECT_NEAR(W / 2 + d.x * 4096.0f / d.z, c.x, 1e-3);
        EXPECT_EQ(d.red, c.red);
    }
    // Every deck row starts from the same discs.
    EXPECT_EQ(moxalogo_rows_data[3].discs.size(), static_cast<size_t>(moxalogo_circle_count));
    // The two loads of the colour logo are two pictures.
    EXPECT_NE(moxalogo_logo.pixels, moxalogo_logo_colour.pixels);
    ASSERT_TRUE(moxalogo_logo.pixels);
    EXPECT_EQ(std::memcmp(moxalogo_logo.pixels, moxalogo_logo_colour.pixels, W * H * 4), 0);
}

TEST_F(Moxalogo, PicturesThatDoNotCoverTheFrameSkipThePacking)
{
    struct bad {
        const char *what;
        std::vector<uint8_t> mask, colour;
    };
    const auto black = [](int32_t, int32_t) { return 0xFF000000u; };
    std::vector<uint8_t> grey_body(static_cast<size_t>(W) * H, 0);
    // Each case spoils one picture and keeps the other good. The width must match exactly, so one
    // column more fails like one fewer, while for the height only a missing row counts. The grey
    // mask has the right size and fails on its pixel format alone.
    const bad cases[] = {
        {"narrow mask", tga32(W - 1, H, black), tga32(W, H, colour_pixel)},
        {"wide mask", tga32(W + 1, H, black), tga32(W, H, colour_pixel)},
        {"short mask", tga32(W, H - 1, black), tga32(W, H, colour_pixel)},
        {"short colour", tga32(W, H, black), tga32(W, H - 1, colour_pixel)},
        {"grey mask", tga_file(3, 8, W, H, grey_body), tga32(W, H, colour_pixel)},
        {"no mask", {}, tga32(W, H, colour_pixel)},
        {"no colour", tga32(W, H, black), {}},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.what);
        source_data_tree t;
        if (!c.mask.empty())
            t.put("moxalogo\\moxalogo_bw_sm.tga", c.mask);
        if (!c.colour.empty())
            t.put("moxalogo\\moxalogo_sm.tga", c.colour);
        log_capture cap;
        // Rejected pictures do not fail the load; the log line and the zero circle count are the
        // only signs of it.
        EXPECT_TRUE(deck.load("moxalogo"));
        EXPECT_TRUE(cap.has("moxalogo: logo pictures do not fit the frame, no circles"));
        EXPECT_EQ(moxalogo_circle_count, 0);
        // The curves stand all the same, and a render only clears the frame.
        EXPECT_EQ(moxalogo_curve_depth[2 * 1024 + 1], 1024.0);
        deck.reset();
        // The frame starts with a non-zero colour, so a zero pixel afterwards proves that the
        // render cleared it.
        deck.fill(0x12345678u);
        deck.render();
        EXPECT_EQ(deck.pixel(W / 2, H / 2), 0u);
    }
    // A taller picture serves: the packing reads the first H rows.
    source_data_tree t;
    t.put("moxalogo\\moxalogo_bw_sm.tga", tga32(W, H + 30, mask_pixel));
    t.put("moxalogo\\moxalogo_sm.tga", tga32(W, H + 30, colour_pixel));
    EXPECT_TRUE(deck.load("moxalogo"));
    EXPECT_GT(moxalogo_circle_count, 10);
}

TEST_F(Moxalogo, CurvesHoldTheirReferenceValues)
{
    deck.load("moxalogo");
    struct sample {
        int j;
        double depth, turn, side;
    } const samples[] = {
        {0, 512, 1.5707963265, -512},     {256, 565, smooth(1.5707963265, 0, 0.25), -459},
        {512, 768, 0.785398163, -256},    {768, 971, smooth(1.5707963265, 0, 0.75), -53},
        {1024, 1024, 0, 0},
    };
    // The value for step j sits at the odd index 2 * j + 1. The easing is slow at both ends: at
    // step 256, a quarter of the way, depth has covered only 53 of its 512 units and stands at
    // 565. Side is that depth less 1024, here -459.
    for (const sample &s : samples) {
        SCOPED_TRACE(s.j);
        EXPECT_NEAR(moxalogo_curve_depth[2 * s.j + 1], s.depth, 0.5);
        EXPECT_NEAR(moxalogo_curve_depth[2 * s.j + 1], smooth(512, 1024, s.j / 1024.0), 1e-9);
        EXPECT_NEAR(moxalogo_curve_turn[2 * s.j + 1], s.turn, 1e-8);
        EXPECT_NEAR(moxalogo_curve_side[2 * s.j + 1], s.side, 0.5);
    }
    // The end values are compared without tolerance, because the flight has to start and finish
    // exactly on them.
    EXPECT_EQ(moxalogo_curve_depth[1], 512.0);
    EXPECT_EQ(moxalogo_curve_turn[1], 1.5707963265);
    EXPECT_EQ(moxalogo_curve_side[2 * 1024 + 1], 0.0);
    EXPECT_DOUBLE_EQ(moxalogo_curve_depth[2 * 512], 0.28125);
    EXPECT_DOUBLE_EQ(moxalogo_curve_turn[2 * 512], 0.53125);
    EXPECT_DOUBLE_EQ(moxalogo_curve_side[2 * 1024], 0.8);
}

TEST_F(Moxalogo, MessagesAnswerTheStateAndPanel)
{
    deck.load("moxalogo");
    env.set_clock(4321);
    deck.reset();
    EXPECT_EQ(inst().start_ms, 4321);
    // A byte copy of the instance taken after the reset. Neither the messages below nor the read
    // line may alter it, so start_ms stays 4321 and does not become 99.
    const std::vector<uint8_t> before = deck.instance();
    for (uint32_t code : {2u, 3u, 5u, 6u, 7u, 9u, 10u, 12u, 13u, 200u, 0x1FFu}) {
        const module_msg m = deck.send(code);
        EXPECT_EQ(m.state, deck.working()) << code;
        EXPECT_EQ(m.state_size, 76) << code;
        EXPECT_EQ(m.load_error, 0) << code;
    }
    deck.read_line("start_ms,99");
    EXPECT_EQ(deck.instance(), before);
    EXPECT_TRUE(deck.write_state().empty());

    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "EXTRA3D");
    ASSERT_NE(panels[0]->first_item, nullptr);
    EXPECT_EQ(panels[0]->first_item->type, 7);
    EXPECT_EQ(panels[0]->first_item->column, 0);
    EXPECT_EQ(panels[0]->first_item->row, 0);
    EXPECT_EQ(panels[0]->first_item->next, nullptr);
}

TEST(MoxalogoSteps, SceneTimeToCurveStep)
{
    // A step lasts 5 ms and fractions are dropped, so 4.99 ms is still step 0. The result is held
    // to 0..1024: 99999 ms would give 19999 and yields 1024, and negative times yield 0.
    const std::pair<float, int32_t> cases[] = {{0, 0},       {4.99f, 0},     {5, 1},         {2560, 512},
                                               {5120, 1024}, {99999, 1024}, {-4, 0},        {-100000, 0}};
    for (const auto &[ms, step] : cases)
        EXPECT_EQ(moxalogo_anim_step(ms), step) << ms;
}

// The render with discs placed by hand in row 0.
class MoxalogoRender : public Moxalogo {
protected:
    void SetUp() override
    {
        deck.load("moxalogo"); // curves only: no pictures
        // The clock is set before the reset, which stores it as the start of the flight. Scene
        // time in render_at therefore counts from 1000, and a negative argument puts the clock
        // before the start.
        env.set_clock(1000);
        deck.reset();
    }
    const moxalogo_disc &disc(size_t i) { return moxalogo_rows_data[0].discs[i]; }
    void render_at(int32_t scene_ms)
    {
        env.set_clock(1000 + scene_ms);
        deck.render();
    }
};

TEST_F(MoxalogoRender, FlightFollowsTheCurves)
{
    const float x = 100, y = -40, z = 900;
    set_row_discs(0, {disc_at(x, y, z, 1)});
    // The expected shift is the side curve divided by -32 and the turn is the turn curve divided
    // by 16. At step 512 that gives 256 / 32 = 8 and 0.7854 / 16, which equals 1.5707963265 / 32.
    struct frame_case {
        int32_t scene;
        int j;
        double side, turn;
    } const cases[] = {
        {0, 0, 16, 1.5707963265 / 16}, {4, 0, 16, 1.5707963265 / 16}, {2560, 512, 8, 1.5707963265 / 32},
        {5120, 1024, 0, 0},            {-50, 0, 16, 1.5707963265 / 16}, // a clock before the reset
    };
    for (const frame_case &c : cases) {
        SCOPED_TRACE(c.scene);
        render_at(c.scene);
        // The shift and depth offset are applied before the turn. At step 512 the blend is 640, so
        // z = 900 becomes 900 + 640 - 1024 = 516.
        const double X = x + c.side, Z = z + depth_blend(c.j) - 1024;
        EXPECT_NEAR(disc(0).tx, X * std::cos(c.turn) - Z * std::sin(c.turn), 2e-3);
        EXPECT_NEAR(disc(0).ty, y, 1e-6);
        EXPECT_NEAR(disc(0).tz, X * std::sin(c.turn) + Z * std::cos(c.turn), 2e-3);
    }
    EXPECT_NEAR(depth_blend(512), 640, 1e-9);
    // At the end of the flight the disc lands where the lift put its circle.
    render_at(6000);
    EXPECT_NEAR(disc(0).sx, W / 2 + x * 4096 / z, 1e-3);
    EXPECT_NEAR(disc(0).sy, H / 2 - y * 4096 / z, 1e-3);
}

TEST_F(MoxalogoRender, NearDiscsDetachByIndexAndTime)
{
    // Discs 0 and 2 are near, disc 1 lies exactly at the threshold.
    set_row_discs(0, {disc_at(0, 0, 700, 1), disc_at(0, 0, 768, 1), disc_at(0, 0, 700, 1)});
    // A disc detaches once its z is below 768 and its index plus the scene time exceeds 2500. At
    // 2498 ms disc 2 only reaches 2500, so it still flies. A detach_ms of 0 means not detached;
    // otherwise it holds the clock time, not the scene time.
    render_at(2498);
    EXPECT_EQ(disc(2).detach_ms, 0);
    render_at(2499); // 2 + 2499 > 2500
    EXPECT_EQ(disc(0).detach_ms, 0);
    EXPECT_EQ(disc(2).detach_ms, 1000 + 2499);
    EXPECT_NEAR(disc(2).frozen_offset, depth_blend(2499 / 5), 1e-3);
    render_at(2501);
    EXPECT_EQ(disc(0).detach_ms, 1000 + 2501);
    render_at(60000);
    EXPECT_EQ(disc(1).detach_ms, 0);
    // A reset lets them fly again.
    deck.reset();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(disc(i).detach_ms, 0);
}

TEST_F(MoxalogoRender, LaterDiscsUseTheNearestDetachedOffset)
{
    // Only disc 1600 is near enough to detach. Disc 1601 stays beyond the threshold but follows it
    // in the list, so it takes over the frozen offset, while discs 0 and 1599 come before it and
    // keep the current one.
    std::vector<moxalogo_disc> discs(1602, disc_at(0, 0, 800, 1));
    discs[1600].z = 700;
    set_row_discs(0, discs);
    render_at(901); // 1600 + 901 > 2500: disc 1600 freezes the offset of step 180
    ASSERT_NE(disc(1600).detach_ms, 0);
    const double frozen = depth_blend(180);
    EXPECT_NEAR(disc(1600).frozen_offset, frozen, 1e-3);
    render_at(6000); // the flight stands at its end: no turn, no shift
    EXPECT_NEAR(disc(0).tz, 800, 1e-4);
    EXPECT_NEAR(disc(1599).tz, 800, 1e-4);
    EXPECT_NEAR(disc(1600).tz, 700 + frozen - 1024, 1e-3);
    EXPECT_NEAR(disc(1601).tz, 800 + frozen - 1024, 1e-3);
}

TEST_F(MoxalogoRender, DiscsAreDrawnFarthestFirstUpTo256Pixels)
{
    // At the end of the flight tz = z: radius = size * 4096 / z.
    set_row_discs(0, {disc_at(0, 0, 1000, 1000.0f * 100 / 4096), disc_at(10, 0, 2000, 2000.0f * 256 / 4096),
                      disc_at(20, 0, 3000, 3000.0f * 255.9f / 4096), disc_at(0, 0, -100, 1)});
    draw_recorder rec;
    render_at(6000);
    const auto discs = rec.of(draw_call::disc);
    const auto aa = rec.of(draw_call::disc_aa);
    // The radii are 100, 256 and 255.9, and the fourth disc is behind the camera. A radius of 256
    // is already too large, whereas 255.9 passes and is drawn truncated to 255.
    ASSERT_EQ(discs.size(), 2u);
    ASSERT_EQ(aa.size(), 2u);
    EXPECT_EQ(discs[0].r, 255); // the deepest first
    EXPECT_EQ(discs[1].r, 100);
    EXPECT_EQ(discs[1].x0, W / 2);
    EXPECT_EQ(discs[1].y0, H / 2);
    EXPECT_EQ(aa[0].r, 255);
    for (const auto &c : discs) {
        EXPECT_EQ(c.alpha, 255);
        EXPECT_EQ(c.rgb[0], 255);
        EXPECT_EQ(c.rgb[2], 255);
    }
}

TEST_F(MoxalogoRender, DetachedDiscsGrow)
{
    // The size is 25, which gives radius 25 * 4096 / 512 = 200 at the end of the flight. The
    // growth factor is 1 + (elapsed ms + 1) / 200, so the radius is 201 in the detaching frame and
    // 400 after 199 ms.
    set_row_discs(0, {disc_at(0, 0, 512, 512.0f * 200 / 4096)});
    {
        draw_recorder rec;
        render_at(6000); // detaches in this frame: r (1 + 1/200)
        ASSERT_EQ(rec.of(draw_call::disc).size(), 1u);
        EXPECT_EQ(rec.of(draw_call::disc)[0].r, 201);
    }
    draw_recorder rec;
    render_at(6199); // 199 ms later: twice the radius, past the 256 limit
    ASSERT_EQ(rec.of(draw_call::disc).size(), 1u);
    EXPECT_EQ(rec.of(draw_call::disc)[0].r, 400);
}

TEST_F(MoxalogoRender, EachDeckRowKeepsItsOwnDiscs)
{
    source_deck other(env, moxalogo_proc, 1);
    const std::vector<moxalogo_disc> discs = {disc_at(0, 0, 700, 1)};
    set_row_discs(0, discs);
    set_row_discs(1, discs);
    env.set_clock(1000);
    other.reset();
    render_at(3000); // row 0's disc detaches
    ASSERT_NE(disc(0).detach_ms, 0);
    // Both decks share one clock, which is turned back here from 4000. Row 1 started at 1000 and
    // is only 100 ms along, so its identical disc must not detach, although row 0's already has.
    env.set_clock(1100);
    other.render(); // row 1 is 100 ms into its flight
    EXPECT_EQ(moxalogo_rows_data[1].discs[0].detach_ms, 0);
    EXPECT_NEAR(moxalogo_rows_data[1].scene_ms, 100, 0);
    // A reset of row 1 leaves row 0's marks.
    other.reset();
    EXPECT_NE(disc(0).detach_ms, 0);
}

} // namespace
