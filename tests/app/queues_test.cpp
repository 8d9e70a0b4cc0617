// The window procedures, the keyboard hook and the queues they fill.
#include "app/shell.h"
#include "app/shell_links.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "engine/clock.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Feeds hand-made window events and key records to the window procedures and the keyboard hook,
// then checks what they leave behind: messages and keys in `shell_queue`, the run state, the
// redraw and screenshot requests, and calls through `shell_links`. Nearly all tests call the
// procedures directly; the last goes through real SDL events and `shell_pump`. All this state is
// global, so the fixture resets it before and after each test. It starts with the engine marked as
// running, and tests of the loading phase must clear that flag themselves.
class Queues : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell_state_reset();
        shell_queues_clear();
        shell_links_reset();
        config_table = config_store{};
        // With 0 here the main window procedure would queue no mouse button and leave a window's
        // close unanswered, and Esc in the hook would end the test program.
        shell_state.engine_running = 1;
        gui_window_surface = {};
        print_request = 0;
    }
    void TearDown() override
    {
        shell_state_reset();
        shell_queues_clear();
        // Drops handlers such as `record_drop` that a test put into the links, so that no later
        // test calls them.
        shell_links_reset();
        config_table = config_store{};
        print_request = 0;
    }
};

sys_event window_event(sys_event_kind kind)
{
    sys_event ev{};
    ev.kind = kind;
    // Any nonzero number would do, but the procedure table below expects this 7 back in each
    // queued message.
    ev.window = 7;
    return ev;
}

sys_event mouse_button(int button, bool down, bool double_click, uint32_t buttons)
{
    sys_event ev = window_event(sys_event_kind::mouse_button);
    ev.button = button;
    ev.down = down;
    ev.double_click = double_click;
    ev.buttons = buttons;
    // The negative x checks the packing: -3 cut to 16 bits is 0xFFFD and must not spill its sign
    // into the high word, where 600 stands as 0x0258.
    ev.x = -3;
    ev.y = 600;
    return ev;
}

// When `queued` is false, the three numbers after it are fillers that the test does not read.
struct proc_case {
    const char *name;
    sys_event event;
    bool queued;
    uint32_t message, wparam, lparam;
};

TEST_F(Queues, MainWindowProcedureQueuesWhatTheFrameLoopMustSee)
{
    sys_event wheel = window_event(sys_event_kind::mouse_wheel);
    // -240 as a 16-bit word is 0xFF10, the high half of the expected wparam 0xFF100010; the low
    // half is the mask of held buttons, 0x10.
    wheel.wheel_delta = -240;
    wheel.buttons = sys_mouse_middle;
    sys_event app = window_event(sys_event_kind::app_command);
    app.app_command = 10;
    const uint32_t at = 0x0258FFFDu; // x -3, y 600 as low and high words
    // For mouse buttons wparam is the mask of all buttons held, not the one that changed: "right
    // down" expects 3 because the left button is held too. The middle button queues its press
    // only, neither its release nor a double click.
    const proc_case cases[] = {
        {"focus gained", window_event(sys_event_kind::focus_gained), true, wm_activate, 1, 0},
        {"focus lost", window_event(sys_event_kind::focus_lost), true, wm_killfocus, 0, 0},
        {"restored", window_event(sys_event_kind::restored), true, wm_syscommand, 0xF120, 0},
        {"left down", mouse_button(1, true, false, 1), true, wm_lbuttondown, 1, at},
        {"left up", mouse_button(1, false, false, 0), true, wm_lbuttonup, 0, at},
        {"left double", mouse_button(1, true, true, 1), true, wm_lbuttondblclk, 1, at},
        {"right down", mouse_button(2, true, false, 3), true, wm_rbuttondown, 3, at},
        {"right double", mouse_button(2, true, true, 2), true, wm_rbuttondblclk, 2, at},
        {"middle down", mouse_button(3, true, false, 0x10), true, wm_mbuttondown, 0x10, at},
        {"middle up", mouse_button(3, false, false, 0), false, 0, 0, 0},
        {"middle double", mouse_button(3, true, true, 0x10), false, 0, 0, 0},
        {"wheel", wheel, true, wm_mousewheel, 0xFF100010u, 0},
        {"application key", app, true, wm_appcommand, 7, 10u << 16},
        {"moved", window_event(sys_event_kind::moved), false, 0, 0, 0},
        {"exposed", window_event(sys_event_kind::exposed), false, 0, 0, 0},
    };
    for (const proc_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty queue, so the count is 0 or 1 and `messages[0]` can only
        // come from this event.
        shell_queues_clear();
        main_wnd_proc(c.event);
        ASSERT_EQ(shell_queue.message_count, c.queued ? 1 : 0);
        if (!c.queued)
            continue;
        const window_message &m = shell_queue.messages[0];
        EXPECT_EQ(m.window, 7u);
        EXPECT_EQ(m.message, c.message);
        EXPECT_EQ(m.wparam, c.wparam);
        // The wheel's lparam is not compared; the 0 in its row is a filler.
        if (c.message != wm_mousewheel) {
            EXPECT_EQ(m.lparam, c.lparam);
        }
    }
}

TEST_F(Queues, MovesAndUncoveringAskForAFullCopy)
{
    main_wnd_proc(window_event(sys_event_kind::moved));
    EXPECT_EQ(gui_window_surface.full_redraw, 1);
    // Cleared so that the second check can only pass through the exposed event, not through what
    // the move left set.
    gui_window_surface.full_redraw = 0;
    setup_wnd_proc(window_event(sys_event_kind::exposed));
    EXPECT_EQ(gui_window_surface.full_redraw, 1);
}

TEST_F(Queues, ClosingAsksOrQuitsByFastquitAndNothingWhileLoading)
{
    main_wnd_proc(window_event(sys_event_kind::close));
    // Run state 1 asks the user first; 2, expected below once `fastquit` is configured, quits at
    // once.
    EXPECT_EQ(shell_state.run_state, 1);
    config_add_line("fastquit");
    shell_state.run_state = 0;
    main_wnd_proc(window_event(sys_event_kind::close));
    EXPECT_EQ(shell_state.run_state, 2);

    shell_state.run_state = 0;
    shell_state.engine_running = 0;
    main_wnd_proc(window_event(sys_event_kind::close));
    main_wnd_proc(mouse_button(1, true, false, 1));
    EXPECT_EQ(shell_state.run_state, 0);
    EXPECT_EQ(shell_queue.message_count, 0);
}

TEST_F(Queues, SetupWindowQuitsOnCloseAndQueuesTheMouseOnly)
{
    shell_state.engine_running = 0; // the setup procedure does not look at it
    setup_wnd_proc(window_event(sys_event_kind::close));
    EXPECT_EQ(shell_state.run_state, 2);
    // The focus change must leave no message, so the single one counted below is the button's.
    setup_wnd_proc(window_event(sys_event_kind::focus_gained));
    setup_wnd_proc(mouse_button(2, true, false, 2));
    ASSERT_EQ(shell_queue.message_count, 1);
    EXPECT_EQ(shell_queue.messages[0].message, wm_rbuttondown);
}

// At namespace scope because the handler receives nothing but the path. The fixture does not reset
// it, so the test that uses it clears it first.
std::vector<std::string> dropped;
void record_drop(const char *path)
{
    dropped.push_back(path);
}

TEST_F(Queues, DroppedFilesGoToThePresets)
{
    dropped.clear();
    shell_links.preset_drop_file = record_drop;
    sys_event drop = window_event(sys_event_kind::drop_file);
    drop.path = "/data/Set One.crs";
    main_wnd_proc(drop);
    drop.path = "";
    main_wnd_proc(drop);
    EXPECT_EQ(dropped, (std::vector<std::string>{"/data/Set One.crs"}));
    setup_wnd_proc(drop); // the setup window leaves drops alone
    EXPECT_EQ(dropped.size(), 1u);
}

TEST_F(Queues, TheWindowQueueKeeps1024)
{
    // The numbers in lparam tell which messages survive: a full queue refuses new ones, so 0 to
    // 1023 stay and the last six are lost.
    for (int i = 0; i < 1030; ++i)
        window_queue_append(1, wm_mousemove, 0, static_cast<uint32_t>(i));
    EXPECT_EQ(shell_queue.message_count, 1024);
    // The take is given no size, so the buffer must hold a full queue.
    std::vector<window_message> out(window_queue_size);
    ASSERT_EQ(window_queue_take(out.data()), 1024);
    EXPECT_EQ(out[1023].lparam, 1023u);
    EXPECT_EQ(shell_queue.message_count, 0);
}

// In `flags`, 0x80 marks a release and 0x20 a held Alt. The hook turns the first into `down` and
// stores neither, while 0x01 is kept.
sys_key_record key(uint32_t vk, uint32_t scan, uint32_t flags)
{
    return {vk, scan, flags};
}

TEST_F(Queues, TheHookQueuesKeyRecords)
{
    keyboard_hook_proc(key(0xA3, 0x1D, 0x01));        // right Ctrl pressed
    keyboard_hook_proc(key(0xA3, 0x1D, 0x01 | 0x80)); // released
    keyboard_hook_proc(key(0x141, 0x11E, 0x20));      // high bytes are dropped; Alt held
    ASSERT_EQ(shell_queue.key_count, 3);
    const key_event &a = shell_queue.keys[0];
    EXPECT_EQ(a.down, 1);
    EXPECT_EQ(a.scan, 0x1D);
    EXPECT_EQ(a.flags, 0x01);
    EXPECT_EQ(a.vk, 0xA3);
    EXPECT_EQ(shell_queue.keys[1].down, 0);
    EXPECT_EQ(shell_queue.keys[1].flags, 0x01);
    EXPECT_EQ(shell_queue.keys[2].vk, 0x41);
    EXPECT_EQ(shell_queue.keys[2].scan, 0x1E);
    EXPECT_EQ(shell_queue.keys[2].flags, 0x00);
}

TEST_F(Queues, TheKeyQueueKeeps128)
{
    for (int i = 0; i < 130; ++i)
        keyboard_hook_proc(key(0x41 + i % 26, 0x1E, 0));
    EXPECT_EQ(shell_queue.key_count, 128);
    // Record 127 is 0x41 + 23 = 0x58. Had the last press (129) overwritten it, 0x41 + 25 = 0x5A
    // would stand here.
    EXPECT_EQ(shell_queue.keys[127].vk, 0x41 + 127 % 26);
}

TEST_F(Queues, KeysInTheBackgroundAndAltTabAreNotQueuedButNoted)
{
    shell_state.in_background = 1;
    keyboard_hook_proc(key(0x41, 0x1E, 0));
    EXPECT_EQ(shell_queue.key_count, 0);
    // `last_key_codes` holds the virtual key and then the scan code of the latest key, noted even
    // when the key is not queued.
    EXPECT_EQ(last_key_codes[0], 0x41u);
    shell_state.in_background = 0;
    keyboard_hook_proc(key(0x09, 0x0F, 0x20)); // Tab with Alt
    EXPECT_EQ(shell_queue.key_count, 0);
    EXPECT_EQ(last_key_codes[0], 0x09u);
    EXPECT_EQ(last_key_codes[1], 0x0Fu);
    keyboard_hook_proc(key(0x09, 0x0F, 0)); // Tab alone is queued
    EXPECT_EQ(shell_queue.key_count, 1);
}

TEST_F(Queues, PrintScreenAsksForAScreenshot)
{
    keyboard_hook_proc(key(0x2C, 0x37, 0x01));
    EXPECT_EQ(print_request, 1);
}

// A screenshot a press of Print Screen, whichever frames its press and release fall in; the
// release of a press that the desktop kept from the program takes the press's screenshot.
TEST_F(Queues, PrintScreenTakesOneScreenshotAPress)
{
    temp_folder folder;
    std::filesystem::create_directory("snap");
    const engine_settings_block saved_settings = engine_settings;
    std::strcpy(engine_settings.snap_dir, "snap");
    test_frame out{16, 8};
    // `out` dies with this test, so the global pointer must be put back at the end or it would
    // dangle.
    uint32_t *const saved_output = output_frame;
    output_frame = out.data();
    frame_requests_clear();
    const auto files = [] {
        // A directory iterator can be walked only once, so every count opens a new one.
        const std::filesystem::directory_iterator snaps("snap");
        return std::distance(begin(snaps), end(snaps));
    };
    const sys_key_record press = key(0x2C, 0x37, 0x01), release = key(0x2C, 0x37, 0x01 | 0x80);
    // `files` is the running total after the step, not the number added. A release after its own
    // press adds nothing (1, 1), while the second release in a row has no press to belong to and
    // adds one (2).
    const struct {
        const char *what;
        sys_key_record key;
        long files;
    } steps[] = {
        {"press", press, 1},
        {"its release", release, 1},
        {"a release whose press the desktop kept", release, 2},
        {"the next press", press, 3},
        {"its release", release, 3},
    };
    for (const auto &step : steps) {
        keyboard_hook_proc(step.key);
        // A frame runs after each key, so a press and its release always fall in different frames
        // here.
        engine_frame();
        // An expectation rather than an assertion, so that a failure still reaches the restoring
        // lines below.
        EXPECT_EQ(files(), step.files) << step.what;
    }
    output_frame = saved_output;
    engine_settings = saved_settings;
    frame_requests_clear();
}

TEST_F(Queues, EscWhileRunningQuitsWhateverFastquitSays)
{
    // The fixture leaves the configuration empty, so `fastquit` is off; a window's close would
    // only ask here, but Esc goes straight to 2.
    keyboard_hook_proc(key(0x1B, 0x01, 0));
    EXPECT_EQ(shell_state.run_state, 2);
    EXPECT_EQ(shell_queue.key_count, 1); // queued as well
}

// Writes to stderr because the exit tests run their statement in a child process: the parent sees
// only its exit code and its error output, not changed variables.
void cleanup_marker()
{
    std::fputs("splash down\n", stderr);
}

TEST_F(Queues, EscWhileLoadingEndsTheProgramWithOne)
{
    shell_state.engine_running = 0;
    shell_links.loading_abort_cleanup = cleanup_marker;
    // The record is a release (0x80), so during loading Esc ends the program on either edge of the
    // key.
    EXPECT_EXIT(keyboard_hook_proc(key(0x1B, 0x01, 0x80)), ::testing::ExitedWithCode(1),
                "splash down");
}

TEST_F(Queues, AnInterruptWhileLoadingEndsTheProgramWithOne)
{
    // The system's request to end (a close request of no window) is not left for the frame
    // loop, which would only come after loading; a window's close request still is.
    shell_state.engine_running = 0;
    shell_links.loading_abort_cleanup = cleanup_marker;
    // Not built with `window_event`, which would fill in window 7 and make this an ordinary
    // window's close.
    sys_event interrupt{};
    interrupt.kind = sys_event_kind::close;
    EXPECT_EXIT(main_wnd_proc(interrupt), ::testing::ExitedWithCode(1), "splash down");
}

TEST_F(Queues, ThePumpDropsOneMessageEachPassWhileTheQueueIsFull)
{
    // SDL picks its video driver during initialisation, so this must come first; the dummy driver
    // needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(sys_video_init()) << sys_video_error();
    sys_window w = sys_window_create("queue test", 0, 0, 32, 32, 0);
    shell_state.main_window = w;
    shell_pump(); // whatever creating the window queued
    shell_queues_clear();

    // x wraps at 1000, so move 1023 arrives as x 23, y 1 and move 1026 as x 26, the values checked
    // below.
    for (int x = 0; x < 1030; ++x)
        sys_test_push_mouse_move(w, x % 1000, x / 1000);
    // Pushed after all the moves, so it shows that the pump keeps the order of events and does not
    // let keys overtake waiting mouse messages.
    sys_test_push_key(0x04, true, false, false, w);
    shell_pump();
    EXPECT_EQ(shell_queue.message_count, 1024); // moves 0..1023; move 1024 was dropped
    EXPECT_EQ(shell_queue.key_count, 0);        // behind the dropped move: still waiting
    shell_pump();                               // full: move 1025 is dropped
    std::vector<window_message> out(window_queue_size);
    // Taking the messages empties the queue, so the next pass has room for the four remaining
    // moves and the key.
    ASSERT_EQ(window_queue_take(out.data()), 1024);
    EXPECT_EQ(out[1023].lparam & 0xFFFF, 23u);
    shell_pump();
    ASSERT_EQ(shell_queue.message_count, 4); // moves 1026..1029
    EXPECT_EQ(shell_queue.messages[0].lparam & 0xFFFF, 26u);
    EXPECT_EQ(shell_queue.key_count, 1);
    sys_video_quit();
}

} // namespace
