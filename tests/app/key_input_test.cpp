// The per-frame keyboard: modifiers, characters, the quit prompt and the routing of keys.
#include "tests/app/input_fixture.h"

#include "core/modules.h"

namespace {

// Queues key records by hand, runs keyboard_frame_update once for each simulated frame and checks
// where the keys ended up: in input_state, the fixture's record, the run state or the emulator's
// key push. One table calls key_to_char directly instead. Settings and links are set before the
// update, since they choose the route a key takes. The quit prompt and the Caps Lock flag last
// from one update to the next, so some tests run several frames. The constant is the flag bit that
// tells right Ctrl, right Alt and keypad Enter from the keys sharing their scan codes.
constexpr uint8_t ext = 0x01;

// Keys queued between two updates belong to one frame and are handled in this order. The record's
// fields run down, scan, flags, vk, which differs from the argument order.
void queue_key(bool down, uint8_t vk, uint8_t scan, uint8_t flags = 0)
{
    shell_queue.keys[shell_queue.key_count++] = {static_cast<uint8_t>(down), scan, flags, vk};
}

struct key_step {
    bool down;
    uint8_t vk, scan, flags;
};

struct modifier_case {
    const char *name;
    std::vector<key_step> steps;
    uint8_t mask, ctrl, lctrl, rctrl, alt, lalt, ralt, shift, win, enter;
};

using Keyboard = FrameInput;

// The mask adds a common bit to a side bit: left Ctrl is 0x02 + 0x04 = 0x06, right Ctrl 0x02 +
// 0x08 = 0x0A. Mask and bytes can disagree after a release: letting go of left Ctrl with right
// Ctrl held leaves the mask at 0x02 and input_ctrl at 0 while input_rctrl is still 1, and a Shift
// release empties the mask but leaves the Ctrl bytes set.
TEST_F(Keyboard, ModifierBytesAndMask)
{
    const key_step lctrl{true, 0xA2, 0x1D, 0}, rctrl{true, 0xA3, 0x1D, ext};
    const key_step lalt{true, 0xA4, 0x38, 0}, ralt{true, 0xA5, 0x38, ext};
    const key_step shift{true, 0xA0, 0x2A, 0}, lwin{true, 0x5B, 0x5B, ext};
    auto up = [](key_step k) {
        k.down = false;
        return k;
    };
    const modifier_case cases[] = {
        {"left Ctrl", {lctrl}, 0x06, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {"right Ctrl", {rctrl}, 0x0A, 1, 0, 1, 0, 0, 0, 0, 0, 0},
        {"left Ctrl released while right held", {lctrl, rctrl, up(lctrl)}, 0x02, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"both Ctrl released", {lctrl, up(lctrl)}, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"left Alt", {lalt}, 0x30, 0, 0, 0, 1, 1, 0, 0, 0, 0},
        {"right Alt released while left held", {lalt, ralt, up(ralt)}, 0x10, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"Shift released clears every bit", {lctrl, shift, up(shift)}, 0x00, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {"Shift and Ctrl", {shift, lctrl}, 0x07, 1, 1, 0, 0, 0, 0, 1, 0, 0},
        {"left Windows", {lwin}, 0x80, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {"left Windows released", {lwin, up(lwin)}, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"Enter", {{true, 0x0D, 0x1C, 0}}, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"keypad Enter", {{true, 0x0D, 0x1C, ext}}, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const modifier_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a zeroed block, so modifiers still held at the end of one case
        // don't leak into the next. The queue is not cleared here; the cases rely on the update
        // having emptied it.
        input_state = {};
        for (const key_step &k : c.steps)
            queue_key(k.down, k.vk, k.scan, k.flags);
        keyboard_frame_update();
        const input_block &in = input_state;
        EXPECT_EQ(in.modifier_mask, c.mask);
        EXPECT_EQ(in.input_ctrl, c.ctrl);
        EXPECT_EQ(in.input_lctrl, c.lctrl);
        EXPECT_EQ(in.input_rctrl, c.rctrl);
        EXPECT_EQ(in.input_alt, c.alt);
        EXPECT_EQ(in.input_lalt, c.lalt);
        EXPECT_EQ(in.input_ralt, c.ralt);
        EXPECT_EQ(in.input_shift, c.shift);
        EXPECT_EQ(in.input_win, c.win);
        EXPECT_EQ(in.input_enter, c.enter);
    }
}

TEST_F(Keyboard, MacKeyboardTurnsKeypadEnterAndRightWindowsIntoModifiers)
{
    engine_settings.mac_keyb = 1;
    queue_key(true, 0x0D, 0x1C, ext);
    keyboard_frame_update();
    EXPECT_EQ(input_state.input_rctrl, 1);
    // The same mask as a real right Ctrl gives in the table above.
    EXPECT_EQ(input_state.modifier_mask, 0x0A);
    EXPECT_EQ(input_state.input_key, 0xA3);
    queue_key(true, 0x5C, 0x5C, ext);
    keyboard_frame_update();
    EXPECT_EQ(input_state.input_ralt, 1);
    EXPECT_EQ(input_state.input_key, 0xA5);
    // The replaced key reports scan code 0, not the 0x5C that was queued.
    EXPECT_EQ(input_state.input_scan, 0);
    EXPECT_EQ(input_key_flags, 1);
    // The main Enter key stays Enter.
    queue_key(true, 0x0D, 0x1C, 0);
    keyboard_frame_update();
    EXPECT_EQ(input_state.input_enter, 1);
}

// Keys that type something follow the scan code and Shift, so scan 0x02 gives 1 or an exclamation
// mark. The others return their virtual key unchanged, which can look like a letter: F1 is 0x70,
// the code of a small p, and keypad 1 is 0x61, the code of a small a.
TEST(KeyToChar, UsLayoutByScanCode)
{
    struct char_case {
        uint8_t vk, scan;
        bool shift;
        int character;
    } cases[] = {
        {'A', 0x1E, false, 'a'},  {'A', 0x1E, true, 'A'},   {'1', 0x02, false, '1'},
        {'1', 0x02, true, '!'},   {'0', 0x0B, true, ')'},   {0xC0, 0x29, false, '`'},
        {0xC0, 0x29, true, '~'},  {0xBF, 0x35, true, '?'},  {0xDE, 0x28, true, '"'},
        {0xBD, 0x0C, false, '-'}, {0xBB, 0x0D, true, '+'},  {0x70, 0x3B, false, 'p'}, // F1
        {0x61, 0x4F, false, 'a'}, {0x7A, 0x57, true, 'z'},  {0x20, 0x39, false, ' '},
        {0x2E, 0x53, false, 0x2E},                                                  // Delete
    };
    for (const char_case &c : cases)
        EXPECT_EQ(key_to_char(c.vk, c.scan, c.shift), c.character)
            << "vk " << int(c.vk) << " scan " << int(c.scan) << " shift " << c.shift;
}

TEST_F(Keyboard, KeysGoToTheRecordsAndTheGui)
{
    engine_settings.interactive = 1;
    engine_settings.gui_shown = 1;
    queue_key(true, 'A', 0x1E);
    queue_key(false, 'A', 0x1E);
    keyboard_frame_update();
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"key_down_record", "key_up_record"}));
    ASSERT_EQ(recorded.gui.size(), 1u); // presses only
    EXPECT_EQ(recorded.gui[0].kind, 1);
    EXPECT_EQ(recorded.gui[0].vk, 'A');
    EXPECT_EQ(recorded.gui[0].scan, 0x1E);
    // The kind is still 1 although the last key of the frame was a release.
    EXPECT_EQ(input_state.kind, 1);
}

TEST_F(Keyboard, ACapturingGuiItemGetsCharactersAndNoKeyEvents)
{
    engine_settings.interactive = 1;
    engine_settings.gui_shown = 1;
    gui_state.key_capture = 1;
    // Static, so that the lambda can reach it without a capture; it therefore outlives the test
    // body and is cleared before use.
    static std::vector<int> typed;
    typed.clear();
    char_input_callback = [](int c) { typed.push_back(c); };
    queue_key(true, 0xA0, 0x2A); // Shift
    queue_key(true, '2', 0x03);
    queue_key(true, 'B', 0x30);
    queue_key(true, 0x1B, 0x01); // Esc goes as a character and asks nothing
    keyboard_frame_update();
    EXPECT_EQ(typed, (std::vector<int>{'@', 'B', 27}));
    // Shift itself gives the character 0xA0, which is no character to send; after the first
    // character no key event goes to the GUI in this pass.
    ASSERT_EQ(recorded.gui.size(), 4u);
    EXPECT_EQ(recorded.gui[0].kind, 1); // the Shift press, before any character
    EXPECT_EQ(recorded.gui[1].kind, 4);
    EXPECT_EQ(recorded.gui[1].character, '@');
    EXPECT_EQ(recorded.gui[3].character, 27);
    EXPECT_TRUE(recorded.calls.empty()); // no key records while the GUI holds the keys
    EXPECT_EQ(shell_state.run_state, 0);
}

// The run state goes from 0 to 1 on Esc, stays 1 on X, returns to 0 on N, and ends at 2 after a
// new Esc and Y.
TEST_F(Keyboard, EscAsksAndOnlyYOrNAnswers)
{
    engine_settings.interactive = 1;
    queue_key(true, 0x1B, 0x01);
    keyboard_frame_update();
    EXPECT_EQ(shell_state.run_state, 1);
    EXPECT_TRUE(recorded.calls.empty()); // the Esc is not recorded: a quit is asked
    queue_key(true, 'X', 0x2D);
    queue_key(false, 'X', 0x2D);
    keyboard_frame_update();
    EXPECT_EQ(shell_state.run_state, 1);
    queue_key(true, 'N', 0x31);
    keyboard_frame_update();
    EXPECT_EQ(shell_state.run_state, 0);
    // Both keys are in one frame: the Esc opens the prompt and the Y behind it already answers it
    // in the same update.
    queue_key(true, 0x1B, 0x01);
    queue_key(false, 'Y', 0x15); // a release answers too
    keyboard_frame_update();
    EXPECT_EQ(shell_state.run_state, 2);
}

// The keyboard hook sets the run state to 2 on Esc while the engine runs (the setup
// launcher always); 2 is final, so the Esc that the frame handles next does not turn the
// quit back into the quit prompt.
TEST_F(Keyboard, EscAfterTheHookQuitStaysQuit)
{
    engine_settings.interactive = 1;
    shell_state.run_state = 2;
    queue_key(true, 0x1B, 0x01);
    // Had the Esc reopened the prompt, this N would answer it and leave the run state at 0, so the
    // check below catches that too.
    queue_key(false, 'N', 0x31);
    keyboard_frame_update();
    EXPECT_EQ(shell_state.run_state, 2);
}

// The run state goes straight to 2 in one update, with no Y needed.
TEST_F(Keyboard, EscWithFastquitQuitsAtOnce)
{
    config_add_line("fastquit");
    queue_key(true, 0x1B, 0x01);
    keyboard_frame_update();
    EXPECT_EQ(shell_state.run_state, 2);
}

struct overcontrol_seen {
    int calls = 0;
    uint32_t code = 0;
    void *input = nullptr;
} overcontrol;

// Stands in for a module's procedure and keeps the last code and input pointer, so the test can
// check that the module was handed input_state itself and not a copy.
void overcontrol_proc(uint32_t code, module_msg *msg)
{
    ++overcontrol.calls;
    overcontrol.code = code;
    overcontrol.input = msg->input;
}

TEST_F(Keyboard, CapsLockSendsKeysToTheTriggersAndTheOvercontrolSource)
{
    engine_settings.interactive = 1;
    engine_settings.gui_shown = 1;
    const int row = 5;
    // The fixture's cleaning does not touch the module registry or overcontrol_module, so the test
    // saves the row and puts both back at its end.
    module_entry saved = module_registry[row];
    module_registry[row].proc = overcontrol_proc;
    overcontrol_module = row;
    overcontrol = {};

    queue_key(true, 0x14, 0x3A); // Caps Lock
    queue_key(true, 'A', 0x1E);
    keyboard_frame_update();
    EXPECT_EQ(control_off_flag, 1);
    EXPECT_EQ(input_state.caps_toggle, 1);
    // Two entries for two presses: the flag flips before the key is routed, so the Caps Lock press
    // itself already goes to the triggers.
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"triggers", "triggers"}));
    EXPECT_TRUE(recorded.gui.empty());
    EXPECT_EQ(overcontrol.calls, 2);
    EXPECT_EQ(overcontrol.code, 3u);
    EXPECT_EQ(overcontrol.input, &input_state);
    EXPECT_EQ(input_state.kind, -1);

    // The flag goes from 1 to 0 on the press alone; if the release flipped it too, it would end at
    // 1 again.
    queue_key(false, 0x14, 0x3A); // a release does not flip it
    queue_key(true, 0x14, 0x3A);
    keyboard_frame_update();
    EXPECT_EQ(control_off_flag, 0);

    module_registry[row] = saved;
    overcontrol_module = 0;
}

std::vector<std::vector<int>> pushed;
bool emulator_holds = true;

// Four frames give three pushes: a small a from the first, scan code 0x3B with character 0 from
// the second, a space from the third and nothing from the last, where the Shift release drops the
// C queued behind it.
TEST_F(Keyboard, ThePcEmulatorTakesOneKeyAFrame)
{
    pushed.clear();
    shell_links.msdos_holds_keyboard = []() -> uint8_t { return emulator_holds; };
    shell_links.msdos_key_push = [](int c, int scan, int ctrl, int alt) {
        pushed.push_back({c, scan, ctrl, alt});
    };
    queue_key(true, 'A', 0x1E);
    queue_key(true, 'B', 0x30); // dropped: one key a frame
    keyboard_frame_update();
    queue_key(true, 0x70, 0x3B); // F1 goes by its scan code
    keyboard_frame_update();
    queue_key(true, 0x20, 0x39); // Space as a character
    keyboard_frame_update();
    queue_key(false, 0xA0, 0x2A); // a Shift release first drops the frame's keys
    queue_key(true, 'C', 0x2E);
    keyboard_frame_update();
    EXPECT_EQ(pushed, (std::vector<std::vector<int>>{{'a', 0, 0, 0}, {0, 0x3B, 0, 0}, {' ', 0, 0, 0}}));
    EXPECT_TRUE(recorded.calls.empty());
    // Dropped keys are gone, not put off: B would otherwise have been pushed in the second frame
    // ahead of F1.
    EXPECT_EQ(shell_queue.key_count, 0);
}

} // namespace
