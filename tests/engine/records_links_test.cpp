// The engine's clock, frame requests and combos as the record executor reaches them.
#include "core/engine_settings.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "gui/gui.h"
#include "gui/windows/presets_window.h"
#include "gui/windows/slot_windows.h"
#include "midi/midi.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "posteffects/module_data.h"
#include "records/records.h"
#include "records/timeline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fake time in milliseconds, read by the engine clock through links_clock, so time moves only when
// a test assigns it.
uint32_t links_now = 0;
uint32_t links_clock() { return links_now; }

// Each test starts with an unset clock base, no pending frame requests and default settings, and
// with the engine's hooks installed. Commands then go through run into event_execute, and the
// tests read the globals that the hooks changed.
class RecordsLinks : public testing::Test {
protected:
    void SetUp() override
    {
        engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
        engine_clock_source = links_clock;
        links_now = 1000;
        frame_requests_clear();
        engine_settings = {};
        gui_snap_icon_flash = 0;
        engine_records_links_install();
    }
    void TearDown() override
    {
        // Drops the installed hooks and gives the clock its real source back, so later tests
        // neither call into the engine nor read the frozen links_now.
        records_links = {};
        engine_clock_source = sys_milliseconds;
        frame_requests_clear();
        engine_settings = {};
        gui_snap_icon_flash = 0;
        engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
    }

    static void run(const char *name, const char *value, int32_t time_ms = 0)
    {
        // The event takes a writable char pointer, so the value is copied into a buffer that lives
        // until event_execute returns. A null value stays null rather than becoming an empty
        // string, which keeps "no value" distinct.
        std::string copy = value ? value : "";
        record_event e{};
        e.time = time_ms;
        e.name = const_cast<char *>(name);
        e.value = value ? copy.data() : nullptr;
        event_execute(&e);
    }
};

TEST_F(RecordsLinks, Requests)
{
    engine_settings.gui_shown = 1;
    // Set beforehand so that the 0 below proves the screenshot command withdraws a waiting print
    // request.
    print_request = 1;
    run("screenshot", nullptr);
    EXPECT_EQ(print_request, 0);
    EXPECT_EQ(snap_request, 1);
    EXPECT_EQ(gui_snap_icon_flash, 1);

    // Without this clear, snap_request would still be 1 from the screenshot and the screen_snap
    // check would prove nothing.
    frame_requests_clear();
    run("screen_snap", nullptr);
    run("state_snap", nullptr);
    EXPECT_EQ(snap_request, 1);
    EXPECT_EQ(state_snap_request, 1);
    // A state_snap from a script names no file, unlike the presets window's request, which passes
    // a path.
    EXPECT_EQ(state_snap_path, nullptr);

    print_request = 1;
    run("record", nullptr);
    EXPECT_EQ(print_request, 0);
    EXPECT_EQ(engine_settings.saveavi_state, 1);
}

// The presets window's update asks for a snapshot into the named file; the snapshots and the
// grid controller reach the presets window.
TEST_F(RecordsLinks, PresetsWindowLinks)
{
    ASSERT_NE(preset_snap_request, nullptr);
    preset_snap_request("state\\a.crs");
    EXPECT_EQ(state_snap_request, 1);
    EXPECT_STREQ(state_snap_path, "state\\a.crs");
    EXPECT_EQ(records_links.preset_grid_refresh, preset_grid_refresh);
    EXPECT_EQ(midi_links.timeline_add_preset, timeline_add_preset);
    // These two hooks lie outside records_links, which is all that TearDown resets of the links,
    // so the test sets them back to null itself.
    preset_snap_request = nullptr;
    midi_links.timeline_add_preset = nullptr;
}

TEST_F(RecordsLinks, MixerControlsReachTheFrameRequestsAndTheIcons)
{
    mixer_links = {};
    gui_state_icon_flash = 0;
    // Kept in a variable so that the check at the end compares the same function address. It is
    // entered before the install, which has to fill in its own entries without wiping this one.
    int32_t (*midi_lookup)(const char *) = [](const char *) { return 5; };
    mixer_links.midi_control_value = midi_lookup;
    engine_mixer_links_install();
    mixer_links.screenshot_request();
    mixer_links.state_snap_request();
    mixer_links.source_snap_request();
    mixer_links.gui_snap_flash();
    mixer_links.gui_state_flash();
    EXPECT_EQ(snap_request, 1);
    EXPECT_EQ(state_snap_request, 1);
    EXPECT_EQ(source_snap_request, 1);
    EXPECT_EQ(gui_snap_icon_flash, 1);
    EXPECT_EQ(gui_state_icon_flash, 1);
    EXPECT_EQ(mixer_links.timeline_toggle, &timeline_toggle);
    EXPECT_EQ(mixer_links.record_line_parse, &record_line_parse);

    // A deck operation goes into request slot 0, which becomes the one to run; the
    // with-posteffects byte stays as the operator screens set it.
    pending_deck_ops.slot = 1;
    // Slot 1 is made current and the byte set to 1 first, so that both the switch to slot 0 and
    // the untouched byte show up below.
    pending_deck_ops.slots[0].with_pfx = 1;
    // The arguments are operation, source and destination: 2 is deck_op_swap, from 0 to 1.
    mixer_links.deck_op_request(2, 0, 1);
    EXPECT_EQ(pending_deck_ops.slot, 0);
    EXPECT_EQ(pending_deck_ops.slots[0].operation, deck_op_swap);
    EXPECT_EQ(pending_deck_ops.slots[0].src, 0);
    EXPECT_EQ(pending_deck_ops.slots[0].dst, 1);
    EXPECT_EQ(pending_deck_ops.slots[0].with_pfx, 1);

    gui_state.redraw_count = 2;
    gui_state.full_redraw_countdown = 0;
    mixer_links.gui_redraw();
    // The redraw request loads the countdown from redraw_count, here from 0 to 2.
    EXPECT_EQ(gui_state.full_redraw_countdown, 2);
    gui_state = {};

    // The key router reaches the mixer keyboard.
    EXPECT_EQ(records_links.mixer_keyboard, &mixer_keyboard);
    EXPECT_EQ(mixer_links.midi_control_value, midi_lookup); // the MIDI input's own entry stays
    mixer_links = {};
    gui_state_icon_flash = 0;
}

// A slot view's copy, swap or roll goes whole into that view's request slot, which becomes
// the one the frame runs; the other view's slot keeps its request.
TEST_F(RecordsLinks, SlotViewDeckOperations)
{
    engine_mixer_links_install();
    ASSERT_NE(slot_links.deck_op_request, nullptr);
    // Slot 0 gets a request with destination 3, a value the next call does not use, so an
    // accidental overwrite would be seen.
    pending_deck_ops.slots[0] = {deck_op_copy, 0, 0, 2, 3};
    // The first argument picks the view's slot and the last two are source and destination. Both
    // flags in between are 1 and must arrive as with_pfx and rotate_four.
    slot_links.deck_op_request(1, deck_op_rotate, 1, 1, 0, 1);
    EXPECT_EQ(pending_deck_ops.slot, 1);
    const deck_op_slot &op = pending_deck_ops.slots[1];
    EXPECT_EQ(op.operation, deck_op_rotate);
    EXPECT_EQ(op.with_pfx, 1);
    EXPECT_EQ(op.rotate_four, 1);
    EXPECT_EQ(pending_deck_ops.slots[0].operation, deck_op_copy);
    EXPECT_EQ(pending_deck_ops.slots[0].dst, 3);

    slot_links.deck_op_request(0, deck_op_swap, 0, 0, 1, 2);
    EXPECT_EQ(pending_deck_ops.slot, 0);
    EXPECT_EQ(pending_deck_ops.slots[0].operation, deck_op_swap);
    EXPECT_EQ(pending_deck_ops.slots[0].src, 1);
    EXPECT_EQ(pending_deck_ops.slots[0].dst, 2);

    // A view outside the two changes nothing.
    slot_links.deck_op_request(2, deck_op_copy, 0, 0, 0, 1);
    // An unchecked index of -1 would write in front of the slots array, so the range test has to
    // cover both ends.
    slot_links.deck_op_request(-1, deck_op_copy, 0, 0, 0, 1);
    EXPECT_EQ(pending_deck_ops.slot, 0);
    EXPECT_EQ(pending_deck_ops.slots[0].operation, deck_op_swap);
    slot_links = {};
    mixer_links = {};
}

TEST_F(RecordsLinks, ClockForScriptsAndRecording)
{
    engine_clock_tick();
    // The relative goto counts from the event's own time, not from the clock: 500 + 4000 = 4500.
    run("goto", "+4000", 500);
    EXPECT_EQ(engine_clock.now_ms, 4500);
    links_now = 1250;
    engine_clock_tick();
    // The clock runs on from the goto target by the source's advance: 4500 + (1250 - 1000) = 4750.
    EXPECT_EQ(engine_clock.now_ms, 4750);

    events_clear();
    run("cmd", "log,x");
    record_event &first = event_list.first;
    // An end pointer still at the first record means an empty list, so this must hold before the
    // record's time is read.
    ASSERT_NE(event_list.end, &first);
    // The recorded command is stamped with the engine clock, jump included, and not with the raw
    // source time of 1250.
    EXPECT_EQ(first.time, 4750);
    events_clear();
}

TEST_F(RecordsLinks, ComboCommandsReachTheChannelsCombos)
{
    // All channels are cleared first because the last check relies on the untouched ones being 0.
    for (pfx_channel &record : pfx_channels)
        pfx_channel_clear(&record);
    run("combo", "s2,autochange_time,7");
    // "mst" is the channel at index 3, and the upper-case name shows that the command ignores
    // case.
    run("combo", "mst,AUTOCHANGE,on");
    // No channel is called "sideways", so the command must change none; the sum over channels 0
    // and 2 below would reveal a fallback to either.
    run("combo", "sideways,autochange,on");
    EXPECT_EQ(pfx_channels[1].autochange_time, 7);
    EXPECT_EQ(pfx_channels[3].autochange_on, 1);
    EXPECT_EQ(pfx_channels[0].autochange_on + pfx_channels[2].autochange_on, 0);
    for (pfx_channel &record : pfx_channels)
        pfx_channel_clear(&record);
}

} // namespace
