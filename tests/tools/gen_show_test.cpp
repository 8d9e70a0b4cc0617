// The demo's running order as gen_show writes it, played by the engine headless with the
// built-in configuration: the timeline inserts each section's preset on its bar with its scene
// fade, the source in deck "down" shows each section's scene, and the program ends after the
// music.
#include "core/config.h"
#include "core/decks.h"
#include "core/shell.h"
#include "demo/part/nuv.h"
#include "faders/scene_fx.h"
#include "records/timeline.h"
#include "tests/support/headless_engine.h"
#include "tests/support/module_fakes.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tools/demo_show.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string rather than an error, so callers find out
// through their own checks: the size check on the scripts, or the first getline on the timeline.
// Binary mode hands over the CR LF line ends as they were written.
std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The table ends at the first row whose proc is null, so that is the loop's stop and no row count
// is needed. A return of -1 means no row has the name; the test asserts on this before it uses the
// result as an index.
int nuv_row()
{
    for (int i = 0; module_registry[i].proc; ++i)
        if (std::strcmp(module_registry[i].name, "nuv") == 0)
            return i;
    return -1;
}

// The sound hooks in records_links are lambdas that capture nothing, so they record into this
// file-scope list. The test clears it before it installs them.
std::vector<std::string> sound_calls;

// A scene fade that draws nothing.
void run_fade(uint32_t *, uint32_t *, uint32_t *, int32_t, int32_t, int32_t) {}

} // namespace

// folder is a member, so it is built before SetUp writes to relative paths and destroyed only
// after the test body has finished with them.
class GenShow : public testing::Test {
protected:
    void SetUp() override
    {
        // Nine runs of the tool follow: the timeline, the replay and one preset for each of the
        // seven sections. The folders must be there first. A failed assertion in SetUp makes gtest
        // skip the test body, so no test works on half a set.
        std::filesystem::create_directories("dat/presets");
        ASSERT_EQ(run_tool("gen_show", "dat/timeline.ctd timeline"), 0);
        ASSERT_EQ(run_tool("gen_show", "dat/timeline_nuv.ctl replay"), 0);
        for (const show_section &s : show_sections)
            ASSERT_EQ(run_tool("gen_show", std::string("dat/presets/") + s.name + ".crs " + s.name), 0) << s.name;
    }
    temp_folder folder;
};

TEST_F(GenShow, ScriptsAreShortLinesEndingInEof)
{
    // An unknown kind and a missing kind must both end in a non-zero exit code.
    EXPECT_NE(run_tool("gen_show", "dat/x.crs nothing"), 0);
    EXPECT_NE(run_tool("gen_show", "dat/x.crs"), 0);
    std::vector<std::string> files = {"dat/timeline_nuv.ctl"};
    for (const show_section &s : show_sections)
        files.push_back(std::string("dat/presets/") + s.name + ".crs");
    for (const std::string &f : files) {
        const std::string text = read_text(f);
        // This has to stop the test on a shorter text: size() - 5 is unsigned and would wrap
        // round, and substr would then throw. The 5 is the length of "EOF" with its CR and LF.
        ASSERT_GE(text.size(), 5u) << f;
        EXPECT_EQ(text.substr(text.size() - 5), "EOF\r\n") << f;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
            EXPECT_LE(line.size(), 128u) << f << ": " << line; // 127 and the CR
    }
    // The timeline: six fields a line, each preset at its section's first bar.
    std::istringstream timeline(read_text("dat/timeline.ctd"));
    std::string line;
    // Only the first show_section_count lines are read and compared. The second line, for example,
    // must name sculptures, which starts at bar 8: 8 * 2823.53 = 22588.2, so a time of 22588 is
    // within the half millisecond allowed for rounding.
    for (int i = 0; i < show_section_count; ++i) {
        ASSERT_TRUE(std::getline(timeline, line));
        char preset[128], kind[32];
        int time = 0, xfade = 0, xfade_time = 0, active = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%127s %d %d %d %31s %d", preset, &time, &xfade, &xfade_time, kind, &active), 6)
            << line;
        EXPECT_EQ(std::string(preset), std::string("presets\\") + show_sections[i].name + ".crs");
        // 85 beats a minute: a bar is 2823.53 ms.
        EXPECT_NEAR(time, show_first_bar(i) * 240000.0 / 85.0, 0.5) << line;
        EXPECT_EQ(active, 1);
    }
}

TEST_F(GenShow, TheEnginePlaysTheSectionsInOrderAndEndsAfterTheMusic)
{
    render_size_scope size(64, 48);
    fake_modules fx;
    config_load_builtin(nullptr, true, false);
    const int nuv = nuv_row();
    ASSERT_GE(nuv, 0);
    // The row already had a proc, or nuv_row would not have reached it, so replacing it does not
    // move the end of the table.
    module_registry[nuv].proc = nuv_proc; // the real source, over no part: its frames are black
    const fx_scene_fade_row *saved_fades = fx_scene_fade_rows;
    // Static storage zeroes the array, so an empty eighth row stays behind the seven filled ones.
    // The kinds include every transition named in show_sections.
    static fx_scene_fade_row fades[8];
    const char *kinds[] = {"cross", "adds", "blow", "stripe_shift", "block_move", "motion", "adds_blur"};
    for (int k = 0; k < 7; ++k)
        fades[k] = {kinds[k], nullptr, 0, run_fade, nullptr};
    fx_scene_fade_rows = fades;
    fx_scene_fade_state = {};
    // Clearing the whole table first leaves just the three sound hooks set below. They must be in
    // place before timeline_start, which already opens and plays the music.
    records_links = {};
    sound_calls.clear();
    records_links.sound_slot_open = [](int32_t slot, const char *name) {
        sound_calls.push_back("open " + std::to_string(slot) + " " + name);
        return int32_t{0};
    };
    records_links.sound_slot_play = [](int32_t slot) { sound_calls.push_back("play " + std::to_string(slot)); };
    records_links.sound_slot_set_position = [](int32_t, double) {};
    shell_state.run_state = 0;

    headless_engine::start();
    // No call here loads the timeline: its entries from dat/timeline.ctd are in the list once
    // start returns, one for each section.
    ASSERT_EQ(timeline_list.count, show_section_count);
    timeline_start();
    EXPECT_EQ(sound_calls, std::vector<std::string>({"open 7 quillevante.mp3", "play 7"}));

    for (int i = 0; i < show_section_count; ++i) {
        const show_section &s = show_sections[i];
        SCOPED_TRACE(s.name);
        // The engine time only moves forward, so the checks of a section must stay in time order.
        // The tower, for example, starts after 8 + 16 + 8 + 16 = 48 bars, at 135529 ms.
        const int32_t start = show_bar_ms(show_first_bar(i));
        if (s.transition) {
            // The scene fade starts on the bar ("motion" half its time early).
            const int32_t lead = std::strcmp(s.transition, "motion") == 0 ? s.transition_ms / 2 : 0;
            // For the tower the lead is 2000 / 2 = 1000 ms, so this stops at 135529 - 1000 + 50 =
            // 134579 ms, just after its fade began.
            headless_engine::run_until(start - lead + 50);
            EXPECT_NE(fx_scene_fade_state.active, 0);
            EXPECT_STREQ(fades[fx_scene_fade_state.type].name, s.transition);
        }
        headless_engine::run_until(start + 200);
        ASSERT_EQ(decks[0].module, nuv);
        // The pointer is used again after the engine has run on through the shadows section, which
        // relies on deck 0 keeping the same state block until then.
        const auto *st = static_cast<const nuv_state *>(decks[0].state);
        EXPECT_EQ(st->fx, s.scene);
        EXPECT_EQ(st->time_wrap, 255);
        EXPECT_EQ(shell_state.run_state, 0);
        if (std::strcmp(s.name, "shadows") == 0) { // the walkers run in the second half
            EXPECT_EQ(st->slider[2], 0);
            // Eight of the section's 16 bars are 22588 ms. The slider must be 0 shortly after the
            // section starts and 1024 shortly after its middle.
            headless_engine::run_until(start + show_bar_ms(8) + 100);
            EXPECT_EQ(st->slider[2], 1024);
        }
    }

    // The 80 bars last 225882 ms and the tail adds 3000, so the end is due at 228882 ms. The two
    // stops lie 100 ms either side of it: run_state must still be 0 at the first and 2 at the
    // second.
    headless_engine::run_until(show_bar_ms(show_bars) + show_tail_ms - 100);
    EXPECT_EQ(shell_state.run_state, 0);
    headless_engine::run_until(show_bar_ms(show_bars) + show_tail_ms + 100);
    EXPECT_EQ(shell_state.run_state, 2);

    // These are globals that outlive the test, so they are put back for whatever runs next in the
    // same process.
    shell_state.run_state = 0;
    headless_engine::stop();
    timeline_state = {};
    fx_scene_fade_rows = saved_fades;
    fx_scene_fade_state = {};
}
