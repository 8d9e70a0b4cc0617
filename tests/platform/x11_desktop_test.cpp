// What the window system takes from the rest of an X11 desktop: keys kept while a window of
// the program holds the keyboard, the Caps Lock state, the desktop's picture and the window
// icon. Each test runs on a virtual X display of its own, where a helper connection plays
// another program: it tries to grab the keys, moves the keyboard focus, draws on the root
// window and reads what the program set.
#include "platform/platform.h"
#include "tests/support/x11_fixture.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t vk_tab = 0x09, vk_escape = 0x1B, vk_lwin = 0x5B, vk_f4 = 0x73, vk_f12 = 0x7B;

int keys_seen = 0;
void count_key(const sys_event &, void *)
{
    ++keys_seen;
}
void ignore(const sys_event &, void *) {}

// Pumps the window system until done() or ms milliseconds have passed; done() at the end.
bool pump_until(const std::function<bool()> &done, int ms = 3000)
{
    for (int waited = 0; waited < ms && !done(); waited += 5) {
        sys_events_pump({count_key, ignore, nullptr, nullptr});
        sys_sleep_ms(5);
    }
    return done();
}

class X11Desktop : public x11_test {
protected:
    explicit X11Desktop(const char *driver = "x11") : x11_test(driver) {}
    void SetUp() override
    {
        x11_test::SetUp();
        if (!set_up())
            return;
        errors.emplace(x.helper());
        keys_seen = 0;
    }
    void TearDown() override
    {
        errors.reset();
        x11_test::TearDown();
    }

    Display *helper() const { return x.helper(); }

    // A shown window of the program that holds the keyboard (without a window manager the
    // window system gives a window the keyboard when it shows it).
    sys_window focused_window(const char *title)
    {
        sys_window w = sys_window_create(title, 100, 100, 160, 120, sys_window_borderless);
        EXPECT_NE(w, 0u) << sys_video_error();
        EXPECT_TRUE(pump_until([&] { return sys_window_focused() == w; })) << "the window never got the keyboard";
        return w;
    }

    // Gives the keyboard to a window of the helper's (another program).
    void focus_elsewhere()
    {
        if (!other) {
            other = XCreateSimpleWindow(helper(), DefaultRootWindow(helper()), 400, 400, 50, 50, 0, 0, 0);
            XMapWindow(helper(), other);
            XSync(helper(), False);
        }
        XSetInputFocus(helper(), other, RevertToNone, CurrentTime);
        XSync(helper(), False);
    }

    void focus_on(const char *title)
    {
        XSetInputFocus(helper(), x.window_titled(title), RevertToNone, CurrentTime);
        XSync(helper(), False);
    }

    // The error of the helper's grab of the key with exactly these modifiers (BadAccess while
    // another client holds it); a grab that works is let go again.
    int helper_grab(KeySym symbol, unsigned int modifiers)
    {
        const KeyCode code = XKeysymToKeycode(helper(), symbol);
        const Window root = DefaultRootWindow(helper());
        errors->last_error(helper());
        XGrabKey(helper(), code, modifiers, root, True, GrabModeAsync, GrabModeAsync);
        const int error = errors->last_error(helper());
        if (error == Success) {
            XUngrabKey(helper(), code, modifiers, root);
            XSync(helper(), False);
        }
        return error;
    }

    // True when the helper can take the whole keyboard (nobody holds it); let go again.
    bool helper_takes_keyboard()
    {
        const int status = XGrabKeyboard(helper(), DefaultRootWindow(helper()), True, GrabModeAsync,
                                         GrabModeAsync, CurrentTime);
        if (status == GrabSuccess)
            XUngrabKeyboard(helper(), CurrentTime);
        XSync(helper(), False);
        return status == GrabSuccess;
    }

    std::optional<x_error_counter> errors;
    Window other = 0;
};

// The window system runs on its dummy driver while an X display is there.
class X11DesktopDummyDriver : public X11Desktop {
protected:
    X11DesktopDummyDriver() : X11Desktop("dummy") {}
};

// ---- Kept keys ----------------------------------------------------------------------------

TEST_F(X11Desktop, ListedKeysAreKeptFromOtherProgramsWhileAWindowHoldsTheKeyboard)
{
    focused_window("kept");
    const sys_kept_key keys[] = {{vk_f12, false}, {vk_f4, true}};
    sys_keyboard_keep(keys, 2, false);

    const struct {
        KeySym symbol;
        unsigned int modifiers;
        bool kept;
    } cases[] = {
        {XK_F12, 0, true},
        {XK_F12, ControlMask | ShiftMask, true}, // F12 alone is kept whatever is held
        {XK_F4, Mod1Mask, true},
        {XK_F4, Mod1Mask | LockMask, true}, // with Caps Lock on
        {XK_F4, Mod1Mask | Mod2Mask, true}, // with Num Lock on
        {XK_F4, 0, false},                  // F4 without Alt stays the desktop's
        {XK_F11, 0, false},
        {XK_a, Mod1Mask, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(helper_grab(c.symbol, c.modifiers), c.kept ? BadAccess : Success)
            << XKeysymToString(c.symbol) << " with modifiers " << c.modifiers;
    EXPECT_TRUE(helper_takes_keyboard()) << "only the listed keys are kept";

    // The keyboard goes to another program: the keys go back to the desktop, and come
    // back to the program with the keyboard.
    focus_elsewhere();
    ASSERT_TRUE(pump_until([] { return sys_window_focused() == 0; }));
    EXPECT_EQ(helper_grab(XK_F12, 0), Success);
    EXPECT_EQ(helper_grab(XK_F4, Mod1Mask), Success);
    focus_on("kept");
    ASSERT_TRUE(pump_until([] { return sys_window_focused() != 0; }));
    EXPECT_EQ(helper_grab(XK_F12, 0), BadAccess);

    // Another rule replaces the keys; keeping nothing lets all go.
    const sys_kept_key switching[] = {{vk_tab, true}, {vk_escape, true}, {vk_lwin, false}};
    sys_keyboard_keep(switching, 3, false);
    EXPECT_EQ(helper_grab(XK_F12, 0), Success);
    EXPECT_EQ(helper_grab(XK_Tab, Mod1Mask), BadAccess);
    EXPECT_EQ(helper_grab(XK_Escape, Mod1Mask), BadAccess);
    EXPECT_EQ(helper_grab(XK_Super_L, 0), BadAccess);
    EXPECT_EQ(helper_grab(XK_Super_R, 0), Success);
    sys_keyboard_keep(nullptr, 0, false);
    EXPECT_EQ(helper_grab(XK_Tab, Mod1Mask), Success);
    EXPECT_EQ(helper_grab(XK_Super_L, 0), Success);
}

TEST_F(X11Desktop, KeysGoBackWhenTheWindowSystemStops)
{
    focused_window("kept");
    const sys_kept_key keys[] = {{vk_f12, false}};
    sys_keyboard_keep(keys, 1, false);
    ASSERT_EQ(helper_grab(XK_F12, 0), BadAccess);
    errors.reset();
    sys_video_quit();
    errors.emplace(helper());
    EXPECT_EQ(helper_grab(XK_F12, 0), Success);
}

TEST_F(X11Desktop, AKeyAnotherProgramHoldsStaysItsAndTheRestAreKept)
{
    // The helper holds Alt+F4 on the root window already, as a window manager would.
    const KeyCode f4 = XKeysymToKeycode(helper(), XK_F4);
    XGrabKey(helper(), f4, Mod1Mask, DefaultRootWindow(helper()), True, GrabModeAsync, GrabModeAsync);
    ASSERT_EQ(errors->last_error(helper()), Success);
    focused_window("kept");
    const sys_kept_key keys[] = {{vk_f4, true}, {vk_f12, false}};
    sys_keyboard_keep(keys, 2, false); // the refused grab does not end the program
    EXPECT_EQ(helper_grab(XK_F12, 0), BadAccess);
    XUngrabKey(helper(), f4, Mod1Mask, DefaultRootWindow(helper()));
    XSync(helper(), False);
}

TEST_F(X11Desktop, EveryKeyIsKeptByAKeyboardGrabWhileTheWindowHoldsTheKeyboard)
{
    focused_window("all");
    sys_keyboard_keep(nullptr, 0, true);
    EXPECT_FALSE(helper_takes_keyboard());
    EXPECT_EQ(helper_grab(XK_F12, 0), Success) << "no key is grabbed alone";

    focus_elsewhere();
    ASSERT_TRUE(pump_until([] { return sys_window_focused() == 0; }));
    EXPECT_TRUE(helper_takes_keyboard());
    focus_on("all");
    ASSERT_TRUE(pump_until([] { return sys_window_focused() != 0; }));
    EXPECT_TRUE(pump_until([&] { return !helper_takes_keyboard(); }, 1000));

    sys_keyboard_keep(nullptr, 0, false);
    EXPECT_TRUE(helper_takes_keyboard());
}

TEST_F(X11DesktopDummyDriver, KeepsNothing)
{
    sys_window w = sys_window_create("kept", 0, 0, 16, 16, 0);
    pump_until([&] { return sys_window_focused() == w; }, 200);
    const sys_kept_key keys[] = {{vk_f12, false}};
    sys_keyboard_keep(keys, 1, false);
    EXPECT_EQ(helper_grab(XK_F12, 0), Success);
    sys_keyboard_keep(nullptr, 0, true);
    EXPECT_TRUE(helper_takes_keyboard());
}

// ---- Caps Lock ----------------------------------------------------------------------------

TEST_F(X11Desktop, CapsLockAndItsLightAreSetWithoutAKeyEvent)
{
    focused_window("caps");
    for (const bool start : {false, true})
        for (const bool wanted : {false, true}) {
            SCOPED_TRACE(std::string(start ? "on" : "off") + " to " + (wanted ? "on" : "off"));
            x.set_caps_lock(start);
            ASSERT_EQ(x.caps_lock().locked, start);
            keys_seen = 0;
            EXPECT_TRUE(sys_keyboard_caps_lock(wanted));
            const x_caps_lock now = x.caps_lock();
            EXPECT_EQ(now.locked, wanted);
            EXPECT_EQ(now.light, wanted);
            pump_until([] { return false; }, 100);
            EXPECT_EQ(keys_seen, 0) << "a key event reached the window";
        }
}

TEST_F(X11DesktopDummyDriver, LeavesCapsLockAlone)
{
    x.set_caps_lock(true);
    EXPECT_FALSE(sys_keyboard_caps_lock(false));
    EXPECT_TRUE(x.caps_lock().locked);
    x.set_caps_lock(false);
}

// ---- The desktop's picture -------------------------------------------------------------------

TEST_F(X11Desktop, TheDesktopReadsAsTheRootWindowShowsIt)
{
    x.draw_root_pattern();
    const struct {
        int x, y, w, h;
    } areas[] = {{100, 200, 64, 32}, {1900, 1060, 40, 30}, {-10, -5, 20, 10}};
    for (const auto &a : areas) {
        SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y));
        std::vector<uint32_t> read(static_cast<size_t>(a.w) * a.h, 0x12345678);
        ASSERT_TRUE(sys_desktop_read(a.x, a.y, a.w, a.h, read.data()));
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                const int sx = a.x + x, sy = a.y + y;
                const bool on_screen = sx >= 0 && sy >= 0 && sx < 1920 && sy < 1080;
                ASSERT_EQ(read[static_cast<size_t>(y) * a.w + x], on_screen ? root_pattern(sx, sy) : 0xFF000000u)
                    << sx << "," << sy;
            }
    }
}

TEST_F(X11DesktopDummyDriver, TheDesktopReadsBlack)
{
    x.draw_root_pattern();
    std::vector<uint32_t> read(16 * 8, 0x12345678);
    EXPECT_FALSE(sys_desktop_read(100, 200, 16, 8, read.data()));
    for (uint32_t p : read)
        ASSERT_EQ(p, 0xFF000000u);
}

// ---- Window icon ------------------------------------------------------------------------------

TEST_F(X11Desktop, AWindowCarriesItsIcon)
{
    sys_window w = sys_window_create("icon", 0, 0, 32, 32, 0);
    ASSERT_NE(w, 0u);
    // 3 x 2 pixels, bytes B, G, R, A: colours and opacities of their own.
    const uint32_t icon[6] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x40D0E0F0, 0xFF000001};
    sys_window_set_icon(w, icon, 3, 2);
    sys_main_thread_serve();

    EXPECT_EQ(x.icon_of("icon"), (std::vector<uint32_t>{3, 2, icon[0], icon[1], icon[2], icon[3], icon[4], icon[5]}));
}

} // namespace
