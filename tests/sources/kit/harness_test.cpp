// The test harness of the source modules: a probe module run through source_deck, the data
// tree and the draw recorder.
#include "core/files.h"
#include "core/frames.h"
#include "midi/midi.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Four int32 fields make 16 bytes, the size the first harness test expects the deck to report.
struct probe_state {
    int32_t value;
    int32_t padding[3];
};

// The one working state behind every probe deck. Each deck renders from its own instance, so a
// change here shows only once it is stored into the deck.
probe_state probe_working{};
bool probe_fails_to_load = false;
bool probe_swaps = false;

// What the probe saw of each message 3, and of its last render.
struct seen_event {
    // As the tests below pin down, 1 is a key released, 2 a key pressed, 3 the mouse and 4 a knob
    // or control.
    int32_t kind;
    uint8_t key, ctrl, lctrl;
    int32_t knob0, mouse_x, mouse_y;
    int32_t touchpad_x;
};
std::vector<seen_event> events;
struct seen_render {
    int32_t layer, mouse_x;
    uint8_t focus, row;
} render_seen{};

// The low byte of the code picks the message. Reset writes the working state, while render and the
// state lines use the instance, which lets the tests tell the two apart. What the probe sees goes
// into the globals above for the tests to check.
void probe_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<probe_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        msg->load_error = probe_fails_to_load ? 1 : 0;
        break;
    case module_msg_reset:
        probe_working.value = 7;
        break;
    case module_msg_input:
        // A message without an event gives null here and leaves no entry, so the size of the list
        // counts real events.
        if (const input_block *in = source_event(msg))
            events.push_back({in->kind, in->input_key, in->input_ctrl, in->input_lctrl,
                              source_knob_step(*in, msg->row, 0), in->mouse_x, in->mouse_y,
                              midi_control_value("midi_touchpad_x")});
        break;
    case module_msg_render:
        // Noted before the frame is asked for, so a render that gets no frame is still seen. The
        // layer is read as the first int32 of the message's input.
        render_seen = {*static_cast<int32_t *>(msg->input), input_current().mouse_x, msg->focus, msg->row};
        if (uint32_t *frame = source_frame(msg)) {
            frame[0] = static_cast<uint32_t>(inst->value);
            if (probe_swaps)
                sys_swap_pointers(*msg->frame, channel_work_frames[msg->row]);
        }
        break;
    case module_msg_write_state:
        source_line_write(msg, "value,%d", inst->value);
        // A derived line: it shows that the written text comes from the instance after all lines
        // are read.
        source_line_write(msg, "twice,%d", inst->value * 2);
        break;
    case module_msg_read_line:
        // The key before the comma is not looked at; every line overwrites the value, so the last
        // one read stands.
        inst->value = std::atoi(source_line_split(msg->line).value);
        break;
    case module_msg_special:
        msg->close_request = 1;
        msg->changed = 1;
        break;
    default:
        break;
    }
    // Runs after every message, a failed load included, and hands over the working state; the
    // deck's working pointer and state size are checked against it.
    source_answer(msg, probe_working);
}

class Harness : public ::testing::Test {
protected:
    // The probe's globals outlive a test, so each test starts from cleared ones; otherwise a flag
    // such as the failing load would carry over to the next.
    void SetUp() override
    {
        probe_working = {};
        probe_fails_to_load = false;
        probe_swaps = false;
        events.clear();
        render_seen = {};
    }
};

TEST_F(Harness, ResetCopiesTheWorkingStateAndRendersReadTheInstance)
{
    source_env env(16, 8);
    source_deck deck(env, probe_proc, 2);
    ASSERT_TRUE(deck.load("probe"));
    EXPECT_EQ(deck.state_size(), 16);
    EXPECT_EQ(deck.working(), &probe_working);
    deck.reset();
    EXPECT_EQ(deck.instance_as<probe_state>().value, 7);

    probe_working.value = 99; // the working state alone changes; the deck still shows 7
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 7u);
    EXPECT_EQ(render_seen.row, 2);
    EXPECT_EQ(render_seen.layer, 2);
    deck.store_working();
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 99u);

    // The opposite direction to storing: the instance's 5 replaces the 99 in the working state.
    deck.instance_as<probe_state>().value = 5;
    deck.load_working();
    EXPECT_EQ(probe_working.value, 5);

    probe_fails_to_load = true;
    EXPECT_FALSE(deck.load());
}

TEST_F(Harness, StateLinesGoThroughMessagesFiveAndSix)
{
    source_env env;
    source_deck deck(env, probe_proc);
    deck.load();
    deck.reset();
    deck.read_lines({"value,41", "value,42"});
    // The second line wins with 42, and the doubled line gives 84.
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"value,42", "twice,84"}));
}

TEST_F(Harness, EveryInputEventIsOneMessage)
{
    source_env env;
    source_deck deck(env, probe_proc, 1);
    deck.load();
    deck.key_down('Q');
    deck.key_down('W', source_deck::lctrl);
    deck.key_up('W');
    deck.knob(0, -3);
    deck.knob_in_bank(0, 0, 5); // another deck's bank: clears this deck's slot
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, 2);
    EXPECT_EQ(events[0].key, 'Q');
    EXPECT_EQ(events[0].ctrl, 0);
    EXPECT_EQ(events[1].key, 'W');
    EXPECT_EQ(events[1].ctrl, 1);
    EXPECT_EQ(events[1].lctrl, 1);
    EXPECT_EQ(events[2].kind, 1);
    EXPECT_EQ(events[3].kind, 4);
    EXPECT_EQ(events[3].knob0, -3);
    EXPECT_EQ(events[4].knob0, 0);

    // A knob of its own bank stays set until the frame ends.
    deck.knob(0, 2);
    // Read from the shared input state, not from a recorded event, to show that the step outlasts
    // its message until the frame end clears it.
    EXPECT_EQ(source_knob_step(input_state, 1, 0), 2);
    source_deck::frame_end();
    EXPECT_EQ(source_knob_step(input_state, 1, 0), 0);
    EXPECT_EQ(input_state.kind, -1);
}

TEST_F(Harness, MouseAndControlsReachTheModuleAsTheEngineSendsThem)
{
    source_env env;
    source_deck deck(env, probe_proc, 3);
    deck.load();
    deck.reset();
    deck.mouse(12, 34, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 3);
    EXPECT_EQ(events[0].mouse_x, 12);
    EXPECT_EQ(events[0].mouse_y, 34);
    EXPECT_EQ(mouse_layers[6].x, 12); // deck 3's mouse layer

    // The render reads its own copy with its layer selected; the input state is untouched.
    input_state.mouse_x = -1;
    // With -1 in the shared state, the 12 seen by the render can only come from the deck's mouse
    // layer.
    deck.render();
    EXPECT_EQ(render_seen.mouse_x, 12);
    EXPECT_EQ(input_state.mouse_x, -1);

    deck.control("midi_touchpad_x", 77);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, 4);
    EXPECT_EQ(events[1].touchpad_x, 77);
    EXPECT_EQ(midi_control_value("midi_touchpad_x"), -1); // changed only during its message

    source_deck::touchpad(1, 3, -1, 64, 0);
    EXPECT_EQ(midi_touchpad_page_selected(3), 1);
    EXPECT_EQ(midi_touchpad_page_selected(2), 0);
}

TEST_F(Harness, FocusCloseAndChangedAnswers)
{
    source_env env;
    source_deck deck(env, probe_proc, 1);
    deck.load();
    deck.reset();
    env.set_focus(4); // decks 0 and 1
    deck.render();
    EXPECT_EQ(render_seen.focus, 1);
    // The value 2 leaves deck 1 out, so the same deck now renders without focus.
    env.set_focus(2);
    deck.render();
    EXPECT_EQ(render_seen.focus, 0);

    const module_msg answer = deck.send(module_msg_special);
    EXPECT_EQ(answer.close_request, 1);
    EXPECT_EQ(answer.changed, 1);
    EXPECT_EQ(deck.send(module_msg_copied).close_request, 0); // cleared before each message
}

TEST_F(Harness, TheModuleMaySwapItsFrameWithItsRowsWorkFrame)
{
    source_env env(4, 2);
    source_deck deck(env, probe_proc, 1);
    deck.load();
    deck.reset();
    // Taken before the render, since the swap changes which frame the work frame table holds for
    // this row.
    uint32_t *work = env.work_frame(1);
    probe_swaps = true;
    deck.render();
    EXPECT_EQ(deck.frame(), work);
    EXPECT_EQ(deck.pixel(0, 0), 0u); // the work frame's pixel; the drawn one is in the old frame
    // The 7 set by reset was drawn into the deck's former frame, which is now the row's work
    // frame.
    EXPECT_EQ(channel_work_frames[1][0], 7u);

    env.resize(6, 3); // a new size gives the deck a new frame
    probe_swaps = false;
    deck.render();
    EXPECT_NE(deck.frame(), work);
    EXPECT_EQ(deck.pixel(0, 0), 7u);
}

TEST_F(Harness, TheEnvironmentPutsTheEngineBack)
{
    // These are read before the inner scope, whose end destroys the deck and then the environment;
    // the checks after it compare the restored engine with them.
    const frame_size size = render_size;
    uint32_t *work = channel_work_frames[2];
    const int32_t clock = source_now_ms();
    {
        source_env env(10, 10);
        env.set_clock(5000);
        EXPECT_EQ(source_now_ms(), 5000);
        EXPECT_EQ(render_size.width, 10);
        source_deck deck(env, probe_proc);
        // Enables the control for this scope; the last check needs it disabled again afterwards.
        deck.control("midi_touchpad_y", 5);
    }
    EXPECT_EQ(render_size.width, size.width);
    EXPECT_EQ(render_size.height, size.height);
    EXPECT_EQ(channel_work_frames[2], work);
    EXPECT_EQ(source_now_ms(), clock);
    EXPECT_EQ(midi_control_enabled("midi_touchpad_y"), 0);
}

// The file is put under mixed case and read back in lower case, so names must match regardless of
// case. Its length of 11 is ten characters and the newline. The loaded buffer is read as a C
// string, so it must end in a zero byte, and the caller frees it.
TEST(DataTree, FilesUnderTheirEngineNamesLoadFromTheDataFolder)
{
    const std::string before = sys_current_folder();
    {
        source_data_tree tree;
        tree.put("Banner\\List.txt", "first line\n");
        EXPECT_EQ(tree.get("banner\\list.txt").size(), 11u);
        char *data = nullptr;
        EXPECT_EQ(file_load("banner\\list.txt", &data, 0), 11);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(data), "first line\n");
        std::free(data);
        EXPECT_TRUE(file_exists("banner\\list.txt"));
    }
    // Checked after the tree is destroyed, which must put the current folder back.
    EXPECT_EQ(sys_current_folder(), before);
}

TEST(DrawRecorder, RecordsTheCallsAndDrawsThem)
{
    source_env env(8, 4);
    std::vector<uint32_t> frame(8 * 5, 0);
    const uint8_t white[3] = {255, 255, 255};
    {
        draw_recorder rec;
        // The line covers columns 1 to 3 of row 2; the pixel checked is its middle one, at index 2
        // x 8 + 2 = 18.
        source_draw.line_coltab(frame.data(), 1, 2, 3, 2, white, 127);
        EXPECT_EQ(frame[2 * 8 + 2], 0x00FFFFFFu); // drawn too, at full weight
        source_draw.disc_aa(frame.data(), 4, 1, 2, white, 128);
        const auto calls = rec.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, draw_call::line_coltab);
        EXPECT_EQ(calls[0].x0, 1);
        EXPECT_EQ(calls[0].x1, 3);
        EXPECT_EQ(calls[0].alpha, 127);
        EXPECT_EQ(calls[1].kind, draw_call::disc_aa);
        EXPECT_EQ(calls[1].r, 2);
        // The filter by kind leaves out the line and keeps the single disc.
        EXPECT_EQ(rec.of(draw_call::disc_aa).size(), 1u);
    }
    // With the recorder gone, the drawing table must point at the engine's own function again, or
    // later draws would still go through the recorder.
    EXPECT_EQ(source_draw.line_coltab, source_draw_engine.line_coltab);
    {
        // Passing false turns the drawing off: the call is listed, but the line's first pixel, at
        // column 0 of row 3, stays 0.
        draw_recorder rec(false);
        source_draw.line_coltab(frame.data(), 0, 3, 7, 3, white, 127);
        EXPECT_EQ(rec.calls().size(), 1u);
        EXPECT_EQ(frame[3 * 8], 0u); // recorded only
    }
}

} // namespace
