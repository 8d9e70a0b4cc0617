// A small demo-shaped show played by the engine headless: the replay script and the
// timeline list load at engine start, timeline_start schedules the presets with a scene-fade
// transition and starts the music, the frames play it, and a preset's "state_snap" leaves a
// state file that becomes a launcher preset.
#include "core/decks.h"
#include "core/mixer_state.h"
#include "faders/scene_fx.h"
#include "records/timeline.h"
#include "tests/support/headless_engine.h"
#include "tests/support/module_fakes.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sound_calls;

std::vector<int32_t> timeline_fade_frames;
void timeline_fade_effect(uint32_t *, uint32_t *, uint32_t *, int32_t elapsed, int32_t, int32_t)
{
    timeline_fade_frames.push_back(elapsed);
}
const fx_scene_fade_row timeline_fades[] = {{"cross", nullptr, 0, timeline_fade_effect, nullptr}, {}};

// The running order: the opening preset at 0, the second with a 400-ms cross transition at
// 1000, and one entry switched off.
const char *const timeline_ctd = "presets\\opening.crs 0 0 0 cross 1\r\n"
                                 "presets\\second.crs 1000 1 400 cross 1\r\n"
                                 "presets\\unused.crs 1500 0 0 cross 0\r\n";
const char *const opening = "source,down,plasma\r\nfader,lumakey\r\nmixer,cross_fade,0\r\n";
const char *const second = "source,up,starfield\r\nmixer,cross_fade,255\r\nstate_snap\r\n";
const char *const unused = "source,down,<none>\r\n";
// The replay script: what the timeline does not schedule itself.
const char *const replay = "00:00:00.000,fader2,add\r\n00:00:01.200,blur,motion2\r\nEOF";

class TimelineShow : public testing::Test {
protected:
    temp_folder folder;
    render_size_scope size{64, 48};
    fake_modules fx;
    const fx_scene_fade_row *saved_fades = fx_scene_fade_rows;

    void SetUp() override
    {
        close_pack();
        temp_folder::write("dat/timeline.ctd", timeline_ctd);
        temp_folder::write("dat/presets/opening.crs", opening);
        temp_folder::write("dat/presets/second.crs", second);
        temp_folder::write("dat/presets/unused.crs", unused);
        temp_folder::write("dat/timeline_test.ctl", replay);
        for (const char *line : {"replay=timeline_test.ctl", "timeline_music=music\\show.mp3", "source_plasma",
                                 "source_starfield"})
            fake_modules::config(line);
        fx_scene_fade_rows = timeline_fades;
        fx_scene_fade_state = {};
        timeline_fade_frames.clear();
        sound_calls.clear();
        records_links = {};
        records_links.sound_slot_open = [](int32_t slot, const char *name) {
            sound_calls.push_back("open " + std::to_string(slot) + " " + name);
            return int32_t{0};
        };
        records_links.sound_slot_play = [](int32_t slot) { sound_calls.push_back("play " + std::to_string(slot)); };
        records_links.sound_slot_set_position = [](int32_t slot, double s) {
            sound_calls.push_back("position " + std::to_string(slot) + " " + std::to_string(s));
        };
        headless_engine::start();
    }
    void TearDown() override
    {
        headless_engine::stop();
        launcher_presets_clear();
        timeline_state = {};
        fx_scene_fade_rows = saved_fades;
        fx_scene_fade_state = {};
    }
};

TEST_F(TimelineShow, ThePresetsPlayInOrderWithTheirTransitionAndTheMusic)
{
    ASSERT_EQ(timeline_list.count, 3);
    EXPECT_EQ(sound_calls, std::vector<std::string>({"open 7 music\\show.mp3"}));
    sound_calls.clear();

    timeline_start();
    EXPECT_EQ(sound_calls, std::vector<std::string>({"play 7", "position 7 0.000000"}));
    const int32_t plasma = 32;
    const int32_t starfield = 2;

    headless_engine::run_until(200);
    EXPECT_EQ(decks[0].module, plasma);
    EXPECT_EQ(decks[1].module, -1);
    EXPECT_STREQ(mixer_state.fader_type_name, "lumakey");
    EXPECT_STREQ(mixer_state.fader2_type_name, "add");
    EXPECT_EQ(mixer_state.cross_fade, 0);

    headless_engine::run_until(1300);
    EXPECT_EQ(decks[1].module, starfield);
    EXPECT_EQ(mixer_state.cross_fade, 255);
    EXPECT_STREQ(mixer_state.blur_mode_name, "motion2");
    ASSERT_FALSE(timeline_fade_frames.empty());
    EXPECT_EQ(timeline_fade_frames.front(), 0);

    headless_engine::run_until(1600);
    EXPECT_EQ(decks[0].module, plasma); // the inactive entry never played
    EXPECT_EQ(fx_scene_fade_state.active, 0);
    EXPECT_LT(timeline_fade_frames.back(), 400);

    // The second preset asked for a snapshot: a state file below the data folder, entered as
    // a launcher preset that "insert" finds by its name.
    const char *name = launcher_preset_name(0, 0);
    ASSERT_NE(name, nullptr);
    std::string path = std::string("dat/") + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_TRUE(std::filesystem::exists(path));
    const std::string text = launcher_banks[0].slots[0].data;
    EXPECT_EQ(text.rfind("source,down,plasma\r\nsource,up,starfield\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nvalue,cross_fade,255\r\n"), std::string::npos);
}

} // namespace
