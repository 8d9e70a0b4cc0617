// The timeline: its list file, starting and stopping with the music, appending presets.
#include "tests/records/timeline_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;
using namespace timeline_fakes;

using Timeline = timeline_test;

// Runs timeline_init over small list files and compares the entries as text. A line's fields are
// name, time, xfade, xfade time, kind and active, and entry_text prints the kind as its number:
// cross 0, adds 1, blow 2, block_move 4, motion 5.
TEST_F(Timeline, TheListFileIsReadByTheTypedRecordRules)
{
    struct read_case {
        const char *name;
        std::string file;
        strings expected;
    };
    // Values carry over from one line to the next, which explains most of the expected text. In
    // the row with "b 2 x 20 cross 0", the time 2 is taken, x does not read, and the rest of the
    // line is dropped, so b keeps 1 10 1 1 from a. The 256 on line c ends its line the same way,
    // being too large for a byte. The '#' line ends the whole list, not just itself, so b never
    // appears.
    const read_case cases[] = {
        {"whole lines", "intro 0 0 0 cross 1\r\ncity 12000 1 2000 motion 1\r\n",
         {"intro 0 0 0 0 1", "city 12000 1 2000 5 1"}},
        {"names are lowercased, kinds by name in any case or by number",
         "Presets\\Intro.CRS 500 1 300 BLOW 0\nb 600 1 300 3 1\n",
         {"presets\\intro.crs 500 1 300 2 0", "b 600 1 300 3 1"}},
        {"missing fields keep the previous line's values", "a 100 1 2000 adds 0\nb 200\n",
         {"a 100 1 2000 1 0", "b 200 1 2000 1 0"}},
        {"a kind not in the list keeps the previous kind", "a 1 1 1 block_move 1\nb 2 1 1 wobble 1\nc 3 1 1 9 1\n",
         {"a 1 1 1 4 1", "b 2 1 1 4 1", "c 3 1 1 4 1"}},
        {"a field that does not read ends its line", "a 1 1 10 adds 1\nb 2 x 20 cross 0\nc 3 256 30 cross 0\n",
         {"a 1 1 10 1 1", "b 2 1 10 1 1", "c 3 1 10 1 1"}},
        {"a byte 0 is taken when written as 0", "a 1 1 10 adds 1\nb 2 0 0 cross 0\n",
         {"a 1 1 10 1 1", "b 2 0 0 0 0"}},
        {"an empty line copies the previous entry", "a 5 1 7 motion 1\n\nb 6 0 0 cross 1\n",
         {"a 5 1 7 5 1", "a 5 1 7 5 1", "b 6 0 0 0 1"}},
        {"a '#' line ends the list", "a 1 0 0 cross 1\n# the rest is off\nb 2 0 0 cross 1\n", {"a 1 0 0 0 1"}},
        {"the first line starts from zero values", "a 1000\n", {"a 1000 0 0 0 0"}},
        {"an empty file", "", {}},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run on one timeline_list, so the order tells something too: "a 1000" is loaded
        // after a list whose last entry was active, and its expected active 0 shows that nothing
        // carries over from an earlier load.
        load(c.file);
        EXPECT_EQ(entries(), c.expected);
        // The list file has no field for bank, slot or thumbnail. With the presets cleared by the
        // fixture, an entry read from it stays at bank 0, slot 0 with the thumbnail of that place.
        for (int32_t i = 0; i < timeline_list.count; ++i) {
            EXPECT_EQ(timeline_list.entries[i].bank, 0);
            EXPECT_EQ(timeline_list.entries[i].slot, 0);
            EXPECT_EQ(timeline_list.entries[i].thumb, launcher_preset_thumb(0, 0));
        }
    }
}

// Six lines more than the list holds. Name and time both follow the line number, so finding p1023
// in the last entry shows that the first 1024 lines were kept in order and the surplus was
// dropped.
TEST_F(Timeline, ReadingStopsAt1024Entries)
{
    std::string file;
    for (int i = 0; i < 1030; ++i)
        file += "p" + std::to_string(i) + " " + std::to_string(i) + " 0 0 cross 1\r\n";
    load(file);
    ASSERT_EQ(timeline_list.count, 1024);
    EXPECT_EQ(entry_text(timeline_list.entries[1023]), "p1023 1023 0 0 0 1");
}

// The pack stays open during both loads, so in the second one the list exists in both places and
// "saved" has to win over "packed".
TEST_F(Timeline, TheListComesFromTheDataFolderBeforeThePack)
{
    ASSERT_EQ(open_separate_pack({{"timeline.ctd", bytes_of("packed 1 0 0 cross 1\r\n")}}), 0);
    load_quietly();
    EXPECT_EQ(entries(), strings({"packed 1 0 0 0 1"}));
    temp_folder::write("dat/timeline.ctd", "saved 2 0 0 adds 1\r\n");
    load_quietly();
    EXPECT_EQ(entries(), strings({"saved 2 0 0 1 1"}));
    // TearDown removes the file in the data folder and then reads the list again; with the pack
    // still open that read would bring "packed" back and leave a non-empty list behind.
    close_pack();
}

// The list is filled first, so the empty result shows that a failed open clears old entries
// instead of keeping them.
TEST_F(Timeline, WithoutAListFileTheListIsEmpty)
{
    load("a 1 0 0 cross 1\n");
    std::remove("dat/timeline.ctd");
    // timeline_init is called directly here because load_quietly captures the log itself and the
    // message would not reach this capture.
    log_capture cap;
    timeline_init();
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(cap.has("TIMELINE: can't open default config: timeline.ctd"));
}

// Three runs of timeline_init: no music configured, a slot that opens (answer 0) and one that
// fails (answer 1). They call it directly, since load_quietly would erase the recorded "open"
// call. The blocks give each run a log capture of its own.
TEST_F(Timeline, TheMusicOpensInSlot7)
{
    {
        log_capture cap;
        timeline_init(); // no "timeline_music"
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(timeline_state.music_loaded, 0);
    }
    config_add_line("timeline_music=quillevante.mp3");
    {
        log_capture cap;
        timeline_init();
        EXPECT_EQ(calls, strings({"open 7 quillevante.mp3"}));
        EXPECT_EQ(timeline_state.music_loaded, 1);
        EXPECT_EQ(timeline_state.music_on, 1);
        EXPECT_FALSE(cap.contains("error init sound file"));
    }
    calls.clear();
    // music_loaded and music_on are still 1 from the run before, so the zeros below show that a
    // failed open resets both.
    open_result = 1;
    log_capture cap;
    timeline_init();
    EXPECT_EQ(calls, strings({"open 7 quillevante.mp3"}));
    EXPECT_EQ(timeline_state.music_loaded, 0);
    EXPECT_EQ(timeline_state.music_on, 0);
    EXPECT_TRUE(cap.has("> timeline < error init sound file: quillevante.mp3"));
}

// Checks what timeline_start puts in the event list, which clock and sound calls it makes and in
// what order. Events print as time, name, value and a last number that is 1 when the event counts
// as played.
TEST_F(Timeline, StartInsertsTheEntriesEventsAndStartsClockAndMusic)
{
    struct start_case {
        const char *name;
        std::string file;
        const char *time_key; // "timeline_time" line or null
        uint8_t loop;
        int32_t loop_start;
        bool music;
        strings events;
        strings calls;
    };
    // A motion fade starts half its length early: 10000 - 2000 / 2 = 9000, ahead of its own
    // insert, while the other kinds start at the entry's time. The clock takes the start in
    // milliseconds but the music takes whole seconds, so 12345 gives position 12. With the loop
    // on, loop_start 30000 replaces the configured 45500, and the events at 20000 are marked
    // played while the one at exactly 30000 is not. Without the loop, an entry before the start
    // stays unplayed, as a at 40000 does.
    const start_case cases[] = {
        {"a motion transition is centred on its entry",
         "m 10000 1 2000 motion 1\nc 20000 1 2000 cross 1\n",
         nullptr, 0, 0, true,
         {"9000 fx_scene_fade 2000,motion,10 0", "10000 insert m 0", "20000 insert c 0",
          "20000 fx_scene_fade 2000,cross,10 0"},
         {"clock 0", "play 7", "position 7 0.000000"}},
        {"inactive entries give nothing", "a 1000 1 500 adds 0\nb 2000 0 500 adds 1\n", nullptr, 0, 0, true,
         {"2000 insert b 0"}, {"clock 0", "play 7", "position 7 0.000000"}},
        {"the configured start time", "a 40000 0 0 cross 1\nb 50000 0 0 cross 1\n", "timeline_time=45500", 0, 0,
         true, {"40000 insert a 0", "50000 insert b 0"}, {"clock 45500", "play 7", "position 7 45.000000"}},
        {"whole seconds at or before the start", "", "timeline_time=12345", 0, 0, true, {},
         {"clock 12345", "play 7", "position 7 12.000000"}},
        {"the loop marks earlier entries played", "a 20000 1 4000 blow 1\nb 30000 0 0 cross 1\nc 31000 0 0 cross 1\n",
         "timeline_time=45500", 1, 30000, true,
         {"20000 insert a 1", "20000 fx_scene_fade 4000,blow,10 1", "30000 insert b 0", "31000 insert c 0"},
         {"clock 30000", "play 7", "position 7 30.000000"}},
        {"no music", "a 0 0 0 cross 1\n", nullptr, 0, 0, false, {"0 insert a 0"}, {"clock 0"}},
    };
    for (const start_case &c : cases) {
        SCOPED_TRACE(c.name);
        // A timeline_time line left from the previous case would move this one's start.
        config_table = config_store{};
        if (c.time_key)
            config_add_line(c.time_key);
        load(c.file);
        // timeline_start adds to the event list without emptying it, so the previous case's events
        // have to go first.
        events_clear();
        calls.clear();
        // These fields are set after load, because load runs timeline_init, which sets the music
        // flags itself.
        timeline_state.loop = c.loop;
        timeline_state.loop_start = c.loop_start;
        timeline_state.music_loaded = c.music;
        timeline_state.music_on = c.music;
        // A fade is put in progress so that the 0 expected at the end shows the start cancelling
        // it.
        fx_scene_fade_state.active = 2;
        timeline_start();
        EXPECT_EQ(list_events(), c.events);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(timeline_state.running, 1);
        EXPECT_EQ(fx_scene_fade_state.active, 0);
    }
}

// A loaded track that is switched off gets no play, position or stop call; the two clock sets come
// from the start and the stop.
TEST_F(Timeline, MusicSwitchedOffStaysSilent)
{
    load("a 0 0 0 cross 1\n");
    timeline_state.music_loaded = 1;
    timeline_state.music_on = 0;
    timeline_start();
    timeline_stop();
    EXPECT_EQ(calls, strings({"clock 0", "clock 0"}));
}

TEST_F(Timeline, StopClearsEveryEventTheClockAndTheSceneFade)
{
    load("a 1000 0 0 cross 1\n");
    timeline_state.music_loaded = 1;
    timeline_state.music_on = 1;
    // This event does not come from the timeline, so the empty list at the end shows that stopping
    // clears foreign events as well as the timeline's own.
    event_insert(500, "log", "recorded", 1);
    timeline_start();
    fx_scene_fade_state.active = 2;
    // Drops the calls made by the start, leaving the stop's two to compare: the music stops before
    // the clock returns to 0.
    calls.clear();
    timeline_stop();
    EXPECT_TRUE(list_events().empty());
    EXPECT_EQ(fx_scene_fade_state.active, 0);
    EXPECT_EQ(timeline_state.running, 0);
    EXPECT_EQ(calls, strings({"stop 7", "clock 0"}));
}

// The toggle starts a stopped timeline and stops a running one. The stop at the end also removes
// both copies of the doubled event.
TEST_F(Timeline, ToggleAndASecondStart)
{
    load("a 1000 0 0 cross 1\n");
    timeline_toggle();
    EXPECT_EQ(timeline_state.running, 1);
    // A second start without a stop inserts every event again.
    timeline_start();
    EXPECT_EQ(list_events(), strings({"1000 insert a 0", "1000 insert a 0"}));
    timeline_toggle();
    EXPECT_EQ(timeline_state.running, 0);
    EXPECT_TRUE(list_events().empty());
}

// The loop end itself belongs to the restart: nothing happens at 1999, and at 2000 the clock goes
// back to 500. The restart is a plain start without a stop, so the event at 1000 is then in the
// list twice.
TEST_F(Timeline, TheLoopCheckRestartsAtTheLoopEnd)
{
    load("a 1000 0 0 cross 1\n");
    timeline_state.loop = 1;
    timeline_state.loop_start = 500;
    timeline_state.loop_end = 2000;
    timeline_start();
    clock_ms = 1999;
    timeline_loop_check();
    EXPECT_EQ(list_events().size(), 1u);
    clock_ms = 2000;
    timeline_loop_check();
    EXPECT_EQ(clock_ms, 500);
    EXPECT_EQ(list_events(), strings({"1000 insert a 0", "1000 insert a 0"}));
    // With the loop off, a clock far past loop_end leaves the list as it was, still two events.
    timeline_state.loop = 0;
    clock_ms = 5000;
    timeline_loop_check();
    EXPECT_EQ(list_events().size(), 2u);
}

// Appending by bank and slot and appending by name both take the time from the cursor and give an
// active entry with no transition.
TEST_F(Timeline, PresetsAreAppendedAtTheCursor)
{
    temp_folder::write("dat/state/a.crs", "fader,add\r\n");
    temp_folder::write("dat/state/b.crs", "fader,cross\r\n");
    launcher_preset_add("state\\a.crs", 0);
    launcher_preset_add("state\\b.crs", 0);
    timeline_view.cursor = 7000;
    // The second preset added sits in slot 1 of bank 0, so this appends b.crs.
    timeline_append_preset(0, 1);
    timeline_view.cursor = 9000;
    timeline_append_named("state\\a.crs");
    timeline_append_named("state\\c.crs"); // no such preset
    timeline_append_preset(0, 2);          // a free slot
    EXPECT_EQ(entries(), strings({"state\\b.crs 7000 0 0 0 1", "state\\a.crs 9000 0 0 0 1"}));
    EXPECT_EQ(timeline_list.entries[0].slot, 1);
    EXPECT_EQ(timeline_list.entries[0].thumb, launcher_preset_thumb(0, 1));
    EXPECT_EQ(timeline_view.axis_redraw, 1);

    // A full list takes nothing more: both ways of appending leave the count at 1024, the same
    // limit that reading has.
    std::string full;
    for (int i = 0; i < 1024; ++i)
        full += "p 0 0 0 cross 1\n";
    load(full);
    timeline_append_preset(0, 0);
    timeline_append_named("state\\a.crs");
    EXPECT_EQ(timeline_list.count, 1024);
}

} // namespace
