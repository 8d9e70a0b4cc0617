// The timeline editor's model: axis maths, markers, transport, selection, editing, saving.
#include "tests/records/timeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;
using namespace timeline_fakes;

// The timeline with the editor's starting values.
class TimelineEditor : public timeline_test {
protected:
    void SetUp() override
    {
        timeline_test::SetUp();
        // Runs after the base set-up, so that the editor's starting values are the ones in force
        // when a test begins.
        timeline_editor_init();
    }

    // Sets the three numbers the axis is computed from. The cursor and the redraw flag keep what
    // they had.
    static void view(int32_t scale, int32_t position, int32_t duration)
    {
        timeline_view.scale = scale;
        timeline_view.position = position;
        timeline_view.duration = duration;
    }
};

TEST_F(TimelineEditor, StartsWithNothingSelectedAFiveMinuteViewAndAOneMinuteLoop)
{
    // An index of -1 stands for no selection here and in the tests below.
    EXPECT_EQ(timeline_selection.selected, -1);
    EXPECT_EQ(timeline_view.scale, 16);
    EXPECT_EQ(timeline_view.duration, 300000);
    EXPECT_EQ(timeline_state.loop_end, 60000);
}

TEST_F(TimelineEditor, TheAxisMapsTimesToPixels)
{
    // The axis is 1552 pixels wide, and x is (time - start) x 1552 / span, rounded down; -1 means
    // outside the view. At scale 16, 355418 x 1552 / 355419 gives 1551, the last pixel, and one
    // millisecond later is already outside. Scale 0 would give 0 pixels per minute, so 1 is the
    // least, which keeps the division for the span valid.
    struct axis_case {
        int32_t scale, position, duration;
        int32_t ppm, span, start;
        int32_t time, x;
    };
    // span = 194 x 480000 / ppm, ppm = scale x 16384 / 1000, start = position x duration / 2048.
    const axis_case cases[] = {
        {16, 0, 300000, 262, 355419, 0, 0, 0},
        {16, 0, 300000, 262, 355419, 0, 355418, 1551},
        {16, 0, 300000, 262, 355419, 0, 355419, -1},
        {16, 0, 300000, 262, 355419, 0, -1, -1},
        {16, 0, 300000, 262, 355419, 0, 177710, 776},
        {1000, 0, 300000, 16384, 5683, 0, 5682, 1551},
        {1000, 0, 300000, 16384, 5683, 0, 5683, -1},
        {16, 1024, 300000, 262, 355419, 150000, 150000, 0},
        {16, 1024, 300000, 262, 355419, 150000, 149999, -1},
        {16, 2048, 300000, 262, 355419, 300000, 300000, 0},
        {0, 0, 300000, 1, 93120000, 0, 60000, 1},
        // Ten hours scrolled to the end: the product needs more than 32 bits.
        {16, 2048, 36000000, 262, 355419, 36000000, 36000000, 0},
    };
    for (const axis_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.position) + " " + std::to_string(c.time));
        view(c.scale, c.position, c.duration);
        EXPECT_EQ(timeline_ppm(), c.ppm);
        EXPECT_EQ(timeline_span(), c.span);
        EXPECT_EQ(timeline_view_start(), c.start);
        EXPECT_EQ(timeline_time_x(c.time), c.x);
    }
    // The loop ends on a ten-hour view scrolled to its end, so the plain view is set again before
    // the way back from pixels to times.
    view(16, 0, 300000);
    EXPECT_EQ(timeline_x_time(0), 0);
    EXPECT_EQ(timeline_x_time(776), 177709); // 776 x 355419 / 1552
    EXPECT_EQ(timeline_x_time(1551), 355189);
}

TEST_F(TimelineEditor, MarkersShowTheirValuesAndSetThemFromPixels)
{
    view(16, 0, 300000);
    timeline_view.cursor = 177710;
    timeline_state.loop_start = 0;
    timeline_state.loop_end = 400000;
    EXPECT_EQ(timeline_cursor_x(), 776);
    EXPECT_EQ(timeline_loop_start_x(), 0);
    EXPECT_EQ(timeline_loop_end_x(), -1);

    // Both directions round down, so a marker can lose a millisecond on the round trip: 177710 is
    // shown at 776, and pixel 776 gives 177709.
    timeline_cursor_set_x(776);
    EXPECT_EQ(timeline_view.cursor, 177709);
    EXPECT_EQ(timeline_view.axis_redraw, 1);
    // Cleared so that the last check proves that a loop setter raises the flag again.
    timeline_view.axis_redraw = 0;
    timeline_loop_start_set_x(0);
    EXPECT_EQ(timeline_state.loop_start, 0);
    timeline_loop_end_set_x(1551);
    EXPECT_EQ(timeline_state.loop_end, 355189);
    EXPECT_EQ(timeline_view.axis_redraw, 1);
}

TEST_F(TimelineEditor, HitAreas)
{
    struct hit_case {
        int32_t mx, my;
        // The gate takes x from 4 to 1548, four pixels in from the first and just inside the last.
        // A marker at 100 is caught from 96 to 104. The cursor and loop areas overlap at y 57 and
        // 60, while at y 68 only the loop marker answers.
        bool gate, cursor, loop; // markers at x = 100
    };
    const hit_case cases[] = {
        {4, -4, true, false, false},    {3, 0, false, false, false},    {1548, 7, true, false, false},
        {1549, 7, false, false, false}, {100, 8, false, true, false},    {96, -7, false, true, false},
        {104, 60, false, true, true},   {105, 60, false, false, false}, {100, 57, false, true, true},
        {100, 68, false, false, true},  {100, 69, false, false, false}, {100, -8, false, false, false},
    };
    for (const hit_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mx) + "," + std::to_string(c.my));
        EXPECT_EQ(timeline_cursor_gate(c.mx, c.my), c.gate);
        EXPECT_EQ(timeline_cursor_hit(100, c.mx, c.my), c.cursor);
        EXPECT_EQ(timeline_loop_hit(100, c.mx, c.my), c.loop);
    }
}

TEST_F(TimelineEditor, TheLoopEndNeverLiesBeforeTheLoopStart)
{
    struct loop_case {
        int32_t start, end, cursor, button;
        int32_t new_start, new_end;
    };
    // Button 2 puts the loop start at the cursor and button 3 the loop end. When the two would
    // cross, they end up on the same time.
    const loop_case cases[] = {
        {10000, 60000, 5000, 3, 10000, 10000},  // the end put before the start lands on it
        {10000, 60000, 70000, 2, 70000, 70000}, // the start past the end takes the end along
        {10000, 60000, 30000, 2, 30000, 60000},
        {10000, 60000, 30000, 3, 10000, 30000},
    };
    for (const loop_case &c : cases) {
        timeline_state.loop_start = c.start;
        timeline_state.loop_end = c.end;
        timeline_view.cursor = c.cursor;
        timeline_button_press(c.button);
        EXPECT_EQ(timeline_state.loop_start, c.new_start);
        EXPECT_EQ(timeline_state.loop_end, c.new_end);
    }
}

TEST_F(TimelineEditor, TransportButtonsPlayAndStop)
{
    load("a 1000 0 0 cross 1\n");
    EXPECT_EQ(timeline_button_lit(0), 0);
    timeline_button_press(0);
    EXPECT_EQ(timeline_state.running, 1);
    EXPECT_EQ(timeline_button_lit(0), 1);
    EXPECT_EQ(timeline_button_lit(1), 0);
    // Playing turns the entry into an insert event at its own time with its name as the value, not
    // fired yet.
    EXPECT_EQ(list_events(), strings({"1000 insert a 0"}));

    clock_ms = 2345;
    // The fake clock drives the cursor, but only while the timeline runs.
    timeline_cursor_follow();
    EXPECT_EQ(timeline_view.cursor, 2345);

    timeline_button_press(1);
    EXPECT_EQ(timeline_state.running, 0);
    // Stopping also takes the pending events out of the list, so no entry fires later.
    EXPECT_TRUE(list_events().empty());
    clock_ms = 999;
    timeline_cursor_follow(); // stopped: the cursor stays
    EXPECT_EQ(timeline_view.cursor, 2345);
}

TEST_F(TimelineEditor, TheMusicSwitch)
{
    timeline_music_set(0); // no music loaded: nothing changes
    EXPECT_TRUE(calls.empty());
    // The switch acts only when music is loaded.
    timeline_state.music_loaded = 1;
    timeline_state.music_on = 1;
    timeline_music_set(0);
    EXPECT_EQ(timeline_music_get(), 0);
    EXPECT_EQ(calls, strings({"stop 7"}));
    // Switching on just sets the flag; the list of calls still holds the one stop, so nothing is
    // started here.
    timeline_music_set(1);
    EXPECT_EQ(timeline_music_get(), 1);
    EXPECT_EQ(calls, strings({"stop 7"}));
}

TEST_F(TimelineEditor, TheAxisShowsEntriesAndMovesThem)
{
    load("a 1000 0 0 cross 1\nb 2000 0 0 cross 1\n");
    EXPECT_EQ(timeline_bar_count(), 2);
    const timeline_bar_item item = timeline_bar_get(1);
    EXPECT_EQ(item.index, 1);
    EXPECT_EQ(item.time, 2000);
    EXPECT_EQ(item.thumb, nullptr); // bank 0, slot 0 has no thumbnail: the placeholder
    timeline_bar_move(1, 2500);
    timeline_bar_move(2, 9999); // not an entry
    // Each text is name, time, xfade flag, xfade time, kind and active flag. The kind, a word in
    // the file, appears as its number: "cross" is 0.
    EXPECT_EQ(entries(), strings({"a 1000 0 0 0 1", "b 2500 0 0 0 1"}));

    view(16, 0, 300000);
    // Dragging goes by pixels per minute, 10000 + 262 x 60000 / 262 = 70000. The axis formula
    // would round to one millisecond less.
    EXPECT_EQ(timeline_drag_time(10000, 262), 70000); // 262 pixels are a minute at scale 16
    EXPECT_EQ(timeline_drag_time(10000, -262), 0);    // not past the left edge
    view(16, 1024, 300000);
    // The left edge is the start of the view, here 150000 and not 0, because the view is scrolled
    // halfway.
    EXPECT_EQ(timeline_drag_time(160000, -100000), 150000);
}

TEST_F(TimelineEditor, SelectingAndSteppingLoadTheEditCopies)
{
    load("a 1000 1 300 cross 1\nb 2000 1 400 adds 1\nc 3000 0 500 blow 0\n");
    timeline_bar_select(1);
    EXPECT_EQ(timeline_selection.selected, 1);
    EXPECT_EQ(timeline_selection.sel_time, 2000);
    EXPECT_EQ(timeline_selection.sel_xfade_time, 400);

    // A value that no entry has, so that a reload of the copies would show.
    timeline_selection.sel_time = 7;
    timeline_bar_select(1); // already selected: the copies stay
    EXPECT_EQ(timeline_selection.sel_time, 7);

    struct step_case {
        int32_t from, label, to;
    };
    // Label 1 steps forward and label 0 back, and both wrap round at the ends of the three
    // entries.
    for (const step_case &c : {step_case{2, 1, 0}, step_case{0, 0, 2}, step_case{0, 1, 1}, step_case{1, 0, 0}}) {
        // Set directly, which leaves the edit copies stale; the checks then prove that the step
        // itself loads them.
        timeline_selection.selected = c.from;
        timeline_select_step(c.label);
        EXPECT_EQ(timeline_selection.selected, c.to);
        EXPECT_EQ(timeline_selection.sel_time, timeline_list.entries[c.to].time);
        EXPECT_EQ(timeline_selection.sel_xfade_time, timeline_list.entries[c.to].xfade_time);
    }

    // Drawing the selected entry brings its time into the edit copy.
    timeline_selection.selected = 2;
    timeline_selection.sel_time = 0;
    EXPECT_FALSE(timeline_bar_mark(1));
    EXPECT_TRUE(timeline_bar_mark(2));
    EXPECT_EQ(timeline_selection.sel_time, 3000);
}

TEST_F(TimelineEditor, TheSubPanelEditsTheSelectedEntry)
{
    load("a 1000 1 300 cross 1\nb 2000 0 400 adds 1\n");
    timeline_editor_init();
    // Without a selection the getters still answer, 0 for the flag and -1 for the kind.
    EXPECT_EQ(timeline_sel_xfade_get(), 0);
    EXPECT_EQ(timeline_sel_kind_get(), -1);
    timeline_sel_kind_set(3); // nothing selected: nothing changes
    timeline_bar_select(1);
    // Times are edited in two steps: the copy takes the typed number and the apply call writes it
    // to the entry. The flag and the kind go straight to the entry.
    timeline_selection.sel_time = 2500;
    timeline_sel_time_apply();
    timeline_selection.sel_xfade_time = 900;
    timeline_sel_xfade_time_apply();
    timeline_sel_xfade_set(1);
    timeline_sel_kind_set(5);
    // A number outside the kinds is ignored, so the 5 set before stays.
    timeline_sel_kind_set(7); // no such kind
    timeline_sel_active_set(0);
    EXPECT_EQ(timeline_sel_xfade_get(), 1);
    EXPECT_EQ(timeline_sel_kind_get(), 5);
    EXPECT_EQ(timeline_sel_active_get(), 0);
    EXPECT_EQ(entries(), strings({"a 1000 1 300 0 1", "b 2500 1 900 5 0"}));
}

TEST_F(TimelineEditor, DeletingRemovesTheSelectedEntryOnly)
{
    load("a 1 0 0 cross 1\nb 2 0 0 cross 1\nc 3 0 0 cross 1\n");
    timeline_bar_select(1);
    timeline_entry_delete();
    EXPECT_EQ(entries(), strings({"a 1 0 0 0 1", "c 3 0 0 0 1"}));
    // The selection is dropped and does not slide to the entry that moved into the place, so a
    // second delete removes nothing.
    EXPECT_EQ(timeline_selection.selected, -1);
    timeline_entry_delete(); // nothing selected
    EXPECT_EQ(timeline_list.count, 2);

    // The index typed into the sub-panel may lie past the list: nothing is edited or lost.
    timeline_selection.selected = 999;
    timeline_selection.sel_time = 5;
    timeline_sel_time_apply();
    timeline_sel_xfade_time_apply();
    timeline_sel_xfade_set(1);
    timeline_sel_active_set(0);
    EXPECT_EQ(timeline_sel_kind_get(), -1);
    EXPECT_FALSE(timeline_bar_mark(999));
    timeline_entry_delete();
    EXPECT_EQ(entries(), strings({"a 1 0 0 0 1", "c 3 0 0 0 1"}));
    // From 999 a step forward lands on 0 and not on 1000.
    timeline_select_step(1); // the arrows bring it back into the list
    EXPECT_EQ(timeline_selection.selected, 0);

    load("only 1 0 0 cross 1\n");
    timeline_bar_select(0);
    timeline_entry_delete();
    EXPECT_EQ(timeline_list.count, 0);
    EXPECT_EQ(timeline_selection.selected, -1);
    // An empty list has nothing to step to, so the selection stays at -1.
    timeline_select_step(1);
    EXPECT_EQ(timeline_selection.selected, -1);
}

TEST_F(TimelineEditor, WhatIsSavedIsWhatTheNextStartLoads)
{
    // The pack holds another list; the saved one must win.
    ASSERT_EQ(open_separate_pack({{"timeline.ctd", bytes_of("packed 1 0 0 cross 1\r\n")}}), 0);
    load("intro 0 0 0 cross 1\ncity 12000 1 2000 motion 1\ncoda 90000 1 59999 adds_blur 0\n");
    timeline_bar_select(1);
    // Kind 3 is saved as the word "stripe_shift", not as a number, which the expected text below
    // shows.
    timeline_sel_kind_set(3);
    timeline_sel_active_set(0);
    log_capture cap;
    EXPECT_EQ(timeline_save(), 1);
    EXPECT_TRUE(cap.has("timeline saved"));
    const std::vector<uint8_t> written = temp_folder::read("dat/timeline.ctd");
    EXPECT_EQ(std::string(written.begin(), written.end()),
              "intro 0 0 0 cross 1\r\ncity 12000 1 2000 stripe_shift 0\r\ncoda 90000 1 59999 adds_blur 0\r\n");
    // Taken from memory before loading again. Equality afterwards means that the words and flags
    // in the file lead back to the same entries, and that the "packed" entry did not come in.
    const strings saved = entries();
    load_quietly();
    EXPECT_EQ(entries(), saved);
    // The pack is closed so that its timeline does not reach the tests that follow.
    close_pack();
}

TEST_F(TimelineEditor, AFailedSaveIsReportedAsSuch)
{
    load("a 1 0 0 cross 1\n");
    // A plain file of that name would stop the folder from being created, and the save would then
    // succeed.
    std::remove("dat/timeline.ctd");
    std::filesystem::create_directories("dat/timeline.ctd"); // a folder where the file should go
    log_capture cap;
    EXPECT_EQ(timeline_save(), 0);
    EXPECT_TRUE(cap.has("confman: error saving config TIMELINE to file timeline.ctd"));
    EXPECT_FALSE(cap.has("timeline saved"));
    // An empty folder can be removed by the same call as a file, which clears the path again.
    std::filesystem::remove("dat/timeline.ctd");
}

} // namespace
