// Screens, full screen and the main thread's idle wait, under SDL's dummy video driver.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

// The window is 8 x 4, twice the 4 x 2 screens in each direction, so one picture pixel covers a 2
// x 2 block and stretching can be checked exactly.
class SdlScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL chooses the driver when video starts, so this must precede sys_video_init.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
        window = sys_window_create("screen", 0, 0, 8, 4, 0);
        ASSERT_NE(window, 0u);
    }
    void TearDown() override { sys_video_quit(); }

    sys_window window = 0;
};

// Pixel (x, y) of a 4 x 2 test picture: distinct B, G, R bytes.
uint32_t pattern(int x, int y)
{
    // Pixel (3, 1) gives 0xFF40800D: red 0x10 * 4, green 0x40 * 2, blue 3 * 4 + 1. As no two
    // pixels are alike, a swapped row or column shows up.
    return 0xFF000000u | static_cast<uint32_t>(0x10 * (x + 1)) << 16 |
           static_cast<uint32_t>(0x40 * (y + 1)) << 8 | static_cast<uint32_t>(x * 4 + y);
}

void write_pattern(uint8_t *pixels, int pitch)
{
    // The pitch counts bytes, so the row offset is added before the cast to 32-bit pixels. Rows
    // may be wider than the picture.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t *>(pixels + y * pitch)[x] = pattern(x, y);
}

// What the 8 x 4 window shows: the 4 x 2 picture doubled in both directions.
void expect_doubled(sys_screen screen)
{
    std::vector<uint32_t> shown(8 * 4);
    // The 32 is the pitch of the buffer: 8 pixels of 4 bytes.
    ASSERT_TRUE(sys_test_screen_read(screen, reinterpret_cast<uint8_t *>(shown.data()), 32, 8, 4));
    // Halving the coordinates finds the source pixel: window (5, 3) must show picture (2, 1). The
    // top byte is masked off, so just the colours are compared.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(shown[y * 8 + x] & 0xFFFFFF, pattern(x / 2, y / 2) & 0xFFFFFF) << x << "," << y;
}

TEST_F(SdlScreen, APictureIsStretchedOverTheWindow)
{
    sys_screen screen = sys_screen_create(window, 4, 2);
    ASSERT_NE(screen, 0u) << sys_video_error();
    uint8_t *pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(sys_screen_lock(screen, &pixels, &pitch));
    ASSERT_NE(pixels, nullptr);
    // Four pixels of 4 bytes need at least 16; a longer row is allowed, which is why the pitch is
    // passed on to write_pattern.
    EXPECT_GE(pitch, 16);
    write_pattern(pixels, pitch);
    sys_screen_unlock(screen);
    sys_screen_present(screen);
    expect_doubled(screen);
    EXPECT_FALSE(sys_screen_lost(screen));
    sys_screen_destroy(screen);
}

TEST_F(SdlScreen, AnUpdateChangesItsRectangleAndKeepsTheRest)
{
    sys_screen screen = sys_screen_create(window, 4, 2);
    ASSERT_NE(screen, 0u) << sys_video_error();
    uint8_t *pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(sys_screen_lock(screen, &pixels, &pitch));
    write_pattern(pixels, pitch);
    sys_screen_unlock(screen);

    // A 2 x 1 rectangle from a picture 5 pixels wide, and one that reaches past the
    // picture's right and bottom edges: only its inside part is taken.
    std::vector<uint32_t> source(5 * 3, 0xFF102030u);
    // Covers pixels (1, 0) and (2, 0). The source pitch of 20 bytes belongs to the 5 pixel wide
    // picture, not to the rectangle.
    sys_screen_update(screen, 1, 0, 2, 1, reinterpret_cast<const uint8_t *>(source.data()), 5 * 4);
    // Changes the first source pixel alone. Of the 3 x 3 rectangle placed at (3, 1) just that
    // pixel falls on the screen, so a clip that started at another source pixel would show
    // 0x102030.
    source[0] = 0xFF405060u;
    sys_screen_update(screen, 3, 1, 3, 3, reinterpret_cast<const uint8_t *>(source.data()), 5 * 4);
    // Lies wholly outside, above and to the left, and must change nothing.
    sys_screen_update(screen, -2, -1, 1, 1, reinterpret_cast<const uint8_t *>(source.data()), 5 * 4);
    sys_screen_present(screen);

    std::vector<uint32_t> shown(8 * 4);
    ASSERT_TRUE(sys_test_screen_read(screen, reinterpret_cast<uint8_t *>(shown.data()), 32, 8, 4));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t want = pattern(x, y);
            if (y == 0 && (x == 1 || x == 2))
                want = 0x102030;
            if (y == 1 && x == 3)
                want = 0x405060;
            // Reads the top left pixel of each 2 x 2 block: picture (3, 1) is at index 2 * 8 + 6 =
            // 22.
            EXPECT_EQ(shown[(2 * y) * 8 + 2 * x] & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
        }
    sys_screen_destroy(screen);
}

TEST_F(SdlScreen, AnotherThreadPresentsThroughTheMainThread)
{
    sys_screen screen = 0;
    std::atomic<bool> done{false};
    sys_thread other([&] {
        screen = sys_screen_create(window, 4, 2);
        uint8_t *pixels = nullptr;
        int pitch = 0;
        // A plain condition instead of an assertion: one that returned early would leave done
        // false and the main thread looping for ever. A screen that was not created is caught
        // after the join.
        if (sys_screen_lock(screen, &pixels, &pitch)) {
            write_pattern(pixels, pitch);
            sys_screen_unlock(screen);
            sys_screen_present(screen);
        }
        done = true;
    });
    // Each idle call gives the main thread up to 5 ms to carry out what the other thread hands
    // over; without it that thread's screen calls would not be served.
    while (!done)
        sys_main_thread_idle(5);
    other.join();
    // The screen handle is not atomic, so it is read after the join.
    ASSERT_NE(screen, 0u);
    expect_doubled(screen);
    sys_screen_destroy(screen);
}

TEST_F(SdlScreen, ShowCopiesAPictureInOneStepAndLeavesOutWhatLiesPastTheScreen)
{
    sys_screen screen = sys_screen_create(window, 4, 2);
    ASSERT_NE(screen, 0u) << sys_video_error();
    // Rows 24 bytes apart (pitch wider than the picture), as a caller's buffer may have them.
    std::vector<uint8_t> picture(24 * 2, 0xEE);
    write_pattern(picture.data(), 24);
    // Each row is 16 bytes of pixels and 8 of 0xEE filling; ignoring the pitch would put filling
    // at the start of the second row. No present call follows, so showing has to reach the window
    // by itself.
    ASSERT_TRUE(sys_screen_show(screen, picture.data(), 24, 4, 2));
    expect_doubled(screen);

    // A picture larger than the screen: its top left 4 x 2 corner is shown, nothing is
    // written past the screen (the sanitizers would see it).
    std::vector<uint32_t> large(7 * 5, 0xFF0000FFu);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            large[y * 7 + x] = pattern(x, y);
    // The pitch is 28 bytes, 7 pixels of 4. The pixels outside the corner have one other colour,
    // which would be seen if the picture were scaled down instead of cut.
    ASSERT_TRUE(sys_screen_show(screen, reinterpret_cast<const uint8_t *>(large.data()), 28, 7, 5));
    expect_doubled(screen);

    // Each row spoils one argument and keeps the others valid, so a refusal can be put down to
    // that argument.
    struct refusal {
        const char *what;
        sys_screen screen;
        const uint8_t *pixels;
        int width, height;
    } refusals[] = {
        {"no such screen", 12345, picture.data(), 4, 2},
        {"no pixels", screen, nullptr, 4, 2},
        {"no width", screen, picture.data(), 0, 2},
        {"no height", screen, picture.data(), 4, 0},
    };
    for (const refusal &r : refusals)
        EXPECT_FALSE(sys_screen_show(r.screen, r.pixels, 24, r.width, r.height)) << r.what;
    expect_doubled(screen); // the refusals changed nothing
    sys_screen_destroy(screen);
    // The old handle must be refused once its screen is destroyed.
    EXPECT_FALSE(sys_screen_show(screen, picture.data(), 24, 4, 2));
}

TEST_F(SdlScreen, MissingScreensAndWindowsRefuse)
{
    // Start values that are neither null nor 0, so the checks below prove that a refused lock
    // clears both outputs.
    uint8_t *pixels = reinterpret_cast<uint8_t *>(this);
    int pitch = 7;
    EXPECT_FALSE(sys_screen_lock(12345, &pixels, &pitch));
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(pitch, 0);
    sys_screen_present(12345); // nothing
    EXPECT_FALSE(sys_screen_restore(12345));
    EXPECT_EQ(sys_screen_create(window, 0, 2), 0u);
    EXPECT_EQ(sys_screen_create(98765, 4, 2), 0u);

    // A screen goes with its window.
    sys_screen screen = sys_screen_create(window, 4, 2);
    ASSERT_NE(screen, 0u);
    EXPECT_TRUE(sys_window_exists(window));
    // The screen is not destroyed first: its handle has to stop working along with the window.
    sys_window_destroy(window);
    EXPECT_FALSE(sys_window_exists(window));
    EXPECT_FALSE(sys_screen_lock(screen, &pixels, &pitch));
    EXPECT_FALSE(sys_window_exists(0));
}

TEST_F(SdlScreen, CursorIsGivenRelativeToTheWindow)
{
    // The cursor stays where it is: moving the window by (10, 5) moves it by (-10, -5)
    // relative to the window.
    sys_window_place(window, 30, 20, 8, 4);
    // The cursor's own position under the driver is unknown, so the test compares the difference
    // between two readings.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(sys_cursor_in_window(window, &x0, &y0));
    sys_window_place(window, 40, 25, 8, 4);
    ASSERT_TRUE(sys_cursor_in_window(window, &x1, &y1));
    EXPECT_EQ(x1 - x0, -10);
    EXPECT_EQ(y1 - y0, -5);

    // Unlike a refused lock, a refused cursor query leaves the caller's values as they were.
    int x = 7, y = 9;
    EXPECT_FALSE(sys_cursor_in_window(0, &x, &y));
    EXPECT_FALSE(sys_cursor_in_window(98765, &x, &y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST_F(SdlScreen, RestoreMakesTheScreenAnew)
{
    sys_screen screen = sys_screen_create(window, 4, 2);
    ASSERT_NE(screen, 0u);
    // The handle stays the same across the restore, but the picture is drawn again afterwards,
    // since nothing here relies on the old pixels being kept.
    EXPECT_TRUE(sys_screen_restore(screen));
    EXPECT_FALSE(sys_screen_lost(screen));
    uint8_t *pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(sys_screen_lock(screen, &pixels, &pitch));
    write_pattern(pixels, pitch);
    sys_screen_unlock(screen);
    sys_screen_present(screen);
    expect_doubled(screen);
}

TEST_F(SdlScreen, APresentWaitsForTheVerticalBlankWhenAsked)
{
    sys_screen screen = sys_screen_create(window, 4, 2);
    ASSERT_NE(screen, 0u);
    // Waiting is off for a new screen and has to be asked for.
    EXPECT_FALSE(sys_screen_waits_vblank(screen));
    EXPECT_TRUE(sys_screen_wait_vblank(screen, true));
    EXPECT_TRUE(sys_screen_waits_vblank(screen));
    EXPECT_TRUE(sys_screen_restore(screen));
    EXPECT_TRUE(sys_screen_waits_vblank(screen)) << "the screen made anew forgot the wait";
    EXPECT_TRUE(sys_screen_wait_vblank(screen, false));
    EXPECT_FALSE(sys_screen_waits_vblank(screen));
    EXPECT_FALSE(sys_screen_wait_vblank(12345, true));
    EXPECT_FALSE(sys_screen_waits_vblank(12345));
}

TEST_F(SdlScreen, FullScreenOnlyOnDisplaysThatExist)
{
    ASSERT_GE(sys_display_count(), 1);
    EXPECT_TRUE(sys_window_enter_fullscreen(window, 0, 640, 480)) << sys_video_error();
    sys_window_leave_fullscreen(window);
    // Displays count from 0, so the count itself is the first number that does not exist.
    EXPECT_FALSE(sys_window_enter_fullscreen(window, sys_display_count(), 640, 480));
    EXPECT_FALSE(sys_window_enter_fullscreen(window, -1, 640, 480));
    EXPECT_FALSE(sys_window_enter_fullscreen(window, 0, 100000, 100000)); // no mode that large
    EXPECT_FALSE(sys_window_enter_fullscreen(98765, 0, 640, 480));
}

TEST_F(SdlScreen, IdleReturnsAfterItsTimeWithoutWork)
{
    const uint32_t start = sys_milliseconds();
    sys_main_thread_idle(20);
    // The unsigned difference stays right even if the millisecond counter wraps during the wait.
    EXPECT_GE(sys_milliseconds() - start, 20u);
}

void on_screen_window(const sys_event &ev, void *context)
{
    static_cast<std::vector<sys_event> *>(context)->push_back(ev);
}

TEST_F(SdlScreen, ATerminationSignalBecomesTheCloseRequestOfNoWindow)
{
    // Raised only when the window system handles it: the default would end the tests.
    void (*handler)(int) = std::signal(SIGTERM, SIG_DFL);
    // The current handler can be read only by replacing it, so it is put back at once, before the
    // signal is raised.
    std::signal(SIGTERM, handler);
    ASSERT_NE(handler, SIG_DFL) << "the window system did not take SIGTERM";
    ASSERT_NE(handler, SIG_ERR);
    std::raise(SIGTERM);
    std::vector<sys_event> seen;
    // Null is passed for the key and room callbacks: window events alone matter here, and none is
    // to be held back.
    sys_events_pump({nullptr, on_screen_window, nullptr, &seen});
    bool closed = false;
    for (const sys_event &ev : seen)
        closed = closed || (ev.kind == sys_event_kind::close && ev.window == 0);
    EXPECT_TRUE(closed);
}

// Uses no fixture, so video is not running: the fixture's TearDown stops it after each test. The
// count is then -1, which tells a stopped window system from one without displays.
TEST(SdlStopped, NoDisplaysBeforeTheWindowSystemStarts)
{
    EXPECT_EQ(sys_display_count(), -1);
    EXPECT_FALSE(sys_window_exists(1));
    EXPECT_EQ(sys_screen_create(1, 4, 2), 0u);
}

} // namespace
