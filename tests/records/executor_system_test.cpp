// The executor's posteffect, combo and state lines, and its music, module, log, request,
// quit and preset commands.
#include "core/shell.h"
#include "tests/records/executor_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using strings = std::vector<std::string>;

// "DDMMYY-HHMMSS".
bool is_stamp(const std::string &text)
{
    // Six digits, a dash at index 6 and six more digits make 13 characters. The size is tested
    // first, so text[6] is not read from a shorter string.
    if (text.size() != 13 || text[6] != '-')
        return false;
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold.
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 6 && !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

class ExecutorSystem : public executor_test {
protected:
    void SetUp() override
    {
        executor_test::SetUp();
        // Fills the decks that the line commands can name, as a deck without a module would take
        // no state line.
        for (uint32_t row = 0; row <= 3; ++row)
            put(row, "black");
        for (instrument_state &row : instrument_states)
            row = {};
        // The values -1 cannot be confused with a parsed result, since text that is no number is
        // stored as 0.
        module_position_state = {-1, -1};
        shell_state.run_state = 0;
    }
    void TearDown() override
    {
        for (instrument_state &row : instrument_states)
            row = {};
        module_position_state = {-1, -1};
        // The quit test leaves this at 2, and the state is shared by the whole test program.
        shell_state.run_state = 0;
        executor_test::TearDown();
    }
};

TEST_F(ExecutorSystem, PosteffectLines)
{
    // The text before the first comma selects one row, in either letter case, and the rest is
    // passed on untouched: "down, ZOOM,3" delivers " ZOOM,3" with its blank and capitals. "all"
    // and "downup" select no row here, and a value without a comma sends no line. The refresh
    // depends on gui_shown alone, so it is requested even when no line was delivered.
    const struct {
        const char *value;
        uint8_t gui_shown;
        strings lines;
        strings links;
    } cases[] = {
        {"down, ZOOM,3", 0, {"pfx 0:  ZOOM,3"}, {}},
        {"MST,mosaic,4,Hor", 1, {"pfx 3: mosaic,4,Hor"}, {"gui_pfx_refresh"}},
        {"s2,", 0, {"pfx 1: "}, {}},
        {"all,zoom,3", 1, {}, {"gui_pfx_refresh"}},
        {"downup,zoom,3", 0, {}, {}},
        {"down", 1, {}, {"gui_pfx_refresh"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        exec::lines.clear();
        exec::link_calls.clear();
        engine_settings.gui_shown = c.gui_shown;
        exec::run("posteffect", c.value);
        EXPECT_EQ(exec::lines, c.lines);
        EXPECT_EQ(exec::link_calls, c.links);
    }
}

TEST_F(ExecutorSystem, ComboCommands)
{
    // Works like posteffect but goes through a link that receives the row number and the rest of
    // the text. When the interface is shown the refresh comes after the combo call, and it is also
    // sent for a name that matches no row.
    const struct {
        const char *value;
        uint8_t gui_shown;
        strings links;
    } cases[] = {
        {"mst,select,3", 0, {"combo 3 select,3"}},
        {"up,autochange, 1", 1, {"combo 1 autochange, 1", "gui_pfx_refresh"}},
        {"s1s2,select,3", 1, {"gui_pfx_refresh"}},
        {"down", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        exec::link_calls.clear();
        engine_settings.gui_shown = c.gui_shown;
        exec::run("combo", c.value);
        EXPECT_EQ(exec::link_calls, c.links);
    }
}

TEST_F(ExecutorSystem, StateLines)
{
    // Empties one deck, so that "all" has a gap to step over: it reaches decks 0, 1 and 3.
    deck_close(2);
    exec::lines.clear();
    // Unlike posteffect, "all" is accepted here and sends the line to each filled deck. "downup"
    // and "tool" reach none, and neither does a name with no comma after it.
    const struct {
        const char *value;
        strings lines;
    } cases[] = {
        {"right,speed,5", {}}, // an empty deck receives nothing
        {"s2,Speed, 5,6", {"deck 1: Speed, 5,6"}},
        {"all,keep_bg,1", {"deck 0: keep_bg,1", "deck 1: keep_bg,1", "deck 3: keep_bg,1"}},
        {"downup,keep_bg,1", {}},
        {"tool,keep_bg,1", {}},
        {"master", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        exec::lines.clear();
        exec::run("state", c.value);
        EXPECT_EQ(exec::lines, c.lines);
    }
}

TEST_F(ExecutorSystem, ModuleInstrument)
{
    // Row numbers from 0 to 32 are accepted. 33, -1 and 1000000 must be refused before they are
    // used as an index. "on" raises two of the fields, while "volume" and "note" store one number
    // and ignore what follows, so "99,7" stores 99. An unknown word such as "off" changes nothing.
    const struct {
        const char *value;
        int32_t row; // -1: the table stays as it was
        instrument_state after;
    } cases[] = {
        {"4,on", 4, {1, 0, 0, 1}},
        {"4,note,60", 4, {0, 0, 60, 0}},
        {"4,volume,99,7", 4, {0, 99, 0, 0}},
        {" 32 , ON ", 32, {1, 0, 0, 1}},
        {"0,volume", 0, {0, 0, 0, 0}},
        {"4,off", -1, {}},
        {"33,on", -1, {}},
        {"-1,on", -1, {}},
        {"1000000,volume,5", -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        for (instrument_state &row : instrument_states)
            row = {};
        exec::run("module_instrument", c.value);
        // Walks the whole table rather than the addressed row alone, so a write that landed in a
        // neighbouring row would be noticed. With c.row at -1 no n matches, and all rows have to
        // be blank.
        for (int32_t n = 0; n < instrument_count; ++n) {
            const instrument_state &r = instrument_states[n];
            const instrument_state want = n == c.row ? c.after : instrument_state{};
            EXPECT_EQ(r.on, want.on) << n;
            EXPECT_EQ(r.volume, want.volume) << n;
            EXPECT_EQ(r.note, want.note) << n;
            EXPECT_EQ(r.hit, want.hit) << n;
        }
    }
}

TEST_F(ExecutorSystem, ModulePosition)
{
    exec::run("module_position", "3, 16");
    EXPECT_EQ(module_position_state.pos1, 3);
    EXPECT_EQ(module_position_state.pos2, 16);
    // Text that is no number sets both positions to 0; the earlier 3 and 16 are not kept.
    exec::run("module_position", "x");
    EXPECT_EQ(module_position_state.pos1, 0);
    EXPECT_EQ(module_position_state.pos2, 0);
}

TEST_F(ExecutorSystem, LogTimeAndDate)
{
    log_capture cap;
    // The percent signs show that the value is logged as plain text and not used as a format
    // string, which would read arguments that do not exist.
    exec::run("log", "Hello, World %s %d");
    exec::run("log", nullptr);
    exec::run("time", nullptr);
    exec::run("date", "ignored");
    // Four commands give three lines, because log without a value writes none.
    ASSERT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(cap.lines()[0], "Hello, World %s %d");
    EXPECT_TRUE(is_stamp(cap.lines()[1])) << cap.lines()[1];
    EXPECT_TRUE(is_stamp(cap.lines()[2])) << cap.lines()[2];
}

TEST_F(ExecutorSystem, RequestsToTheEngineFrame)
{
    // Only "screenshot" clears the shot key first and, with the interface shown, flashes it last;
    // "screen_snap" makes the bare request. Of the music commands only music_stop acts, on sound
    // slot 0. The value "x" has no effect on any of them.
    const struct {
        const char *name;
        uint8_t gui_shown;
        strings links;
    } cases[] = {
        {"screen_snap", 1, {"screenshot_request"}},
        {"state_snap", 1, {"state_snap_request"}},
        {"screenshot", 0, {"shot_key_clear", "screenshot_request"}},
        {"screenshot", 1, {"shot_key_clear", "screenshot_request", "gui_shot_flash"}},
        {"music", 0, {}},
        {"music_play", 0, {}},
        {"music_replay", 0, {}},
        {"music_stop", 0, {"sound_slot_stop 0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec::link_calls.clear();
        engine_settings.gui_shown = c.gui_shown;
        exec::run(c.name, "x");
        EXPECT_EQ(exec::link_calls, c.links);
    }
}

TEST_F(ExecutorSystem, RecordStartsAviSavingOnce)
{
    // A frame number left from earlier. Starting to save has to count from 0 again.
    engine_settings.saveavi_frame = 7;
    exec::run("record", nullptr);
    EXPECT_EQ(engine_settings.saveavi_state, 1);
    EXPECT_EQ(engine_settings.saveavi_frame, 0);
    EXPECT_EQ(exec::link_calls, strings({"shot_key_clear"}));

    exec::link_calls.clear();
    // Stands for a recording in progress. A second record command must neither reset this count
    // nor clear the shot key again.
    engine_settings.saveavi_frame = 12;
    exec::run("record", nullptr);
    EXPECT_EQ(engine_settings.saveavi_state, 1);
    EXPECT_EQ(engine_settings.saveavi_frame, 12);
    EXPECT_TRUE(exec::link_calls.empty());
}

TEST_F(ExecutorSystem, EndQuits)
{
    exec::run("end", nullptr);
    EXPECT_EQ(shell_state.run_state, 2);
}

TEST_F(ExecutorSystem, CommandsWithoutTheirLinksDoNothing)
{
    // Leaves the link table empty, so each command has to test its link before calling it.
    records_links = {};
    engine_settings.gui_shown = 1;
    for (const char *name : {"screen_snap", "state_snap", "screenshot", "music_stop", "combo", "posteffect"})
        exec::run(name, "down,x");
    exec::run("record", nullptr);
    // The saving state is a plain setting and the posteffect line does not travel through a link,
    // so these two effects remain even with an empty table.
    EXPECT_EQ(engine_settings.saveavi_state, 1);
    EXPECT_EQ(exec::lines, strings({"pfx 0: x"}));
}

} // namespace
