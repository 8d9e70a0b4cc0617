// The window system's events as keyboard-hook records and window events, under SDL's dummy
// video driver with events put into its queue as a keyboard or mouse would.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The path is copied into a string of its own, so the checks after a pump do not depend on how
// long the event's pointer stays valid.
struct seen_event {
    sys_event event;
    std::string path;
};

// What the callbacks gather during a pump. Room starts at about a thousand million, so it runs out
// only in tests that set it lower.
struct collector {
    std::vector<seen_event> keys, windows;
    int room = 1 << 30;
};

// Leaves room alone: key records do not count against the space for window events.
void on_key(const sys_event &ev, void *context)
{
    static_cast<collector *>(context)->keys.push_back({ev, ""});
}

// Takes one unit of room for each window event, which is how has_room comes to refuse after a set
// number. A null path is stored as an empty string, since building a std::string from null is
// undefined.
void on_window(const sys_event &ev, void *context)
{
    auto *c = static_cast<collector *>(context);
    c->windows.push_back({ev, ev.path ? ev.path : ""});
    --c->room;
}

bool has_room(void *context)
{
    return static_cast<collector *>(context)->room > 0;
}

// Starts the video system and makes one window for each test, then stops it again, so no queued
// event or focus carries over from one test to the next.
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before sys_video_init, because SDL picks its driver when video starts. The 1
        // replaces a driver already set in the environment, so the tests need no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
        window = sys_window_create("test", 0, 0, 64, 48, 0);
        ASSERT_NE(window, 0u);
        pump(); // whatever creating the window queued
        seen = {};
    }
    void TearDown() override { sys_video_quit(); }

    // Hands the same collector to all three callbacks. Results are added to what seen already
    // holds, so a test that pumps repeatedly either resets it or counts on the total.
    void pump() { sys_events_pump({on_key, on_window, has_room, &seen}); }

    sys_window window = 0;
    collector seen;
};

// One key as pushed and as expected back. The Num Lock state is part of the input because it
// changes the virtual key on the keypad: keypad 1 gives 0x61 with it and 0x23 without, under the
// same scan code 0x4F.
struct key_case {
    const char *name;
    uint32_t usage; // USB HID keyboard usage
    bool numlock;
    uint32_t vk, scan, flags; // Windows virtual-key code, set-1 scan code, extended flag
};

// Virtual-key codes as Windows defines them; scan codes of the IBM PC set 1 (E0-prefixed
// keys carry the extended flag).
const key_case key_cases[] = {
    {"A", 0x04, false, 0x41, 0x1E, 0},
    {"Z", 0x1D, false, 0x5A, 0x2C, 0},
    {"digit 1", 0x1E, false, 0x31, 0x02, 0},
    {"digit 0", 0x27, false, 0x30, 0x0B, 0},
    {"Enter", 0x28, false, 0x0D, 0x1C, 0},
    {"keypad Enter", 0x58, false, 0x0D, 0x1C, 1},
    {"Esc", 0x29, false, 0x1B, 0x01, 0},
    {"grave", 0x35, false, 0xC0, 0x29, 0},
    {"Caps Lock", 0x39, false, 0x14, 0x3A, 0},
    {"F1", 0x3A, false, 0x70, 0x3B, 0},
    {"F11", 0x44, false, 0x7A, 0x57, 0},
    {"F12", 0x45, false, 0x7B, 0x58, 0},
    {"Print Screen", 0x46, false, 0x2C, 0x37, 1},
    {"Insert", 0x49, false, 0x2D, 0x52, 1},
    {"Up", 0x52, false, 0x26, 0x48, 1},
    {"keypad 1 with Num Lock", 0x59, true, 0x61, 0x4F, 0},
    {"keypad 1 without Num Lock", 0x59, false, 0x23, 0x4F, 0},
    {"keypad 0 with Num Lock", 0x62, true, 0x60, 0x52, 0},
    {"keypad divide", 0x54, false, 0x6F, 0x35, 1},
    {"left Ctrl", 0xE0, false, 0xA2, 0x1D, 0},
    {"right Ctrl", 0xE4, false, 0xA3, 0x1D, 1},
    {"left Shift", 0xE1, false, 0xA0, 0x2A, 0},
    {"right Shift", 0xE5, false, 0xA1, 0x36, 0},
    {"left Alt", 0xE2, false, 0xA4, 0x38, 0},
    {"right Alt", 0xE6, false, 0xA5, 0x38, 1},
    {"left Windows", 0xE3, false, 0x5B, 0x5B, 1},
    {"right Windows", 0xE7, false, 0x5C, 0x5C, 1},
};

TEST_F(SdlEvents, KeysBecomeHookRecords)
{
    for (const key_case &c : key_cases) {
        SCOPED_TRACE(c.name);
        // Both lists must be emptied for each key, or the size check of 2 would fail from the
        // second key on.
        seen = {};
        sys_test_push_key(c.usage, true, c.numlock, false, window);
        sys_test_push_key(c.usage, false, c.numlock, false, window);
        pump();
        ASSERT_EQ(seen.keys.size(), 2u);
        EXPECT_EQ(seen.keys[0].event.key.vk, c.vk);
        EXPECT_EQ(seen.keys[0].event.key.scan, c.scan);
        EXPECT_EQ(seen.keys[0].event.key.flags, c.flags);
        // The release repeats the flags of the press and adds the key-up bit, so right Ctrl still
        // shows as extended when let go.
        EXPECT_EQ(seen.keys[1].event.key.flags, c.flags | sys_key_up);
        EXPECT_EQ(seen.keys[0].event.window, window);
        EXPECT_TRUE(seen.windows.empty());
    }
}

TEST_F(SdlEvents, AltHeldMarksTheRecord)
{
    sys_test_push_key(0x2B, true, false, true, window); // Tab
    pump();
    ASSERT_EQ(seen.keys.size(), 1u);
    EXPECT_EQ(seen.keys[0].event.key.vk, 0x09u);
    // An exact comparison: Tab is not an extended key, so the Alt bit has to stand alone.
    EXPECT_EQ(seen.keys[0].event.key.flags, sys_key_alt_down);
}

TEST_F(SdlEvents, MediaKeysAlsoGiveApplicationCommands)
{
    sys_test_push_key(0x80, true, false, false, window); // volume up
    sys_test_push_key(0x80, false, false, false, window);
    pump();
    ASSERT_EQ(seen.keys.size(), 2u);
    EXPECT_EQ(seen.keys[0].event.key.vk, 0xAFu); // VK_VOLUME_UP
    ASSERT_EQ(seen.windows.size(), 1u);           // on the press only
    EXPECT_EQ(seen.windows[0].event.kind, sys_event_kind::app_command);
    EXPECT_EQ(seen.windows[0].event.app_command, 10); // APPCOMMAND_VOLUME_UP
}

TEST_F(SdlEvents, MouseButtonsMoveAndWheel)
{
    // The buttons are numbered 1 left, 2 right, 3 middle, and the argument after the pressed state
    // is the click count. All eight events are queued before a single pump, so the indices below
    // follow the order of these calls.
    sys_test_push_mouse_button(window, 1, true, 1, 10, 20);
    sys_test_push_mouse_move(window, -5, 30);
    sys_test_push_mouse_button(window, 2, true, 1, 11, 21);
    sys_test_push_mouse_button(window, 1, false, 1, 12, 22);
    sys_test_push_mouse_button(window, 1, true, 2, 12, 22);
    sys_test_push_mouse_button(window, 3, true, 1, 12, 22);
    sys_test_push_mouse_wheel(window, 2);
    sys_test_push_mouse_wheel(window, -1);
    pump();
    ASSERT_EQ(seen.windows.size(), 8u);
    const sys_event &down = seen.windows[0].event;
    EXPECT_EQ(down.kind, sys_event_kind::mouse_button);
    EXPECT_EQ(down.button, 1);
    EXPECT_EQ(down.down, 1);
    // The mask tells what is held after the event, its own button included. Traced through: left;
    // left and right; right alone once the left is released; left and right again; then all three.
    EXPECT_EQ(down.buttons, sys_mouse_left);
    EXPECT_EQ(down.x, 10);
    EXPECT_EQ(down.y, 20);
    const sys_event &move = seen.windows[1].event;
    EXPECT_EQ(move.kind, sys_event_kind::mouse_move);
    EXPECT_EQ(move.x, -5);
    EXPECT_EQ(move.buttons, sys_mouse_left);
    EXPECT_EQ(seen.windows[2].event.buttons, sys_mouse_left | sys_mouse_right);
    EXPECT_EQ(seen.windows[3].event.down, 0);
    EXPECT_EQ(seen.windows[3].event.buttons, sys_mouse_right);
    // The fifth event was pushed with click count 2, which arrives as a double click on the press
    // itself.
    EXPECT_EQ(seen.windows[4].event.double_click, 1);
    EXPECT_EQ(seen.windows[5].event.button, 3);
    EXPECT_EQ(seen.windows[5].event.buttons, sys_mouse_left | sys_mouse_right | sys_mouse_middle);
    EXPECT_EQ(seen.windows[6].event.kind, sys_event_kind::mouse_wheel);
    // One wheel notch counts 120, so 2 notches give 240 and -1 gives -120.
    EXPECT_EQ(seen.windows[6].event.wheel_delta, 240);
    EXPECT_EQ(seen.windows[7].event.wheel_delta, -120);
}

TEST_F(SdlEvents, FocusIsTrackedFromTheEvents)
{
    // Zero stands for no focused window, both before any focus event and after the loss.
    EXPECT_EQ(sys_window_focused(), 0u);
    sys_test_push_window_event(window, sys_event_kind::focus_gained);
    pump();
    EXPECT_EQ(sys_window_focused(), window);
    sys_test_push_window_event(window, sys_event_kind::focus_lost);
    pump();
    EXPECT_EQ(sys_window_focused(), 0u);
    ASSERT_EQ(seen.windows.size(), 2u);
    EXPECT_EQ(seen.windows[1].event.kind, sys_event_kind::focus_lost);
}

TEST_F(SdlEvents, WindowEventsAndDrops)
{
    const sys_event_kind kinds[] = {sys_event_kind::moved, sys_event_kind::exposed,
                                    sys_event_kind::restored, sys_event_kind::close};
    for (sys_event_kind k : kinds)
        sys_test_push_window_event(window, k);
    // The space in the folder name has to arrive as it is, neither cut nor escaped.
    sys_test_push_drop(window, "/some where/preset.crs");
    pump();
    ASSERT_EQ(seen.windows.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seen.windows[i].event.kind, kinds[i]);
    EXPECT_EQ(seen.windows[4].event.kind, sys_event_kind::drop_file);
    EXPECT_EQ(seen.windows[4].path, "/some where/preset.crs");
}

TEST_F(SdlEvents, AWindowEventWithoutRoomIsDroppedAndEndsThePass)
{
    for (int x = 0; x < 5; ++x)
        sys_test_push_mouse_move(window, x, 0);
    sys_test_push_key(0x04, true, false, false, window);
    // The first two moves bring room to 0. The third is already off the queue when no room is
    // found, so it is lost, while x = 3, x = 4 and the key wait for the next pump.
    seen.room = 2;
    pump();
    ASSERT_EQ(seen.windows.size(), 2u); // x = 0, 1; x = 2 was taken and dropped
    EXPECT_TRUE(seen.keys.empty());
    seen.room = 100;
    pump();
    ASSERT_EQ(seen.windows.size(), 4u);
    EXPECT_EQ(seen.windows[2].event.x, 3);
    EXPECT_EQ(seen.windows[3].event.x, 4);
    // The key was queued behind the moves, so it arrives only in this second pass.
    EXPECT_EQ(seen.keys.size(), 1u);
}

TEST_F(SdlEvents, KeysAreNotHeldBackWhenThereIsNoRoom)
{
    // With no room from the start, both records still arrive: room is a matter for window events,
    // and a key release held back could leave a key looking pressed.
    seen.room = 0;
    sys_test_push_key(0x04, true, false, false, window);
    sys_test_push_key(0x04, false, false, false, window);
    pump();
    EXPECT_EQ(seen.keys.size(), 2u);
}

TEST_F(SdlEvents, AnotherThreadCreatesWindowsThroughTheMainThread)
{
    // Both are atomic because the new thread writes them while this one is still running its loop.
    std::atomic<sys_window> made{0};
    std::atomic<bool> done{false};
    sys_thread other([&] {
        EXPECT_FALSE(sys_on_main_thread());
        made = sys_window_create("other", 0, 0, 32, 32, sys_window_hidden);
        sys_window_set_title(made, "renamed");
        done = true;
    });
    // The main thread has to keep serving here: the other thread's window is made by it, so going
    // straight to the join could leave both waiting for each other.
    while (!done) {
        sys_main_thread_serve();
        sys_sleep_ms(1);
    }
    other.join();
    EXPECT_NE(made.load(), 0u);
    EXPECT_NE(made.load(), window);
    EXPECT_TRUE(sys_on_main_thread());
    pump(); // runs the title change that was handed over
    // Comes after the pump, so the title change handed over earlier still finds its window.
    sys_window_destroy(made);
}

} // namespace
