// The splash: its arithmetic, the loader's delay, and putting it up, painting and taking it
// down under SDL's dummy video driver with pictures from a data folder of the test's own.
#include "app/shell.h"
#include "app/splash.h"

#include "core/config.h"
#include "core/memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x11_fixture.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

TEST(SplashArithmetic, SumsFoldBackBelow256)
{
    const int cases[][2] = {{0, 0}, {200, 200}, {255, 255}, {256, 255}, {300, 211}, {511, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(splash_fold(c[0]), c[1]) << c[0];
}

TEST(SplashArithmetic, TheMaskDarkensTheCapture)
{
    std::vector<uint8_t> capture(splash_bytes), mask(splash_pixel_count), background(splash_bytes, 0x77);
    // (capture byte, mask byte, expected c x m / 256 rounded down)
    const int cases[][3] = {{200, 255, 199}, {200, 0, 0}, {200, 128, 100}, {255, 255, 254}, {1, 255, 0}};
    for (int k = 0; k < 5; ++k) {
        capture[3 * k] = capture[3 * k + 1] = capture[3 * k + 2] = static_cast<uint8_t>(cases[k][0]);
        mask[k] = static_cast<uint8_t>(cases[k][1]);
    }
    splash_mask_background(background.data(), capture.data(), mask.data());
    for (int k = 0; k < 5; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(background[3 * k + c], cases[k][2]) << k;
    EXPECT_EQ(background[3 * 5], 0); // capture 0
}

TEST(SplashArithmetic, TheFirst64RowsGetTheSplashTwice)
{
    std::vector<uint8_t> background(splash_bytes, 100), splash(splash_pixel_count * 4, 0), mask(splash_pixel_count, 0);
    std::vector<uint8_t> dib(splash_bytes), rows(splash_top_pixels * 3, 0x55);
    struct compose_case {
        int pixel;
        uint8_t splash, mask;
        uint8_t expected;
    } cases[] = {
        {0, 200, 128, 200},                        // fold(100 + 200) = 211, + 100 = 311 -> 200
        {100, 155, 255, 102},                      // 255, + 155 x 255 / 256 = 154: 409 -> 102
        {splash_top_pixels - 1, 20, 0, 120},       // the last pixel of row 63: mask 0 adds nothing
        {splash_top_pixels, 200, 255, 211},        // row 64: the splash once only
        {splash_pixel_count - 1, 155, 255, 255},   // 100 + 155
    };
    for (const compose_case &c : cases) {
        for (int b = 0; b < 3; ++b)
            splash[4 * c.pixel + b] = c.splash;
        splash[4 * c.pixel + 3] = 9; // A is ignored
        mask[c.pixel] = c.mask;
    }
    splash_compose(dib.data(), background.data(), splash.data(), mask.data(), rows.data());
    for (const compose_case &c : cases)
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(dib[3 * c.pixel + b], c.expected) << c.pixel;
    EXPECT_EQ(dib[3 * 5], 100); // no splash there: the background alone
    EXPECT_EQ(rows[0], 200);    // the top rows as 24-bit pixels
    EXPECT_EQ(rows[3 * (splash_top_pixels - 1)], 20);
}

class LoaderDelay : public ::testing::Test {
protected:
    void SetUp() override { config_table = config_store{}; }
    void TearDown() override { config_table = config_store{}; }
};

TEST_F(LoaderDelay, ComesFromTheLoaderPriority)
{
    EXPECT_EQ(loader_frame_delay(), 26u);
    const struct {
        const char *line;
        uint32_t delay;
    } cases[] = {{"loader_priority=0", 1},  {"loader_priority=1", 26}, {"loader_priority=20", 501},
                 {"loader_priority=25", 501}, {"loader_priority=-3", 1}};
    for (const auto &c : cases) {
        config_table = config_store{};
        config_add_line(c.line);
        EXPECT_EQ(loader_frame_delay(), c.delay) << c.line;
    }
}

// ---- Up and down ----------------------------------------------------------------------------

// A 32-bit TGA of w x h whose picture row r, column x is (B r, G x & 0x7F, R 0x10).
std::vector<uint8_t> splash_file(int w, int h)
{
    std::vector<uint8_t> body;
    for (int k = 0; k < h; ++k) {
        const int r = h - 1 - k; // rows are stored bottom-up
        for (int x = 0; x < w; ++x) {
            body.push_back(static_cast<uint8_t>(r));
            body.push_back(static_cast<uint8_t>(x & 0x7F));
            body.push_back(0x10);
            body.push_back(255);
        }
    }
    return tga_file(2, 32, static_cast<uint16_t>(w), static_cast<uint16_t>(h), body);
}

std::vector<uint8_t> mask_file(int w, int h)
{
    return tga_file(3, 8, static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                    std::vector<uint8_t>(static_cast<size_t>(w) * h, 128));
}

class SplashWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
        config_table = config_store{};
        shell_state_reset();
        sys_desktop_size(&shell_state.desktop_width, &shell_state.desktop_height);
    }
    void TearDown() override
    {
        splash_stop();
        config_table = config_store{};
        io_error_flag = 0;
        shell_state_reset();
        sys_video_quit();
    }
    void expect_skipped()
    {
        EXPECT_EQ(splash_state.shown, 0);
        EXPECT_FALSE(splash_state.loader.joinable());
        EXPECT_EQ(splash_state.window, 0u);
        EXPECT_EQ(splash_state.splash.pixels, nullptr);
        EXPECT_EQ(splash_state.mask.pixels, nullptr);
    }
    // A channel of screen row y whose picture value is v, while the background is black:
    // picture row 255 - y, whose rows 0..63 get v once more at half weight (mask 128).
    static uint32_t shown_channel(int y, int v)
    {
        return static_cast<uint32_t>(255 - y < 64 ? splash_fold(v + v * 128 / 256) : v);
    }
    // Serves the loader's paints until the window shows the splash over black.
    bool wait_for_splash()
    {
        std::vector<uint32_t> shown(splash_pixel_count);
        for (int tries = 0; tries < 400; ++tries) {
            sys_main_thread_idle(5);
            if (!sys_test_screen_read(splash_state.screen, reinterpret_cast<uint8_t *>(shown.data()),
                                      splash_width * 4, splash_width, splash_height))
                continue;
            bool all = true;
            for (int y = 0; y < splash_height && all; y += 5)
                for (int x = 0; x < splash_width && all; x += 7) {
                    const uint32_t expected = shown_channel(y, 0x10) << 16 | shown_channel(y, x & 0x7F) << 8 |
                                              shown_channel(y, 255 - y);
                    all = (shown[y * splash_width + x] & 0xFFFFFF) == expected;
                }
            if (all)
                return true;
        }
        return false;
    }
    temp_folder folder;
};

TEST_F(SplashWindow, MissingOrMisfitPicturesSkipTheSplash)
{
    struct skip_case {
        const char *name;
        std::vector<uint8_t> splash, mask;
    } cases[] = {
        {"no pictures", {}, {}},
        {"no mask", splash_file(384, 256), {}},
        {"narrow splash", splash_file(383, 256), mask_file(384, 256)},
        {"low mask", splash_file(384, 256), mask_file(384, 255)},
        {"mask in colour", splash_file(384, 256), splash_file(384, 256)},
        {"splash in grey", mask_file(384, 256), mask_file(384, 256)},
    };
    for (const skip_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("dat");
        if (!c.splash.empty())
            temp_folder::write("dat/wendarolith/splash.tga", c.splash);
        if (!c.mask.empty())
            temp_folder::write("dat/wendarolith/splash_mask.tga", c.mask);
        splash_start();
        expect_skipped();
        splash_stop(); // nothing to stop
        splash_abort_cleanup();
        splash_background_reset();
        EXPECT_EQ(splash_state.background_reset, 0);
    }
}

TEST_F(SplashWindow, ShownWhileTheLoaderPaintsAndGoneAfterTheStop)
{
    temp_folder::write("dat/wendarolith/splash.tga", splash_file(384, 256));
    temp_folder::write("dat/wendarolith/splash_mask.tga", mask_file(384, 256));
    config_add_line("loader_priority=0"); // a paint every millisecond
    splash_start();
    ASSERT_EQ(splash_state.shown, 1);
    ASSERT_NE(splash_state.screen, 0u);
    EXPECT_EQ(splash_state.x, (shell_state.desktop_width - 384) / 2);
    EXPECT_EQ(splash_state.y, (shell_state.desktop_height - 256) / 2);
    EXPECT_TRUE(wait_for_splash());

    const sys_window window = splash_state.window;
    std::atomic<bool> stopped{false};
    sys_thread core([&] {
        splash_stop();
        stopped = true;
    });
    while (!stopped)
        sys_main_thread_idle(5);
    core.join();
    EXPECT_EQ(splash_state.done, 1);
    EXPECT_EQ(splash_state.shown, 0);
    EXPECT_FALSE(splash_state.loader.joinable());
    EXPECT_FALSE(sys_window_exists(window));
    EXPECT_NE(splash_state.background, nullptr); // kept until the program ends
}

TEST_F(SplashWindow, TheBackgroundResetBlacksOutTheNextPaint)
{
    temp_folder::write("dat/wendarolith/splash.tga", splash_file(384, 256));
    temp_folder::write("dat/wendarolith/splash_mask.tga", mask_file(384, 256));
    config_add_line("loader_priority=0");
    splash_start();
    ASSERT_EQ(splash_state.shown, 1);
    splash_background_reset();
    EXPECT_TRUE(wait_for_splash());
    for (int tries = 0; tries < 400 && splash_state.background_reset != 0; ++tries)
        sys_main_thread_idle(5);
    EXPECT_EQ(splash_state.background_reset, 0);
}

TEST_F(SplashWindow, TheAbortTakesTheSplashDownOnTheMainThread)
{
    temp_folder::write("dat/wendarolith/splash.tga", splash_file(384, 256));
    temp_folder::write("dat/wendarolith/splash_mask.tga", mask_file(384, 256));
    splash_start();
    ASSERT_EQ(splash_state.shown, 1);
    const sys_window window = splash_state.window;
    splash_abort_cleanup();
    EXPECT_EQ(splash_state.done, 1);
    EXPECT_EQ(splash_state.shown, 0);
    EXPECT_FALSE(sys_window_exists(window));
    splash_stop(); // the core's stop afterwards only joins the finished thread
    EXPECT_FALSE(splash_state.loader.joinable());
}

// ---- Over the desktop ------------------------------------------------------------------------

// On a virtual X display of the test's own whose root window shows a pattern.
class SplashOverTheDesktop : public x11_test {
protected:
    void SetUp() override
    {
        x11_test::SetUp();
        if (!set_up())
            return;
        config_table = config_store{};
        shell_state_reset();
        sys_desktop_size(&shell_state.desktop_width, &shell_state.desktop_height);
        temp_folder::write("dat/wendarolith/splash.tga", splash_file(384, 256));
        temp_folder::write("dat/wendarolith/splash_mask.tga", mask_file(384, 256));
        x.draw_root_pattern();
    }
    void TearDown() override
    {
        splash_stop();
        config_table = config_store{};
        io_error_flag = 0;
        shell_state_reset();
        x11_test::TearDown();
    }
    // Pixel (column, row) of the splash as it must show over the pattern, row 0 at the top: the
    // desktop halved by the mask (128), plus the picture's row 255 - row (blue that row,
    // green column & 0x7F, red 0x10), its first 64 rows once more at half weight; every sum
    // folded back below 256.
    uint32_t expected(int column, int row) const
    {
        auto fold = [](int s) { return s <= 255 ? s : 511 - s; };
        const uint32_t desktop = root_pattern(splash_state.x + column, splash_state.y + row);
        const int picture_row = 255 - row;
        const int picture[3] = {picture_row, column & 0x7F, 0x10};
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            int v = fold(static_cast<int>((desktop >> (8 * c)) & 0xFF) * 128 / 256 + picture[c]);
            if (picture_row < 64)
                v = fold(v + picture[c] * 128 / 256);
            out |= static_cast<uint32_t>(v) << (8 * c);
        }
        return out;
    }
    // Serves the loader's paints until the display shows want over the splash's place.
    bool wait_for(const std::function<uint32_t(int, int)> &want)
    {
        for (int tries = 0; tries < 400; ++tries) {
            sys_main_thread_idle(5);
            const std::vector<uint32_t> shown = x.read_screen(splash_state.x, splash_state.y, 384, 256);
            bool all = true;
            for (int row = 0; row < 256 && all; ++row)
                for (int column = 0; column < 384 && all; ++column)
                    all = shown[static_cast<size_t>(row) * 384 + column] == want(column, row);
            if (all)
                return true;
        }
        return false;
    }
    temp_folder folder;
};

TEST_F(SplashOverTheDesktop, ShowsTheDesktopUnderItAndLeavesItAsItWas)
{
    config_add_line("loader_priority=0");
    splash_start();
    ASSERT_EQ(splash_state.shown, 1);
    EXPECT_EQ(splash_state.x, (1920 - 384) / 2);
    EXPECT_EQ(splash_state.y, (1080 - 256) / 2);
    EXPECT_FALSE(sys_screen_waits_vblank(splash_state.screen));
    EXPECT_TRUE(wait_for([&](int column, int row) { return expected(column, row); }))
        << "the splash does not show the desktop under it";
    const int32_t x0 = splash_state.x, y0 = splash_state.y;
    splash_stop();
    EXPECT_TRUE(wait_for([&](int column, int row) { return root_pattern(x0 + column, y0 + row); }))
        << "the desktop does not show again after the splash";
}

} // namespace
