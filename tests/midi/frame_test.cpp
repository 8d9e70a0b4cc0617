// The MIDI frame step and the MIDI-in ring with its producer, the input callback.
#include "tests/midi/midi_fixture.h"

#include "core/frames.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

using strings = std::vector<std::string>;

class MidiFrame : public midi_fixture {
protected:
    // A control change from input instance 0 stamped at engine time ms.
    static void receive(uint8_t controller, uint8_t value, int32_t ms, uint32_t instance = 0)
    {
        midi_in_clock_ms = ms;
        midi_in_callback(midi_test::controller_message(controller, value), instance);
    }

    // The waiting entries as "controller:value", taken from the ring.
    static strings drain()
    {
        strings out;
        uint8_t c = 0;
        uint8_t v = 0;
        while (midi_in_ring_take(&c, &v))
            out.push_back(std::to_string(c) + ":" + std::to_string(v));
        return out;
    }
};

TEST_F(MidiFrame, EventTextNamesTheControllerAndTheHeldModifiers)
{
    config("midi_mixer_blur=20");
    config("midi_mixer_xfade2=25");
    config("midi_mixer_key_up=25");
    midi_mapper_init();
    struct held {
        uint8_t ctrl = 0, lctrl = 0, rctrl = 0, alt = 0, lalt = 0, ralt = 0, shift = 0;
    };
    const struct {
        uint8_t controller, value;
        held keys;
        const char *text;
    } cases[] = {
        {20, 64, {}, "midi_mixer_blur,64"},
        {200, 5, {}, "200,5"},
        {25, 9, {}, "midi_mixer_xfade2,9"}, // the first of two rows on one controller
        {0, 3, {}, "midi_mixer_xfade,3"},   // unbound rows sit on controller 0
        {20, 64, {.ctrl = 1, .lctrl = 1, .shift = 1}, "midi_mixer_blur,lctrlshift-64"},
        {20, 1, {.ctrl = 1, .rctrl = 1}, "midi_mixer_blur,rctrl-1"},
        {20, 127, {1, 1, 1, 1, 1, 1, 1}, "midi_mixer_blur,lctrlrctrllaltraltshift-127"},
        {20, 2, {.alt = 1}, "midi_mixer_blur,-2"}, // the combined flag alone
        {20, 0, {.lalt = 1}, "midi_mixer_blur,lalt0"},
    };
    for (const auto &c : cases) {
        input_block &in = input_state;
        in.input_ctrl = c.keys.ctrl;
        in.input_lctrl = c.keys.lctrl;
        in.input_rctrl = c.keys.rctrl;
        in.input_alt = c.keys.alt;
        in.input_lalt = c.keys.lalt;
        in.input_ralt = c.keys.ralt;
        in.input_shift = c.keys.shift;
        char text[96];
        const int n = midi_event_text(text, sizeof text, c.controller, c.value);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

TEST_F(MidiFrame, DrainsTheRingIntoRecordedEventsAndDispatches)
{
    config("midi_mixer_blur=20");
    midi_mapper_init();
    forget();
    receive(20, 64, 700);
    receive(7, 1, 700, 3);
    receive(20, 65, 700);
    midi_frame();

    EXPECT_EQ(midi_test::mixer_calls, (strings{"mixer 20", "mixer 7", "mixer 20"}));
    EXPECT_EQ(list_events(), (strings{"750 midi midi_mixer_blur,64 1", "750 midi 7,1 1", "750 midi midi_mixer_blur,65 1"}));
    EXPECT_EQ(midi_monitor_lines.count, 3);
    EXPECT_STREQ(midi_monitor_lines.lines[0], "14 - 40");
    EXPECT_STREQ(midi_monitor_lines.lines[1], "7 - 1");
    EXPECT_STREQ(midi_monitor_lines.lines[2], "14 - 41");
    // Each line keeps its controller, value, device and arrival time, without a name yet.
    const midi_monitor_entry &second = midi_monitor_lines.entries[1];
    EXPECT_EQ(second.controller, 7);
    EXPECT_EQ(second.value, 1);
    EXPECT_EQ(second.device, 3);
    EXPECT_EQ(second.time_ms, 700);
    EXPECT_STREQ(second.name, "");
    EXPECT_EQ(midi_monitor_lines.entries[2].value, 65);
    EXPECT_EQ(midi_monitor_lines.message_counter, 3);
    EXPECT_EQ(midi_controls.value[20], 65);
    // The producer stamps entries with the engine time of the frame.
    EXPECT_EQ(midi_in_clock_ms, 750);

    forget();
    midi_frame();
    EXPECT_TRUE(midi_test::mixer_calls.empty());
}

TEST_F(MidiFrame, MonitorKeepsTheNewestLines)
{
    midi_mapper_init();
    for (int i = 0; i < 80; ++i) {
        receive(static_cast<uint8_t>(10 + i % 2), static_cast<uint8_t>(i), i * 100);
        midi_frame();
    }
    EXPECT_EQ(midi_monitor_lines.count, 73);
    EXPECT_STREQ(midi_monitor_lines.lines[0], "b - 7");  // the 8th of 80
    EXPECT_STREQ(midi_monitor_lines.lines[72], "b - 4f"); // the 80th
    // The entries move with their lines; the counter keeps counting past the capacity.
    EXPECT_EQ(midi_monitor_lines.entries[0].value, 7);
    EXPECT_EQ(midi_monitor_lines.entries[0].time_ms, 700);
    EXPECT_EQ(midi_monitor_lines.entries[72].value, 79);
    EXPECT_EQ(midi_monitor_lines.message_counter, 80);
}

TEST_F(MidiFrame, ProducerMergesWithinOneTwentyMillisecondStep)
{
    const struct {
        const char *what;
        std::vector<std::array<int32_t, 3>> messages; // controller, value, ms
        strings entries;
    } cases[] = {
        {"same step: the value is replaced", {{7, 10, 100}, {7, 11, 119}}, {"7:11"}},
        {"next step, same value: dropped", {{7, 10, 100}, {7, 10, 120}}, {"7:10"}},
        {"next step, new value: appended", {{7, 10, 100}, {7, 11, 120}}, {"7:10", "7:11"}},
        {"another controller: appended", {{7, 10, 100}, {8, 10, 100}, {7, 12, 100}}, {"7:10", "8:10", "7:12"}},
        {"only the newest entry merges", {{7, 10, 100}, {8, 10, 100}, {8, 11, 105}}, {"7:10", "8:11"}},
    };
    for (const auto &c : cases) {
        midi_in_ring_clear();
        for (const auto &m : c.messages)
            receive(static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]), m[2]);
        EXPECT_EQ(drain(), c.entries) << c.what;
    }

    // Once the entry is taken, a message of the same step needs an entry of its own.
    midi_in_ring_clear();
    receive(7, 10, 100);
    EXPECT_EQ(drain(), strings{"7:10"});
    receive(7, 10, 105);
    EXPECT_EQ(drain(), strings{"7:10"});
}

TEST_F(MidiFrame, FullRingDropsNewInputAndKeepsTheWaitingEntries)
{
    // One message per 20 ms step, so that none merges into the newest entry.
    for (int i = 0; i < 1030; ++i)
        receive(static_cast<uint8_t>(i % 2 ? 8 : 7), static_cast<uint8_t>(i % 128), i * 20);
    const strings entries = drain();
    ASSERT_EQ(entries.size(), 1023u);
    EXPECT_EQ(entries.front(), "7:0");
    EXPECT_EQ(entries.back(), "7:" + std::to_string(1022 % 128));
    // Room again after the drain.
    receive(9, 1, 0);
    EXPECT_EQ(drain(), strings{"9:1"});
}

TEST_F(MidiFrame, CallbackWorksOnlyInInteractiveMode)
{
    config_table = config_store{};
    receive(7, 10, 100);
    EXPECT_EQ(midi_in_enabled, 0);
    config("interactive");
    receive(7, 11, 100); // the latch stays off for good
    EXPECT_TRUE(drain().empty());
}

TEST_F(MidiFrame, GridControllerInputIsLeftForTheFrameStepOnly)
{
    launchpad_device = 2;
    midi_in_callback(0x7F4090u, 2); // note 64, velocity 127 from the grid controller
    midi_in_callback(0x001190u, 1); // another input: a controller change 0x11 of value 0
    EXPECT_EQ(launchpad_state.message.load(), launchpad_message_pending | 0x7F4090u);
    EXPECT_EQ(drain(), strings{"17:0"});

    // A second message before the frame replaces the first.
    midi_in_callback(0x7F6AB0u, 2); // top button 2
    EXPECT_EQ(launchpad_state.message.load(), launchpad_message_pending | 0x7F6AB0u);
    midi_frame();
    EXPECT_EQ(launchpad_state.message.load(), 0u);
    EXPECT_EQ(launchpad_state.page, 2);
}

// Producer and consumer on two threads: nothing is lost but what a full ring drops, order
// holds, and a value rewritten while the consumer takes it is neither lost nor doubled.
TEST_F(MidiFrame, TwoThreadsShareTheRingWithoutALock)
{
    // Message i is controller i & 0xFF with value i >> 8: consecutive messages never share a
    // controller, so each takes a slot (or is dropped while the ring is full).
    constexpr int messages = 1 << 15;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < messages; ++i)
            midi_in_callback(midi_test::controller_message(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)), 0);
        done = true;
    });
    int last = -1;
    int taken = 0;
    bool ascending = true;
    auto take_all = [&] {
        uint8_t c = 0;
        uint8_t v = 0;
        while (midi_in_ring_take(&c, &v)) {
            const int i = c | v << 8;
            ascending = ascending && i > last;
            last = i;
            ++taken;
        }
    };
    while (!done)
        take_all();
    producer.join();
    take_all();
    EXPECT_TRUE(ascending);
    EXPECT_GE(taken, 1023);

    // All in one 20 ms step, a round of values 0..127 per controller: within a round the
    // producer rewrites the newest entry while the consumer takes entries. Message k of
    // round r is number r * 128 + k; the numbers taken rise (nothing is taken twice or out
    // of order) and the last one sent is the last one taken.
    midi_in_ring_clear();
    midi_in_clock_ms = 40;
    done = false;
    constexpr int rounds = 200;
    std::thread rewriter([&] {
        for (int round = 0; round < rounds; ++round)
            for (uint8_t v = 0; v < 128; ++v)
                midi_in_callback(midi_test::controller_message(static_cast<uint8_t>(1 + round), v), 0);
        done = true;
    });
    last = -1;
    ascending = true;
    auto take_rounds = [&] {
        uint8_t c = 0;
        uint8_t v = 0;
        while (midi_in_ring_take(&c, &v)) {
            const int number = (c - 1) * 128 + v;
            ascending = ascending && c >= 1 && c <= rounds && v < 128 && number > last;
            last = number;
        }
    };
    while (!done)
        take_rounds();
    rewriter.join();
    take_rounds();
    EXPECT_TRUE(ascending);
    EXPECT_EQ(last, rounds * 128 - 1);
}

class GridPress : public MidiFrame {
protected:
    void SetUp() override
    {
        MidiFrame::SetUp();
        midi_mapper_init();
        frame_.assign(4 * 5, 0x12345678u);
        work_frame_saved_ = work_frame;
        work_frame = frame_.data();
        midi_links.timeline_add_preset = [](const char *name) { timeline_names.push_back(name); };
        timeline_names.clear();
        forget();
    }
    void TearDown() override
    {
        work_frame = work_frame_saved_;
        MidiFrame::TearDown();
    }

    static void press(int32_t status, int32_t data1, int32_t data2)
    {
        launchpad_midi_in(status, data1, data2);
        midi_frame();
    }
    static void pad(int row, int col) { press(0x90, row * 16 + col, 127); }

    // A text target owned by the grid state.
    static uint8_t *text(const char *content)
    {
        const size_t n = std::strlen(content) + 1;
        auto *data = static_cast<uint8_t *>(std::malloc(n));
        std::memcpy(data, content, n);
        return data;
    }
    static char *name(const char *content) { return reinterpret_cast<char *>(text(content)); }

    bool work_frame_cleared() const { return frame_[0] == 0 && frame_[19] == 0x12345678u; }

    static inline strings timeline_names;
    render_size_scope size_{4, 4};
    std::vector<uint32_t> frame_;
    uint32_t *work_frame_saved_ = nullptr;
};

TEST_F(GridPress, TopAndSideButtonsChoosePageAndBank)
{
    const struct {
        int32_t status, data1, data2;
        uint8_t page;
        uint8_t bank0, bank5;
        bool pending;
    } cases[] = {
        {0xB0, 109, 0, 5, 0, 0, true},    // a top button's release still selects
        {0xB0, 112, 127, 0, 0, 0, false}, // not a top button
        {0xB1, 105, 127, 0, 0, 0, false}, // another channel
        {0x90, 3 * 16 + 8, 127, 0, 3, 0, true},
        {0x90, 3 * 16 + 8, 126, 0, 0, 0, false},
        {0x90, 3 * 16 + 9, 127, 0, 0, 0, false},
        {0x90, 3 * 16 + 15, 127, 0, 0, 0, false},
        {0x80, 3 * 16 + 8, 127, 0, 0, 0, false}, // note-off
    };
    for (const auto &c : cases) {
        launchpad_state.page = 0;
        launchpad_state.bank[0] = 0;
        launchpad_state.leds_pending = 0;
        press(c.status, c.data1, c.data2);
        EXPECT_EQ(launchpad_state.page, c.page) << c.data1;
        EXPECT_EQ(launchpad_state.bank[0], c.bank0) << c.data1;
        EXPECT_EQ(launchpad_refresh_pending(), c.pending ? 1 : 0) << c.data1;
    }
    // The side button sets the bank of the current page.
    press(0xB0, 109, 127);
    press(0x90, 6 * 16 + 8, 127);
    EXPECT_EQ(launchpad_state.bank[5], 6);
    EXPECT_EQ(launchpad_state.bank[0], 0);
    EXPECT_TRUE(midi_test::lights.empty()); // the main thread sends those lights
}

TEST_F(GridPress, SourcePagePicksATargetForADeck)
{
    launchpad_state.target_data[64 + 2 * 8 + 3] = text("source,%source%,plasma");
    launchpad_state.bank[0] = 5; // second half, deck 2
    pad(2, 3);
    EXPECT_EQ(launchpad_state.next_source, launchpad_state.target_data[64 + 19]);
    EXPECT_EQ(launchpad_state.next_source_deck, 2);
    EXPECT_EQ(launchpad_state.cursor_col[2], 3);
    EXPECT_EQ(launchpad_state.cursor_row[2], 10);
    EXPECT_FALSE(midi_test::lights.empty());

    // An empty target does nothing at all.
    forget();
    pad(2, 4);
    EXPECT_EQ(launchpad_state.cursor_col[2], 3);
    EXPECT_TRUE(midi_test::lights.empty());
    EXPECT_FALSE(work_frame_cleared());
}

TEST_F(GridPress, ComboPageResetsOrPicksTheNthUsedSlot)
{
    const midi_test::used_combos combos({2, 5, 9});
    launchpad_state.page = 1;
    launchpad_state.bank[1] = 6; // channel 3, first half
    const struct {
        int col;
        int32_t channel, slot;
        bool reset;
        bool lit;
    } cases[] = {
        {0, 0, -1, true, true}, {1, 3, 2, false, true}, {2, 3, 5, false, true},
        {3, 3, 9, false, true}, {4, 0, -1, false, false},
    };
    for (const auto &c : cases) {
        forget();
        launchpad_state.next_combo_channel = 0;
        launchpad_state.next_combo_slot = -1;
        pad(0, c.col);
        EXPECT_EQ(launchpad_state.next_combo_channel, c.channel) << c.col;
        EXPECT_EQ(launchpad_state.next_combo_slot, c.slot) << c.col;
        const auto resets = fakes::with_code(module_msg_reset);
        EXPECT_EQ(resets.size(), c.reset ? 1u : 0u) << c.col;
        if (c.reset) {
            EXPECT_EQ(resets[0].module, fakes::pfx);
            EXPECT_EQ(resets[0].row, 3);
        }
        EXPECT_EQ(!midi_test::lights.empty(), c.lit) << c.col;
    }
}

TEST_F(GridPress, RecordPagesPlayInBankZeroAndEditEnablesAbove)
{
    launchpad_state_block &s = launchpad_state;
    const int t = 5 * 64 + 1 * 8 + 2;
    s.target_data[t] = text("source,down,plasma");
    s.target_name[t] = name("state\\velm-1.crs");
    s.page = 5;

    pad(1, 2);
    EXPECT_EQ(s.next_record, s.target_data[t]);
    EXPECT_EQ(timeline_names, strings{"state\\velm-1.crs"});
    EXPECT_EQ(s.target_enabled[t], 0);
    EXPECT_TRUE(work_frame_cleared());

    frame_.assign(frame_.size(), 0x12345678u);
    s.next_record = nullptr;
    s.bank[5] = 3;
    pad(1, 2);
    EXPECT_EQ(s.target_enabled[t], 1);
    EXPECT_EQ(s.next_record, nullptr);
    EXPECT_EQ(timeline_names.size(), 1u);
    EXPECT_TRUE(work_frame_cleared());
    pad(1, 2);
    EXPECT_EQ(s.target_enabled[t], 0);

    // An empty target: nothing, the work frame kept.
    frame_.assign(frame_.size(), 0x12345678u);
    forget();
    pad(1, 3);
    EXPECT_FALSE(work_frame_cleared());
    EXPECT_TRUE(midi_test::lights.empty());
}

TEST_F(GridPress, TogglePageIgnoresPressesWithoutToggles)
{
    launchpad_state.page = 3;
    pad(0, 0);
    pad(7, 7);
    EXPECT_TRUE(midi_test::lights.empty());
    EXPECT_EQ(launchpad_state.cursor_col[3 * 8], 0);
}

} // namespace

namespace {

// The grid controller's three threads: its input leaves presses, the frame step handles them
// and lights the pressed pads, the main thread's pump sends the page's lights whenever a page
// or bank changed. Each light message goes out whole, and the last page chosen is the one lit.
TEST_F(GridPress, LightsGoOutFromTheMainThreadWhilePressesArrive)
{
    launchpad_state_block &s = launchpad_state;
    for (int t : {0, 9, 4 * 64, 4 * 64 + 10})
        s.target_data[t] = text("target");
    s.target_name[4 * 64] = name("state\\a.crs");
    s.target_name[4 * 64 + 10] = name("state\\b.crs");
    launchpad_device = 7;

    std::atomic<bool> done{false};
    std::thread input([&] {
        for (int i = 0; i < 3000; ++i) {
            const uint32_t top = 0xB0u | uint32_t(104 + i % 8) << 8 | 127u << 16;
            const uint32_t side = 0x90u | uint32_t(i % 8 * 16 + 8) << 8 | 127u << 16;
            const uint32_t pad = 0x90u | uint32_t(i % 2 * 16 + i % 3) << 8 | 127u << 16;
            midi_in_callback(i % 3 == 0 ? top : i % 3 == 1 ? side : pad, 7);
        }
        done = true;
    });
    std::thread pump([&] {
        while (!done)
            if (launchpad_refresh_pending())
                launchpad_leds_update();
    });
    while (!done)
        midi_frame();
    input.join();
    pump.join();

    // Page 4 from the input thread, then the pump's update.
    midi_in_callback(0x7F6CB0u, 7);
    midi_frame();
    EXPECT_EQ(s.page, 4);
    midi_test::lights.clear();
    ASSERT_EQ(launchpad_refresh_pending(), 1);
    launchpad_leds_update();
    ASSERT_EQ(midi_test::lights.size(), 80u);
    EXPECT_EQ(midi_test::lights[4], midi_test::cc(108, 0x0F)); // page 4's top button in 0x03
    for (uint32_t m : midi_test::lights)
        EXPECT_TRUE((m & 0xFF) == 0x90 || (m & 0xFF) == 0xB0) << std::hex << m;
    EXPECT_TRUE(midi_test::mixer_calls.empty()); // grid presses never enter the ring
}

} // namespace
