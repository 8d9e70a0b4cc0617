// The executor's script commands: inserting files and inline scripts, goto, cutting the list,
// constants.
#include "core/memory.h"
#include "tests/records/executor_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using strings = std::vector<std::string>;

// Scripts live in the data folder of a fresh current folder; no pack is open. The clock
// link records the jumps.
class ExecutorScript : public records_test {
protected:
    // Built with the fixture before SetUp runs and destroyed after TearDown, so the scripts
    // written through script() stay on disk for the whole test.
    temp_folder folder;
    void SetUp() override
    {
        records_test::SetUp();
        close_pack();
        // The call list and the clock are globals that outlive a test. Without this reset, a jump
        // recorded by an earlier goto test would show up in the next test's expectations.
        exec::link_calls.clear();
        exec::clock_ms = 0;
        exec::install_links();
    }
    void TearDown() override
    {
        // Undoes what a test body changed: the installed links and settings such as norecord,
        // which one test here sets to 1 and does not put back itself.
        records_links = {};
        engine_settings = {};
        records_test::TearDown();
    }

    // Adds the data folder to the path, so a command names the file without it: script("abs.crs",
    // ...) is played by insert with "abs.crs".
    static void script(const std::string &name, const std::string &text) { temp_folder::write("dat/" + name, text); }

    // Puts the event into the list and plays the list at now_ms.
    static void play_event(int32_t time_ms, const char *name, const char *value, int32_t now_ms)
    {
        // The last argument is the event's fired mark, which list_events prints as the last field.
        // With 0 the event is still waiting, so the walk below may run it.
        event_insert(time_ms, name, value, 0);
        records_play(now_ms, event_pre_execute, event_execute);
    }
};

TEST_F(ExecutorScript, InsertAndInsertPlus)
{
    // An absolute time also becomes the base for the lines after it: with insert, 00:00:05.000
    // gives 5000 and the following +500 gives 5500. insert+ adds the command's time to absolute
    // times only, so 5000 + 60000 = 65000, then 65500.
    script("abs.crs", "00:00:05.000,log,a\n+500,log,b\n");
    // Here the first line is relative, so it counts from the command's time: 60000 + 500 = 60500.
    // A line without a time keeps the base it finds, so d also lands at 60500. The final absolute
    // line goes to 1000 under insert and to 61000 under insert+. The list is sorted by time, which
    // puts e ahead of c in the insert case.
    script("rel.crs", "+500,log,c\nlog,d\n00:00:01.000,log,e\n");
    const struct {
        const char *command;
        const char *file;
        strings inserted;
    } cases[] = {
        {"insert", "abs.crs", {"5000 log a 0", "5500 log b 0"}},
        {"insert+", "abs.crs", {"65000 log a 0", "65500 log b 0"}},
        {"insert", "rel.crs", {"1000 log e 0", "60500 log c 0", "60500 log d 0"}},
        {"insert+", "rel.crs", {"60500 log c 0", "60500 log d 0", "61000 log e 0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.file);
        events_clear();
        exec::run(c.command, c.file, 60000);
        EXPECT_EQ(list_events(), c.inserted);
        // insert+ shifts times through this global, so it has to read -1 again after each command.
        // A leftover offset could move the lines of a later plain insert.
        EXPECT_EQ(insert_time_offset, -1);
    }
}

TEST_F(ExecutorScript, InsertedLinesAfterEofAndComments)
{
    // Comment lines start with # or ; and leave no event. EOF becomes an ordinary event with a
    // lower-case name and no value, and reading goes on past it. The carriage returns are dropped,
    // and the last line counts although no newline ends it.
    script("eof.crs", "# head\r\nlog,x\r\nEOF\r\n; after\r\nlog,after");
    exec::run("insert", "eof.crs", 100);
    EXPECT_EQ(list_events(), strings({"100 log x 0", "100 eof - 0", "100 log after 0"}));
}

TEST_F(ExecutorScript, LongLinesAreReadInPiecesOf127)
{
    // The line holds 4 + 200 characters. The first piece of 127 is "log," and 123 letters. The
    // other 77 letters are read as a line of their own, and having no comma they become an event
    // name without a value.
    script("long.crs", "log," + std::string(200, 'a') + "\n");
    exec::run("insert", "long.crs", 0);
    EXPECT_EQ(list_events(), strings({"0 log " + std::string(123, 'a') + " 0", "0 " + std::string(77, 'a') + " - 0"}));
}

TEST_F(ExecutorScript, AScriptThatCannotBeLoaded)
{
    log_capture cap;
    // Starts from the resting value, so the check at the end shows that a failed insert+ leaves no
    // offset behind for the next insert.
    insert_time_offset = -1;
    exec::run("insert+", "missing.crs", 100);
    EXPECT_TRUE(list_events().empty());
    EXPECT_TRUE(cap.has("script > can't insert missing.crs"));
    EXPECT_EQ(insert_time_offset, -1);
}

TEST_F(ExecutorScript, InsertedEventsThatAreDueFireInTheSameWalk)
{
    // Both lines count from the insert event's own time of 1000, not from the playback time of
    // 1050. So "first" lands at 1000 and is due, while "later" lands at 1100 and stays unfired.
    script("now.crs", "log,first\n+100,log,later\n");
    log_capture cap;
    play_event(1000, "insert", "now.crs", 1050);
    // The pack lookup misses and logs that before the data folder supplies the script, so its
    // message comes ahead of the inserted line's own output.
    EXPECT_EQ(cap.lines(), strings({"Datapack file not found: now.crs", "first"}));
    EXPECT_EQ(list_events(), strings({"1000 insert now.crs 1", "1000 log first 1", "1100 log later 0"}));
}

TEST_F(ExecutorScript, InsertingBeforeTheFirstSlotWhileItFires)
{
    // The walk stands on the first slot, which now holds "early": it goes on with the event
    // after that slot, so "after" fires in this walk and "early" waits for the next.
    script("early.crs", "00:00:00.050,log,early\n+10,log,after\n");
    // Plain insert keeps 50 as an absolute time and adds 10 for the second line. Both sort ahead
    // of the running event at 100, which moves from the first slot to the third during its own
    // walk.
    play_event(100, "insert", "early.crs", 100);
    EXPECT_EQ(list_events(), strings({"50 log early 0", "60 log after 1", "100 insert early.crs 1"}));
}

TEST_F(ExecutorScript, NothingIsInsertedWhileRecordingIsOff)
{
    script("a.crs", "log,a\n");
    // The setting gates the insertion itself, whichever command asks for it, so the pieces of cmd
    // are refused just like the lines of a script file.
    engine_settings.norecord = 1;
    exec::run("insert", "a.crs", 0);
    exec::run("cmd", "log,b", 0);
    EXPECT_TRUE(list_events().empty());
}

TEST_F(ExecutorScript, InsertRand)
{
    script("bank/only.crs", "log,picked\n");
    // Only *.crs files are candidates. With a single one in the folder the pick is certain,
    // whatever the random state is.
    script("bank/notes.txt", "log,never\n");
    exec::run("insert_rand", "bank", 300);
    EXPECT_EQ(list_events(), strings({"300 log picked 0"}));

    events_clear();
    log_capture cap;
    // This folder was never created, while "none" exists but holds only a text file. Both end in
    // the same warning with the folder name appended, and neither adds an event.
    exec::run("insert_rand", "empty", 300);
    script("none/notes.txt", "x\n");
    exec::run("insert_rand", "none", 300);
    EXPECT_TRUE(list_events().empty());
    EXPECT_EQ(cap.lines(), strings({"WARNING (insert_rand) >> no *.crs files here empty",
                                    "WARNING (insert_rand) >> no *.crs files here none"}));
}

TEST_F(ExecutorScript, InsertRandPicksEachFileOfTheFolder)
{
    script("bank/a.crs", "log,a\n");
    script("bank/b.crs", "log,b\n");
    script("bank/c.crs", "log,c\n");
    std::set<std::string> picked;
    // Seeding before each pick makes the run repeatable. The 39 seeds have to reach all three
    // files, so a picker that could not choose the first or the last one would leave the set
    // short.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        events_clear();
        records_srand(seed);
        exec::run("insert_rand", "bank", 0);
        const strings events = list_events();
        // Each pick inserts exactly one script. The check also guards the events[0] access below.
        ASSERT_EQ(events.size(), 1u);
        picked.insert(events[0]);
    }
    EXPECT_EQ(picked, std::set<std::string>({"0 log a 0", "0 log b 0", "0 log c 0"}));
}

TEST_F(ExecutorScript, Cmd)
{
    // Pieces are split at semicolons and an empty piece ends the command, so "a;+100,b;;c" never
    // reaches c and a leading semicolon inserts nothing. A # stops everything only at the very
    // start of the value; in a later piece it is plain text, which gives the event "#y". Relative
    // times build on the clock: 500, then 500 + 100 = 600.
    const struct {
        const char *value;
        strings inserted;
        const char *value_after;
    } cases[] = {
        {"log,a;+100,log,b;;log,c", {"500 log a 0", "600 log b 0"}, "log,a;+100,log,b;;log,c"},
        {"  LOG,A ; 00:00:01.000,log,b ", {"500 log a 0", "1000 log b 0"}, "log,a ; 00:00:01.000,log,b"},
        {"# not a command;log,a", {}, "# not a command;log,a"},
        {";log,a", {}, ";log,a"},
        {"", {}, ""},
        {"log,x;#y", {"500 log x 0", "500 #y - 0"}, "log,x;#y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        events_clear();
        exec::clock_ms = 500;
        // The command edits its value in place, trimming the ends and lower-casing the text, so it
        // needs a writable copy. The string literal in the table must not be written to.
        std::string value = c.value;
        record_event e{};
        e.time = 100; // an older event: its pieces still land at the clock's time
        e.name = const_cast<char *>("cmd");
        e.value = value.data();
        event_execute(&e);
        EXPECT_EQ(list_events(), c.inserted);
        EXPECT_STREQ(e.value, c.value_after);
    }
    events_clear();
    exec::run("cmd", nullptr);
    EXPECT_TRUE(list_events().empty());
}

TEST_F(ExecutorScript, GotoTargets)
{
    // Defines the constant behind "+$x" and "-$x", which resolve to 5000 + 300 and 5000 - 300.
    define_add("x", 300);
    // A sign makes the target relative to the 5000 passed to run: +2000 gives 7000, -1000 gives
    // 4000. Without a sign the number is absolute. Text that is no number gives 0, leading blanks
    // are skipped, and fields after the first comma are ignored.
    const struct {
        const char *value;
        int32_t target;
    } cases[] = {
        {"1000", 1000},       {"+2000", 7000},        {"-1000", 4000},  {"00:00:10.000", 10000},
        {"+$x", 5300},        {"-$x", 4700},          {"abc", 0},       {" 250", 250},
        {"00:01:00.000,x", 60000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        exec::link_calls.clear();
        exec::run("goto", c.value, 5000);
        EXPECT_EQ(exec::link_calls, strings({"clock_set " + std::to_string(c.target)}));
    }
}

TEST_F(ExecutorScript, GotoRealTime)
{
    // The time of day may move on while the command runs, so it is read on both sides and the
    // target may match either reading.
    const int before = time_of_day_ms();
    exec::run("goto", "<realtime>", 5000);
    const int after = time_of_day_ms();
    ASSERT_EQ(exec::link_calls.size(), 1u);
    // Skips the 10 characters of "clock_set " to reach the number.
    const int target = std::stoi(exec::link_calls[0].substr(10));
    EXPECT_TRUE(target == before || target == after) << target;
    EXPECT_EQ(target % 1000, 0);
}

TEST_F(ExecutorScript, GotoBackwardsPlaysTheStretchAgain)
{
    log_capture cap;
    event_insert(100, "log", "a", 0);
    event_insert(200, "goto", "100", 0);
    event_insert(300, "log", "b", 0);
    // At 250 both "a" and the goto fire. The goto sets the clock to 100 and clears the fired marks
    // from 100 onwards, its own included, which is why the list below shows only zeros.
    records_play(250, event_pre_execute, event_execute);
    EXPECT_EQ(exec::clock_ms, 100);
    EXPECT_EQ(list_events(), strings({"100 log a 0", "200 goto 100 0", "300 log b 0"}));
    records_play(250, event_pre_execute, event_execute);
    EXPECT_EQ(cap.lines(), strings({"a", "a"}));
    // Marks the whole list as fired and then reopens only what lies at 250 or later. The goto at
    // 200 stays spent, so the next walk runs "b" without jumping back again.
    events_mark_fired(1000);
    events_unmark_from(250);
    records_play(300, event_pre_execute, event_execute);
    EXPECT_EQ(cap.lines(), strings({"a", "a", "b"}));
}

TEST_F(ExecutorScript, GotoForwardsSkipsWhatLiesBefore)
{
    log_capture cap;
    // The target is 100 + 1000 = 1100. Events before it, up to 1099, must not run late once the
    // clock has jumped, while the event at exactly 1100 still plays.
    event_insert(100, "goto", "+1000", 0);
    event_insert(500, "log", "skipped", 0);
    event_insert(1099, "log", "skipped too", 0);
    event_insert(1100, "log", "at target", 0);
    records_play(100, event_pre_execute, event_execute);
    EXPECT_EQ(exec::clock_ms, 1100);
    records_play(1100, event_pre_execute, event_execute);
    EXPECT_EQ(cap.lines(), strings({"at target"}));
}

TEST_F(ExecutorScript, GotoToItsOwnTimeRunsOnce)
{
    // T is not earlier than the goto's time: nothing is unmarked, so the goto does not
    // re-arm itself and fire again every frame.
    log_capture cap;
    event_insert(100, "log", "before", 0);
    event_insert(200, "goto", "200", 0);
    // Sits after the goto at the same time, so it shows that the walk carries on past a goto that
    // unmarks nothing.
    event_insert(200, "log", "beside", 0);
    records_play(200, event_pre_execute, event_execute);
    EXPECT_EQ(exec::clock_ms, 200);
    EXPECT_EQ(list_events(), strings({"100 log before 1", "200 goto 200 1", "200 log beside 1"}));
    exec::link_calls.clear();
    records_play(200, event_pre_execute, event_execute);
    EXPECT_TRUE(exec::link_calls.empty());
    EXPECT_EQ(cap.lines(), strings({"before", "beside"}));
}

TEST_F(ExecutorScript, TimelineDeleteUp)
{
    // Events later than the cut time are removed and those at exactly that time stay: +100 gives
    // 200 + 100 = 300, so 300 survives and 400 goes. Without a value the cut is the command's own
    // time. An earlier cut also removes the command itself: -100 gives 100, and only the first
    // event is left.
    const struct {
        const char *value; // null: none
        strings left;
    } cases[] = {
        {nullptr, {"100 nop - 1", "200 timeline_delete_up - 1", "200 nop - 1"}},
        {"+100", {"100 nop - 1", "200 timeline_delete_up +100 1", "200 nop - 1", "300 nop - 0"}},
        {"00:00:00.300", {"100 nop - 1", "200 timeline_delete_up 00:00:00.300 1", "200 nop - 1", "300 nop - 0"}},
        {"250", {"100 nop - 1", "200 timeline_delete_up 250 1", "200 nop - 1"}},
        {"-100", {"100 nop - 1"}},
        {"10", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "<none>");
        events_clear();
        event_insert(100, "nop", nullptr, 0);
        event_insert(200, "timeline_delete_up", c.value, 0);
        event_insert(200, "nop", nullptr, 0);
        event_insert(300, "nop", nullptr, 0);
        event_insert(400, "nop", nullptr, 0);
        records_play(200, event_pre_execute, event_execute);
        EXPECT_EQ(list_events(), c.left);
    }
}

TEST_F(ExecutorScript, TimelineDeleteUpBeforeItsOwnTimeDuringPlayback)
{
    log_capture cap;
    event_insert(100, "log", "a", 0);
    event_insert(200, "timeline_delete_up", "150", 0);
    event_insert(200, "log", "same time", 0);
    event_insert(300, "log", "b", 0);
    // The cut at 150 deletes the running command along with everything behind it. The walk has to
    // stop there without touching removed slots, so neither "same time" nor "b" is logged although
    // both were due.
    records_play(1000, event_pre_execute, event_execute);
    EXPECT_EQ(list_events(), strings({"100 log a 1"}));
    EXPECT_EQ(cap.lines(), strings({"a"}));
    // A new event after the cut shows that playback still works: "c" runs on the next walk, and
    // "a" keeps its fired mark and is not repeated.
    event_insert(500, "log", "c", 0);
    records_play(1000, event_pre_execute, event_execute);
    EXPECT_EQ(cap.lines(), strings({"a", "c"}));
}

TEST_F(ExecutorScript, DefineNopAndEof)
{
    // Blanks before the number are skipped and reading stops at the first character that does not
    // belong to it, so "-7x" is -7. "Slow" is found as "$slow", and the minus sign in front of
    // that turns -7 into 7.
    exec::run("$define", "speed, 40", 0);
    exec::run("$define", "Slow,-7x", 0);
    EXPECT_EQ(number_or_define("$speed"), 40);
    EXPECT_EQ(number_or_define("-$slow"), 7);
    log_capture cap;
    // A bystander that already counts as fired. nop, eof and a $define without a value must leave
    // it as it is and add nothing beside it.
    event_insert(0, "keep", nullptr, 1);
    exec::run("nop", "log,x", 0);
    exec::run("eof", nullptr, 0);
    exec::run("$define", nullptr, 0);
    EXPECT_EQ(define_count, 2);
    EXPECT_EQ(list_events(), strings({"0 keep - 1"}));
    EXPECT_TRUE(cap.lines().empty());
}

} // namespace
