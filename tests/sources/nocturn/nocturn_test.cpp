// The nocturn source: its layers' motion and wrap, the parallax drawing with the pan, the
// keys, the "fx" line, the load and the panel.
#include "gfx/tables.h"
#include "gui/panel.h"
#include "sources/module_procs.h"
#include "sources/nocturn/nocturn.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a freshly loaded and reset deck in a 64 x 48 frame. The layers are global and can
// hold allocated pixels, so TearDown releases them after every test.
class Nocturn : public ::testing::Test {
protected:
    void SetUp() override
    {
        coltab_fill_default();
        deck.load("nocturn"); // no layer files here: every layer empty
        deck.reset();
    }
    void TearDown() override { nocturn_release(); }
    nocturn_state &st() { return deck.instance_as<nocturn_state>(); }
    // Layer k becomes a w x h picture of one pixel value.
    static void layer(int k, int32_t w, int32_t h, uint32_t pixel)
    {
        picture &p = nocturn_layers[k];
        if (p.pixels)
            picture_free(&p);
        p = {};
        ASSERT_TRUE(img_alloc_rgba(&p, w, h));
        auto *px = reinterpret_cast<uint32_t *>(p.pixels);
        std::fill(px, px + w * h, pixel);
        p.alpha_kind = 2;
        nocturn_index_layers();
    }
    // ms is a single byte, so a long span must be made of many short steps: 500 of 20 ms are 10 s.
    void steps(int n, uint8_t ms)
    {
        for (int i = 0; i < n; ++i)
            deck.time_step(ms);
    }

    source_env env{64, 48};
    source_data_tree tree;
    source_deck deck{env, nocturn_proc, 2};
};

TEST_F(Nocturn, ResetGivesTheStartingScene)
{
    env.set_clock(1234);
    deck.reset();
    EXPECT_EQ(st().start_time, 1234);
    const int32_t base[6] = {0, 0, 0, -420, -440, -400};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(st().layer_base_y[k], base[k]) << k;
        EXPECT_EQ(st().layer_x[k], 0.0f) << k;
    }
    EXPECT_EQ(st().rise[2], 9360.0f);
    EXPECT_EQ(st().hold[1], 2000);
    EXPECT_EQ(st().star_level, 96.0f);
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Nocturn, LayersSlideAtTheirSpeedsAndWrapOnce)
{
    steps(500, 20); // 10 s
    // In pixels a second these are speeds of 15, 0.5, 5, 25, 50 and 75, so a 20 ms step moves
    // layer 3 by 0.5 and layer 5 by 1.5, the amounts used below.
    const float expect_x[6] = {-150, -5, -50, -250, -500, -750};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(st().layer_x[k], expect_x[k], 0.05) << k;
    EXPECT_NEAR(st().layer_y[0], -20, 0.01);
    EXPECT_NEAR(st().layer_y[2], -20, 0.01);
    EXPECT_NEAR(st().layer_y[5], -10, 0.01);
    EXPECT_EQ(st().layer_y[1], 0.0f);
    EXPECT_EQ(st().layer_y[3], 0.0f);
    EXPECT_EQ(st().layer_y[4], 0.0f);

    st().layer_x[3] = -1899.9f; // 0.5 further: -1900.4, past -1900, wraps to -0.4
    st().layer_x[5] = -2299.0f; // 1.5 further: -2300.5 wraps by 2300
    st().layer_x[0] = -1899.0f; // 0.3 further: -1899.3 stays
    deck.time_step(20);
    EXPECT_NEAR(st().layer_x[3], -0.4, 0.01);
    EXPECT_NEAR(st().layer_x[5], -0.5, 0.01);
    EXPECT_NEAR(st().layer_x[0], -1899.3, 0.01);

    steps(10000, 20); // 200 s more
    // After 210.02 s at 2 a second, layer 0 would be at -420.04 like layer 2, but it stops at
    // -400; layer 5 stops at -40.
    EXPECT_EQ(st().layer_y[0], -400.0f);
    EXPECT_EQ(st().layer_y[5], -40.0f);
    EXPECT_NEAR(st().layer_y[2], -420.04, 0.2); // the moon keeps rising
    for (int k = 0; k < 6; ++k) {
        EXPECT_LE(st().layer_x[k], 0) << k;
        EXPECT_GE(st().layer_x[k], -nocturn_spacing[k]) << k;
    }
}

// rise[0] falls 0.4 a ms but stays at 200 while its hold is above 0. The hold counts down by the
// step's length, so the 2 ms step takes it from 2 to 0 and, in that same step, already lets the
// value drop 0.8 to 199.2.
TEST_F(Nocturn, TimedValuesFallAndHold)
{
    st().rise[0] = 200.4f;
    st().hold[0] = 3;
    st().rise[2] = 200.2f;
    st().hold[2] = 1;
    deck.time_step(1);
    EXPECT_EQ(st().rise[0], 200.0f);
    EXPECT_EQ(st().hold[0], 2);
    EXPECT_EQ(st().rise[2], 200.0f);
    deck.time_step(2); // hold 0: no longer held
    EXPECT_NEAR(st().rise[0], 199.2, 1e-3);
    EXPECT_EQ(st().rise[2], 200.0f); // its hold is never lowered
    EXPECT_EQ(st().hold[2], 1);

    struct {
        int32_t mode;
        // Mode 1 adds 0.015 a ms up to 96, mode 2 takes off 0.045 a ms down to 0, and modes 0 and
        // 5 leave the level alone. The steps are 20 ms, hence 90 to 90.3 and 10 to 9.1.
        float level, expect;
    } const cases[] = {{1, 90, 90.3f}, {1, 95.9f, 96}, {2, 10, 9.1f}, {2, 0.5f, 0}, {0, 42, 42}, {5, 42, 42}};
    for (const auto &c : cases) {
        st().star_mode = c.mode;
        st().star_level = c.level;
        deck.time_step(20);
        EXPECT_NEAR(st().star_level, c.expect, 1e-4) << c.mode << " " << c.level;
    }
    st().star_mode = 3; // 20 x (0.002 + 22000 x 0.007 / 22000) = 0.18; past 96 takes 96 off
    st().start_time = 0;
    env.set_clock(22000);
    st().star_level = 95.9f;
    deck.time_step(20);
    EXPECT_NEAR(st().star_level, 0.08, 1e-3);
}

TEST_F(Nocturn, DrawsEveryLayerBackToFrontWithThePanOverTheOldFrame)
{
    layer(0, 4, 2, 0xFFFFFFFFu);       // opaque white
    layer(3, 4, 2, 0x80000000u);       // half alpha black: level 64
    layer(5, 2, 2, 0xFF0000FFu);       // opaque blue, the rock's spacing of 2300
    // The reset's bases of -420 and -400 would keep layers 3 and 5 above the frame, so all three
    // layers get bases inside it.
    st().layer_base_y[0] = 5;
    st().layer_base_y[3] = 6;
    st().layer_base_y[5] = 20;
    st().layer_x[0] = 10.7f;           // cut toward zero: 10
    st().layer_x[3] = 11.0f;
    st().layer_y[3] = -0.9f;           // cut toward zero: 0
    st().layer_x[5] = -2290.0f;        // copy 1 lands at 10
    st().pan_x = 2;
    st().pan_y = 1;
    deck.fill(0x00102030u);
    deck.render();
    EXPECT_EQ(deck.pixel(8, 4), 0x00FFFFFFu);  // layer 0 at (10 - 2, 5 - 1); A stays the frame's
    EXPECT_EQ(deck.pixel(11, 4), 0x00FFFFFFu);
    EXPECT_EQ(deck.pixel(12, 4), 0x00102030u); // beside it: untouched
    // Layer 3 over layer 0 at (9, 5): white weighed by row 127 - 64, black by row 64.
    const uint32_t v = 255 * 63 / 127;
    EXPECT_EQ(deck.pixel(9, 5), v * 0x010101u);
    // Layer 3 spans columns 9 to 12 and layer 0 only 8 to 11, so here the black lies on the bare
    // frame, which is dimmed to 0x00070F17.
    EXPECT_EQ(deck.pixel(12, 5), (0x10 * 63 / 127) << 16 | (0x20 * 63 / 127) << 8 | (0x30 * 63 / 127));
    EXPECT_EQ(deck.pixel(8, 19), 0x000000FFu); // the rock's second copy: -2290 + 2300 - 2
    EXPECT_EQ(deck.pixel(9, 20), 0x000000FFu);
    EXPECT_EQ(deck.pixel(0, 0), 0x00102030u);

    // A pan of (640, 360) moves the scene 640 left and 360 up: here everything leaves.
    st().pan_x = 640;
    st().pan_y = 360;
    deck.fill(0x00102030u);
    deck.render();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(deck.pixel(x, y), 0x00102030u);
}

TEST_F(Nocturn, FarPositionsDrawNothingAndNeverOverflow)
{
    layer(2, 4, 4, 0xFFFFFFFFu);
    // -3.0e9 is below what an int32_t holds, and 3.0e38 is close to the largest float. Converting
    // either straight to int32_t is undefined, and taking the huge pan off a negative position
    // would overflow, so positions must be limited first.
    st().layer_y[2] = -3.0e9f;
    st().layer_x[2] = 3.0e38f;
    st().pan_x = 2147483647;
    deck.fill(0u);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
}

TEST_F(Nocturn, KeysOneToFourSetTheStarModeButNotWithTheRightCtrlOrAlt)
{
    // Key n stores mode n - 1. The cases build on one another: left Alt with 3 leaves mode 2, and
    // the four later rows must not change it.
    struct {
        uint8_t key, mods;
        int32_t expect;
    } const cases[] = {{'2', 0, 1}, {'4', 0, 3}, {'1', source_deck::lctrl, 0}, {'3', source_deck::lalt, 2},
                       {'2', source_deck::rctrl, 2}, {'4', source_deck::ralt, 2}, {'5', 0, 2}, {'Q', 0, 2}};
    for (const auto &c : cases) {
        deck.key_down(c.key, c.mods);
        EXPECT_EQ(deck.working_as<nocturn_state>().star_mode, c.expect) << c.key << " " << int(c.mods);
    }
}

TEST_F(Nocturn, TheFxLineSetsTheModeAndScattersTheStars)
{
    // Stars keep 32 columns and 16 rows from the edges; in the fixture's 64-column frame that
    // would leave no column between 32 and 64 - 32.
    env.resize(640, 480);
    // Modes are held to 0 to 10, and a missing number counts as 0. Of these cases only mode 1 puts
    // the level back to 0, and a line with another name leaves both fields as they were.
    struct {
        const char *line;
        int32_t mode;
        float level;
    } const cases[] = {{"fx,1", 1, 0}, {"fx,99", 10, 50}, {"fx,-3", 0, 50}, {"fx", 0, 50}, {"other,1", 7, 50}};
    for (const auto &c : cases) {
        st().star_mode = 7;
        st().star_level = 50;
        deck.read_line(c.line);
        EXPECT_EQ(st().star_mode, c.mode) << c.line;
        EXPECT_EQ(st().star_level, c.level) << c.line;
    }
    for (const nocturn_star &s : nocturn_stars) {
        EXPECT_GE(s.x, 32);
        EXPECT_LT(s.x, 640 - 32);
        EXPECT_GE(s.y, 16);
        EXPECT_LT(s.y, 480 - 16);
        EXPECT_GE(s.kind, 0);
        EXPECT_LT(s.kind, 5);
    }
}

TEST_F(Nocturn, LoadsTheLayersItFindsAndLogsTheMissing)
{
    std::vector<uint8_t> body;
    for (int i = 0; i < 6; ++i)
        body.insert(body.end(), {10, 20, 30, 200});
    tree.put("nocturn\\03-hory.tga", tga_file(2, 32, 3, 2, body, 0, 8));
    log_capture log;
    // SetUp has already loaded once without files, so the load is repeated now that layer 3 has a
    // file and the log is being captured.
    deck.load("nocturn");
    EXPECT_EQ(nocturn_layers[3].width, 3);
    EXPECT_EQ(nocturn_layers[3].height, 2);
    EXPECT_EQ(nocturn_layers[3].pixels[3], 200); // its own alpha
    EXPECT_EQ(nocturn_layers[0].pixels, nullptr);
    EXPECT_TRUE(log.contains("nocturn\\00-obloha.tga"));
    EXPECT_TRUE(log.contains("nocturn\\05-skala.tga"));
    deck.fill(0x00010203u);
    deck.render(); // only layer 3, whose base of -420 puts it above the frame
    EXPECT_EQ(deck.pixel(0, 0), 0x00010203u);
}

TEST_F(Nocturn, OnePanelBlackWithThePanPad)
{
    const auto slots = deck.build_panels();
    ASSERT_NE(slots[0], nullptr);
    EXPECT_STREQ(slots[0]->name, "BLACK");
    const panel_item *help = slots[0]->first_item;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->type, item_custom);
    const panel_item *pad = help->next;
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->type, item_xy_pad);
    EXPECT_EQ(pad->column, 1);
    EXPECT_EQ(pad->row, 0);
    EXPECT_EQ(pad->next, nullptr);
    const auto *d = static_cast<const xy_pad_item *>(pad->descriptor);
    EXPECT_EQ(d->width, 65);
    EXPECT_EQ(d->height, 65);
    EXPECT_EQ(d->x_min, 0);
    // The ranges end at 640 and 360, the same pan that moves the whole scene out of the frame in
    // the render test.
    EXPECT_EQ(d->x_max, 640);
    EXPECT_EQ(d->y_min, 0);
    EXPECT_EQ(d->y_max, 360);
    EXPECT_EQ(d->x_value, &nocturn_working.pan_x);
    EXPECT_EQ(d->y_value, &nocturn_working.pan_y);
    EXPECT_EQ(deck.build_panels()[0], slots[0]); // built once
}

} // namespace
