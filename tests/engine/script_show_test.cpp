// A timeline script played by the engine headless: it switches sources, moves the faders
// and starts a scene fade, and the mixer state shows the result.
#include "core/config.h"
#include "core/decks.h"
#include "core/frames.h"
#include "core/mixer_state.h"
#include "faders/scene_fx.h"
#include "tests/support/headless_engine.h"
#include "tests/support/module_fakes.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The scene fade "cross" as a recorder: each running frame notes its elapsed time.
std::vector<int32_t> fade_frames;
// Starts at a value the script never passes, so a 7 later proves that the effect ran with the
// script's parameter.
int32_t fade_param = -1;
void fade_effect(uint32_t *, uint32_t *, uint32_t *, int32_t elapsed, int32_t, int32_t param)
{
    fade_frames.push_back(elapsed);
    fade_param = param;
}
// The script finds the row by the name "cross"; the empty row ends the table.
const fx_scene_fade_row fades[] = {{"cross", nullptr, 0, fade_effect, nullptr}, {}};

// A "+100" time counts from the line before, so cross_fade becomes 64 at 100 ms. The scene fade
// line gives a length of 400 ms, the effect name and the parameter 7.
const char *const show =
    "# a short show\r\n"
    "00:00:00.000,source,down,plasma\r\n"
    "source,up,starfield\r\n"
    "fader,lumakey\r\n"
    "fader2,add\r\n"
    "+100,mixer,cross_fade,64\r\n"
    "+100,value,cross_fade2,300\r\n"
    "00:00:00.400,fader_param,12\r\n"
    "00:00:00.500,fx_scene_fade,400,cross,7\r\n"
    "00:00:01.200,source,up,<none>\r\n"
    "00:00:01.200,blur,motion2\r\n"
    "00:00:01.200,mixer,cross_fade,255\r\n"
    "EOF";

class ScriptShow : public testing::Test {
protected:
    temp_folder folder;
    render_size_scope size{64, 48};
    fake_modules fx;
    // Read while the fixture is constructed, before SetUp swaps in the test's table.
    const fx_scene_fade_row *saved_fades = fx_scene_fade_rows;

    void SetUp() override
    {
        close_pack();
        temp_folder::write("dat/show.ctl", show);
        for (const char *line : {"replay=show.ctl", "norecord", "source_plasma", "source_starfield"})
            fake_modules::config(line);
        fx_scene_fade_rows = fades;
        fx_scene_fade_state = {};
        fade_frames.clear();
        // The engine starts last because the script file, the config lines and the fade table must
        // be in place by then.
        headless_engine::start();
    }
    void TearDown() override
    {
        // The engine stops before the fade table is swapped back, so no frame runs with a
        // half-restored state.
        headless_engine::stop();
        fx_scene_fade_rows = saved_fades;
        fx_scene_fade_state = {};
    }

    // Frames at the engine times from..to in steps of 40 ms.
    static void run_until(int32_t to) { headless_engine::run_until(to); }
};

TEST_F(ScriptShow, SourcesFadersAndASceneFade)
{
    const int32_t plasma = 32;
    const int32_t starfield = 2;
    // The deck checks compare registry indexes, so a reordered registry stops the test here
    // instead of failing later with bare numbers.
    ASSERT_STREQ(module_registry[plasma].name, "plasma");
    ASSERT_STREQ(module_registry[starfield].name, "starfield");

    run_until(160);
    EXPECT_EQ(decks[0].module, plasma);
    EXPECT_EQ(decks[1].module, starfield);
    EXPECT_STREQ(mixer_state.fader_type_name, "lumakey");
    EXPECT_STREQ(mixer_state.fader2_type_name, "add");
    EXPECT_EQ(mixer_state.cross_fade, 64);
    EXPECT_EQ(fx_scene_fade_state.active, 0);

    run_until(560);
    // The script asks for 300, which is limited to 255.
    EXPECT_EQ(mixer_state.cross_fade2, 255);
    EXPECT_STREQ(mixer_state.fader_param, "12");
    EXPECT_EQ(fx_scene_fade_state.active, 2);

    // The fade starts at 500 and lasts 400 ms, so it is over by about 900, well before this point.
    run_until(1240);
    EXPECT_EQ(fx_scene_fade_state.active, 0);
    ASSERT_FALSE(fade_frames.empty());
    // Frames come every 40 ms and miss 500 exactly, yet the first elapsed time is 0: the fade
    // counts from its first frame, not from the scripted time.
    EXPECT_EQ(fade_frames.front(), 0);
    // The effect is not called once the elapsed time reaches the full length.
    EXPECT_LT(fade_frames.back(), 400);
    EXPECT_EQ(fade_param, 7);
    EXPECT_EQ(decks[1].module, -1);
    EXPECT_EQ(decks[0].module, plasma);
    EXPECT_STREQ(mixer_state.blur_mode_name, "motion2");
    EXPECT_EQ(mixer_state.cross_fade, 255);
    // Scripted changes are not recorded as hand changes.
    for (const mixer_value &v : mixer_values) {
        // Rows without a name are skipped before their value pointer is followed.
        if (v.name) {
            // A last_recorded equal to the current value leaves no difference that could pass for
            // a move by hand.
            EXPECT_EQ(v.last_recorded, *v.value) << v.name;
        }
    }
}

} // namespace
