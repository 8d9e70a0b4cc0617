// The 400pins source's spine: its answer, reset values, timeline lines and panel.
#include "gui/draw.h"
#include "gui/panel.h"
#include "sources/400pins/pins400.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The layouts are not built here (no message 0): these tests need only the state.
class Pins400Lines : public ::testing::Test {
protected:
    // The deck is constructed from env, and members are initialised in the order they are
    // declared, so env has to stay above deck.
    source_env env{64, 48};
    source_deck deck{env, pins400_proc, 1};

    // The clock is set before the reset because the reset copies it into start_time; every test
    // therefore begins with a start time of 1234.
    void SetUp() override
    {
        env.set_clock(1234);
        deck.reset();
    }
    pins400_state &inst() { return deck.instance_as<pins400_state>(); }
};

// The list leaves out 0, which would build the layouts, and 11. Whatever the code, even the large
// 0x1FF and 0xABCD05, the answer must give the address and size of the one working state and no
// load error.
TEST_F(Pins400Lines, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 0x1FFu, 0xABCD05u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &pins400_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(pins400_state))) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
    }
}

// Two fields are dirtied and the clock moved on from the fixture's 1234 first, so values left over
// from SetUp cannot satisfy the checks.
TEST_F(Pins400Lines, ResetGivesSceneOneAtTheResetTime)
{
    inst().cam_z = 5;
    inst().particles[7].state = 2;
    env.set_clock(98765);
    deck.reset();
    const pins400_state &s = inst();
    EXPECT_EQ(s.scene, 1);
    EXPECT_EQ(s.start_time, 98765);
    EXPECT_EQ(s.focal, 512.0f);
    // Seven sevens, one digit more than the 777777 at which a fade_time line is capped, so no line
    // tested here brings this value back.
    EXPECT_EQ(s.fade_time, 7777777);
    EXPECT_EQ(s.triangles_on, 0);
    EXPECT_EQ(s.fill_mode, 0);
    EXPECT_EQ(s.particles_on, 0);
    EXPECT_EQ(s.crash_on, 0);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.cam_z, 0.0f);
    EXPECT_EQ(s.fly_speed, 0.0f);
    EXPECT_EQ(s.particles[7].state, 0);
}

TEST_F(Pins400Lines, SceneLinesApplyTheirPresets)
{
    // cam_x has no column because it stays at 11 in each case. The floats are compared exactly, so
    // a preset has to store these very values.
    struct expect {
        const char *line;
        int scene, triangles, fill_mode, particles;
        float cam_y, cam_z, rot_x, fly;
        int type, blend;
    };
    // Before each line: scene 9, flags 5, fill 7, camera 11/12/13, rot_x 0.5, fly 3, type 6,
    // blend 4; fields a preset does not name keep these.
    const expect cases[] = {
        {"scene,0", 0, 1, 1, 1, 12, -2048, -1.0471975803375244f, 3, 6, 4},
        {"scene", 0, 1, 1, 1, 12, -2048, -1.0471975803375244f, 3, 6, 4},
        {"scene,1", 1, 1, 1, 1, -30000, -14500, 0.5f, 8, 6, 4},
        {"scene,2", 2, 0, 7, 0, 12, -520, 0.5f, 3, 0, 4},
        {"scene,3", 3, 0, 2, 0, 12, -1024, 0.5f, 3, 6, 4},
        {"scene,4", 4, 1, 0, 5, 0, -14000, 0.5f, 3, 6, 0},
        {"scene,7", 9, 5, 7, 5, 12, 13, 0.5f, 3, 6, 4},
        {"SCENE , 3 ", 3, 0, 2, 0, 12, -1024, 0.5f, 3, 6, 4},
    };
    // The deck is not reset between rows; refilling the fields by hand keeps one preset from
    // leaking into the next. A missing number acts as 0, while the out-of-range 7 changes nothing
    // but the particles' states.
    for (const expect &c : cases) {
        pins400_state &s = inst();
        s.scene = 9;
        s.triangles_on = s.particles_on = 5;
        s.fill_mode = 7;
        s.cam_x = 11;
        s.cam_y = 12;
        s.cam_z = 13;
        s.rot_x = 0.5f;
        s.fly_speed = 3;
        s.type = 6;
        s.blend_frames = 4;
        s.start_time = 77;
        for (auto &p : s.particles)
            p.state = 2;
        deck.read_line(c.line);
        EXPECT_EQ(s.scene, c.scene) << c.line;
        EXPECT_EQ(s.triangles_on, c.triangles) << c.line;
        EXPECT_EQ(s.fill_mode, c.fill_mode) << c.line;
        EXPECT_EQ(s.particles_on, c.particles) << c.line;
        EXPECT_EQ(s.cam_x, 11.0f) << c.line;
        EXPECT_EQ(s.cam_y, c.cam_y) << c.line;
        EXPECT_EQ(s.cam_z, c.cam_z) << c.line;
        EXPECT_EQ(s.rot_x, c.rot_x) << c.line;
        EXPECT_EQ(s.fly_speed, c.fly) << c.line;
        EXPECT_EQ(s.type, c.type) << c.line;
        EXPECT_EQ(s.blend_frames, c.blend) << c.line;
        EXPECT_EQ(s.start_time, 77) << c.line; // the scene time keeps running
        for (const auto &p : s.particles)
            ASSERT_EQ(p.state, 0) << c.line; // every scene line revives the particles
    }
}

// Values are clamped, not rejected: type to 0..255, so 300 gives 255 and -4 gives 0, and fade_time
// to 0..777777. Text that is no number counts as 0. Both fields are checked in each row, so a line
// must also leave the other one at its reset value.
TEST_F(Pins400Lines, TypeFadeTimeAndCrashLines)
{
    struct expect {
        const char *line;
        int type, fade_time;
    };
    const expect cases[] = {
        {"type,3", 3, 7777777},        {"type,300", 255, 7777777}, {"type,-4", 0, 7777777},
        {"fade_time,1000", 0, 1000},   {"fade_time,1000000", 0, 777777},
        {"fade_time,abc", 0, 0},       {"fade_time,-5", 0, 0},
        {"speed,40", 0, 7777777}, // not a key of this source
    };
    for (const expect &c : cases) {
        deck.reset();
        deck.read_line(c.line);
        EXPECT_EQ(inst().type, c.type) << c.line;
        EXPECT_EQ(inst().fade_time, c.fade_time) << c.line;
    }

    // "type" before "scene,2" is cleared by the preset, after it it stays.
    deck.read_lines({"type,3", "scene,2"});
    EXPECT_EQ(inst().type, 0);
    deck.read_lines({"scene,2", "type,3"});
    EXPECT_EQ(inst().type, 3);

    // The clock moves after the last reset, so 4321 can only come from the moment the crash line
    // is read; its argument has no effect.
    env.set_clock(4321);
    deck.read_line("crash,whatever");
    EXPECT_EQ(inst().crash_on, 1);
    EXPECT_EQ(inst().crash_time, 4321);
}

TEST_F(Pins400Lines, WritesNoLinesAndIgnoresOtherMessages)
{
    deck.read_lines({"scene,3", "type,9", "crash"});
    // This is a copy of the state's bytes, taken after the lines have moved it off its reset
    // values, so the comparison below notices a change in any field.
    const std::vector<uint8_t> before = deck.instance();
    EXPECT_TRUE(deck.write_state().empty());
    for (uint32_t code : {3u, 7u, 8u, 9u, 10u, 13u})
        deck.send(code);
    EXPECT_EQ(deck.instance(), before);
}

TEST_F(Pins400Lines, StepOutsideTheFiveScenesDoesNothing)
{
    // Scenes run from 0 to 4, making 5 the first value outside. The non-zero pin and camera
    // positions and the later clock, 7766 past the reset, would expose any movement.
    inst().scene = 5;
    inst().pins[0].pos_x = 3.5f;
    inst().cam_z = 2.0f;
    const std::vector<uint8_t> before = deck.instance();
    env.set_clock(9000);
    deck.time_step(20);
    EXPECT_EQ(deck.instance(), before);
}

TEST_F(Pins400Lines, BuildsOnePanelBlack)
{
    const auto panels = deck.build_panels();
    // A null entry ends the panel list. The assertion stops the test here, before the pointer is
    // followed for its name and items.
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    EXPECT_EQ(deck.build_panels()[0], panels[0]); // built once
    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_custom);
    EXPECT_EQ(item->column, 0);
    EXPECT_EQ(item->row, 0);
    // What descriptor points to depends on the item's type, so this cast holds only for
    // item_custom, checked above.
    const auto *help = static_cast<const custom_item *>(item->descriptor);
    EXPECT_EQ(help->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(help->draw_cells, panel_cb_blank_box);
    EXPECT_EQ(item->next, nullptr);
}

} // namespace
