// The keys the keyboard hook keeps from the desktop in each mode, and the Caps Lock light at
// the hook's installation: the rule table, and the main thread's life on a virtual X display
// of the test's own, where a helper connection plays another program that tries to grab the
// keys while the program runs and after it has ended.
#include "app/kept_keys.h"
#include "app/shell.h"

#include "core/engine_settings.h"
#include "core/shell.h"
#include "tests/app/setup_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/x11_fixture.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t vk_tab = 0x09, vk_escape = 0x1B, vk_lwin = 0x5B, vk_rwin = 0x5C, vk_f4 = 0x73, vk_f12 = 0x7B;

struct key_case {
    uint32_t vk;
    bool with_alt;
};

TEST(KeptKeys, EachModeKeepsItsKeys)
{
    const struct {
        const char *mode;
        bool setup, windowed, app_switch;
        bool every_key;
        std::vector<key_case> keys;
    } cases[] = {
        {"setup launcher", true, true, false, false, {{vk_f12, false}, {vk_f4, true}}},
        {"windowed run", false, true, false, false, {{vk_lwin, false}, {vk_rwin, false}, {vk_f12, false}, {vk_f4, true}}},
        {"windowed run, app_switch_on", false, true, true, false,
         {{vk_lwin, false}, {vk_rwin, false}, {vk_f12, false}, {vk_f4, true}}},
        {"full screen", false, false, false, true, {}},
        {"full screen, app_switch_on", false, false, true, false,
         {{vk_tab, true}, {vk_escape, true}, {vk_lwin, false}, {vk_rwin, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        const kept_keys_rule rule = kept_keys_for_mode(c.setup, c.windowed, c.app_switch);
        EXPECT_EQ(rule.every_key, c.every_key);
        ASSERT_EQ(rule.count, static_cast<int32_t>(c.keys.size()));
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(rule.keys[i].vk, c.keys[i].vk) << i;
            EXPECT_EQ(rule.keys[i].with_alt, c.keys[i].with_alt) << i;
        }
    }
}

// ---- The main thread on an X display ------------------------------------------------------

// What the helper (another program) can take of the keyboard.
struct helper_view {
    bool whole_keyboard; // the helper can grab the whole keyboard
    bool f12, alt_f4, super_l, alt_tab, alt_esc; // the helper can grab the key
    bool operator==(const helper_view &) const = default;
};

// The run that the fake core thread drives, and what it saw.
struct run_record {
    uint8_t app_switch_on = 0;
    helper_view wanted{};     // the view the run waits for while the program runs
    std::optional<helper_view> seen;
    std::optional<x_caps_lock> caps_while_running;
};
run_record kept_run;
private_x_display *display = nullptr;
x_error_counter *errors = nullptr;

bool helper_grabs(KeySym symbol, unsigned int modifiers)
{
    Display *h = display->helper();
    const KeyCode code = XKeysymToKeycode(h, symbol);
    errors->last_error(h);
    XGrabKey(h, code, modifiers, DefaultRootWindow(h), True, GrabModeAsync, GrabModeAsync);
    const bool grabbed = errors->last_error(h) == Success;
    if (grabbed) {
        XUngrabKey(h, code, modifiers, DefaultRootWindow(h));
        XSync(h, False);
    }
    return grabbed;
}

helper_view look()
{
    Display *h = display->helper();
    const bool whole = XGrabKeyboard(h, DefaultRootWindow(h), True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                       GrabSuccess;
    if (whole)
        XUngrabKeyboard(h, CurrentTime);
    XSync(h, False);
    return {whole,
            helper_grabs(XK_F12, 0),
            helper_grabs(XK_F4, Mod1Mask),
            helper_grabs(XK_Super_L, 0),
            helper_grabs(XK_Tab, Mod1Mask),
            helper_grabs(XK_Escape, Mod1Mask)};
}

// Waits until the X display gives the window titled so the keyboard (3 s at most), then
// lets the program see it: it takes its grabs on its next pump pass after the window system
// has held the focus for 200 ms. The helper looks only afterwards, since a grab of its own
// at the moment the program grabs would refuse the program's.
void wait_for_focus_on(const char *title)
{
    Display *h = display->helper();
    for (int waited = 0; waited < 3000; waited += 10) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(h, &focus, &revert);
        if (focus != 0 && focus == display->window_titled(title))
            break;
        sys_sleep_ms(10);
    }
    sys_sleep_ms(1000);
}

// The core thread's part: the engine's settings, the output window (which takes the
// keyboard), the first frame; then it watches from outside until the program keeps what the
// case wants (or 3 s have passed) and quits.
void fake_core()
{
    while (!shell_state.core_may_start)
        sys_sleep_ms(1);
    engine_settings.app_switch_on = kept_run.app_switch_on;
    shell_state.output_window = sys_window_create(shell_short_title, 0, 0, 64, 64, sys_window_borderless);
    ++shell_state.core_running;
    kept_run.caps_while_running = display->caps_lock();
    wait_for_focus_on(shell_short_title);
    for (int waited = 0; waited < 3000; waited += 20) {
        kept_run.seen = look();
        if (*kept_run.seen == kept_run.wanted)
            break;
        sys_sleep_ms(20);
    }
    shell_state.run_state = 2;
    --shell_state.core_running;
}

class MainThreadKeys : public x11_test {
protected:
    void SetUp() override
    {
        x11_test::SetUp();
        if (!set_up())
            return;
        counter.emplace(x.helper());
        display = &x;
        errors = &*counter;
        shell_state_reset();
        shell_queues_clear();
        engine_settings = {};
        control_off_flag = 0;
        kept_run = {};
    }
    void TearDown() override
    {
        display = nullptr;
        errors = nullptr;
        counter.reset();
        shell_state_reset();
        shell_queues_clear();
        engine_settings = {};
        control_off_flag = 0;
        x11_test::TearDown();
    }
    std::optional<x_error_counter> counter;
};

TEST_F(MainThreadKeys, TheModesKeysAreKeptWhileTheProgramRunsAndFreeAfterItsEnd)
{
    const helper_view all_free{true, true, true, true, true, true};
    const struct {
        const char *mode;
        uint8_t gui_windowed, app_switch_on;
        helper_view while_running;
    } cases[] = {
        {"full screen: every key", 0, 0, {false, true, true, true, true, true}},
        {"full screen, app_switch_on", 0, 1, {true, true, true, false, false, false}},
        {"windowed", 1, 0, {true, false, false, false, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        shell_state_reset();
        engine_settings = {};
        engine_settings.gui_windowed = c.gui_windowed;
        kept_run = {};
        kept_run.app_switch_on = c.app_switch_on;
        kept_run.wanted = c.while_running;
        main_thread_run(fake_core);
        ASSERT_TRUE(kept_run.seen.has_value());
        EXPECT_EQ(*kept_run.seen, c.while_running);
        EXPECT_EQ(look(), all_free) << "a key stayed kept after the program's end";
        sys_window_destroy(shell_state.output_window);
        sys_main_thread_serve();
    }
}

TEST_F(MainThreadKeys, CapsLockShowsTheControlOffFlagWithoutAKeyEvent)
{
    for (const uint8_t flag : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(flag));
        shell_state_reset();
        shell_queues_clear();
        control_off_flag = flag;
        x.set_caps_lock(flag == 0); // the light shows the other state at start
        kept_run = {};
        kept_run.wanted = {false, true, true, true, true, true}; // full screen: every key
        main_thread_run(fake_core);
        ASSERT_TRUE(kept_run.caps_while_running.has_value());
        EXPECT_EQ(kept_run.caps_while_running->locked, flag == 1);
        EXPECT_EQ(kept_run.caps_while_running->light, flag == 1);
        EXPECT_EQ(control_off_flag, flag);
        EXPECT_EQ(shell_queue.key_count, 0) << "the change reached the program as a key";
        sys_window_destroy(shell_state.output_window);
        sys_main_thread_serve();
    }
}

// The setup launcher installs the hook as run mode does: F12 and Alt+F4 stay with its window,
// the Caps Lock light shows the control-off flag; removed, the keys are free again.
TEST_F(MainThreadKeys, TheLauncherKeepsF12AndAltF4AndShowsTheControlOffFlag)
{
    render_size_scope size{1280, 720};
    shell_state.setup_mode = 1;
    control_off_flag = 1;
    x.set_caps_lock(false);
    ASSERT_TRUE(setup_window_open());
    EXPECT_TRUE(x.caps_lock().locked);
    EXPECT_TRUE(x.caps_lock().light);

    // The launcher takes its grabs on a pass once its window holds the keyboard.
    const helper_view kept{true, false, false, true, true, true};
    helper_view seen{};
    for (int waited = 0; waited < 3000; waited += 20) {
        setup_loop_pass();
        seen = look();
        if (seen == kept)
            break;
        sys_sleep_ms(20);
    }
    EXPECT_EQ(seen, kept);
    keyboard_hook_remove();
    EXPECT_EQ(look(), (helper_view{true, true, true, true, true, true}));

    setup_window_close();
    setup_launcher_reset();
}

} // namespace
