// The window system on a bare X server: full screen without a window manager, and an X
// server that goes away under a running program. Each test starts a virtual X display of its
// own (Xvfb), on which no window manager and no other program's window runs, and ends it.
#include "platform/gl.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Last: the X library's names (None, Bool, Status...) are macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char **environ;

namespace {

// An Xvfb of 1920 x 1080 on the first free display number, which it names once it accepts
// connections.
class virtual_display {
public:
    virtual_display()
    {
        int number_pipe[2];
        if (pipe(number_pipe) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, number_pipe[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char *argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr};
        if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ) != 0)
            server_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(number_pipe[1]);
        number_pipe_ = number_pipe[0];
        // The number comes as a line, maybe in more than one write; the pipe stays open for
        // as long as the server runs (a write into a closed pipe ends it).
        std::string text;
        char c = 0;
        pollfd ready{number_pipe_, POLLIN, 0};
        while (server_ != 0 && poll(&ready, 1, 20000) == 1 && read(number_pipe_, &c, 1) == 1 && c != '\n')
            text += c;
        if (c == '\n' && !text.empty())
            name_ = ":" + text;
    }
    ~virtual_display() { end(); }

    // The display's name (":5"), empty when no server could start.
    const std::string &name() const { return name_; }

    // Ends the server and waits for it.
    void end()
    {
        if (server_ != 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
            server_ = 0;
        }
        if (number_pipe_ >= 0)
            close(number_pipe_);
        number_pipe_ = -1;
    }

private:
    pid_t server_ = 0;
    int number_pipe_ = -1;
    std::string name_;
};

bool xvfb_installed()
{
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// The window system started on a display of the test's own, stopped at the end.
class BareXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb_installed())
            GTEST_SKIP() << "no Xvfb for a virtual X display";
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        // A window system left running on the shared display by an earlier test of the same
        // program stops first, so that it starts on this one.
        sys_video_quit();
        if (const char *d = std::getenv("DISPLAY"))
            saved_display = d;
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
    }
    void TearDown() override
    {
        sys_video_quit();
        if (saved_display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", saved_display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
    }

    // Pumps the window system for ms milliseconds, counting close requests of no window.
    void pump_for(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            sys_events_pump(sink);
            sys_main_thread_idle(5);
        }
    }

    static void on_window(const sys_event &ev, void *context)
    {
        if (ev.kind == sys_event_kind::close && ev.window == 0)
            ++*static_cast<int *>(context);
    }
    static bool room(void *) { return true; }

    virtual_display display;
    std::string saved_display;
    int closes_of_no_window = 0;
    sys_event_sink sink{nullptr, on_window, room, &closes_of_no_window};
};

// The colour of the root window's pixel (x, y), as 0xRRGGBB, read through a connection of
// the test's own.
class screen_reader {
public:
    explicit screen_reader(const std::string &name) : x_(XOpenDisplay(name.c_str())) {}
    ~screen_reader()
    {
        if (x_)
            XCloseDisplay(x_);
    }
    bool ok() const { return x_ != nullptr; }
    uint32_t pixel(int x, int y) const
    {
        XImage *image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFFu;
        const auto value = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return value;
    }

private:
    Display *x_;
};

// Blocks that are left to the process's end, which the leak check is told about: with its
// server gone the window system is not closed (closing waits for the server's answer).
struct [[maybe_unused]] leaks_left_on_purpose {
#if defined(__SANITIZE_ADDRESS__)
    leaks_left_on_purpose() { __lsan_disable(); }
    ~leaks_left_on_purpose() { __lsan_enable(); }
#endif
};

TEST_F(BareXServer, FullScreenCoversTheDisplayAndShowsThePicture)
{
    // As the output window starts: hidden, a point in the corner.
    const sys_window window = sys_window_create("full", 0, 0, 1, 1,
                                                sys_window_hidden | sys_window_borderless | sys_window_topmost);
    ASSERT_NE(window, 0u) << sys_video_error();
    ASSERT_TRUE(sys_window_enter_fullscreen(window, 0, 1280, 720)) << sys_video_error();
    // The display has one mode, 1920 x 1080; the 1280 x 720 picture is stretched over it.
    const sys_screen screen = sys_screen_create(window, 1280, 720);
    ASSERT_NE(screen, 0u) << sys_video_error();
    constexpr uint32_t left = 0x3366AA, right = 0xCC8811;

    screen_reader reader(display.name());
    ASSERT_TRUE(reader.ok());
    const int probes[][3] = {{8, 8, 0},       {1911, 8, 1},   {8, 1071, 0},
                             {1911, 1071, 1}, {940, 540, 0}, {980, 540, 1}};
    bool shown = false;
    for (int round = 0; round < 100 && !shown; ++round) {
        uint8_t *pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(sys_screen_lock(screen, &pixels, &pitch));
        for (int y = 0; y < 720; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(pixels + static_cast<size_t>(y) * pitch);
            for (int x = 0; x < 1280; ++x)
                row[x] = 0xFF000000u | (x < 640 ? left : right);
        }
        sys_screen_unlock(screen);
        sys_screen_present(screen);
        pump_for(20);
        shown = true;
        for (const auto &p : probes)
            shown = shown && reader.pixel(p[0], p[1]) == (p[2] ? right : left);
    }
    for (const auto &p : probes)
        EXPECT_EQ(reader.pixel(p[0], p[1]), p[2] ? right : left) << p[0] << "," << p[1];
    sys_screen_destroy(screen);
    sys_window_destroy(window);
}

TEST_F(BareXServer, AServerThatGoesAwayAsksTheProgramToEndAndNothingWaitsForIt)
{
    leaks_left_on_purpose main_thread_allocations;
    const sys_window shown = sys_window_create("shown", 0, 0, 64, 64, 0);
    ASSERT_NE(shown, 0u);
    const sys_screen screen = sys_screen_create(shown, 64, 64);
    ASSERT_NE(screen, 0u);
    const sys_window gl_window = sys_window_create("gl", 0, 0, 320, 180, sys_window_hidden | sys_window_opengl);
    ASSERT_NE(gl_window, 0u);

    // A second thread draws and shows OpenGL frames as the core thread does, then asks the
    // main thread about a window; neither may wait for ever once the server is gone. The
    // drawer holds still while the server ends and until the main thread has seen it go:
    // Mesa's software driver, drawing after the server has gone but before anyone noticed,
    // asks for the window's size, takes the failed answer's unset numbers as the size and
    // may clear a buffer of any size, for seconds. The program's watch ends the process in
    // that case; this test is about the orderly way out.
    std::atomic<bool> hold{false}, held{false}, stop{false}, finished{false}, window_seen{true};
    std::atomic<int> frames{0};
    sys_thread drawer([&] {
        leaks_left_on_purpose drawer_allocations;
        sys_gl_context context = sys_gl_context_create(gl_window);
        while (context && !stop && !sys_video_lost()) {
            if (hold) {
                held = true;
                sys_sleep_ms(1);
                continue;
            }
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            sys_gl_swap(context);
            ++frames;
        }
        sys_gl_context_destroy(context);
        window_seen = sys_window_exists(shown);
        finished = true;
    });
    for (int i = 0; i < 400 && frames < 3; ++i)
        pump_for(5);
    ASSERT_GE(frames, 3) << "no OpenGL frames before the server went away";
    hold = true;
    while (!held && !finished)
        pump_for(1);

    display.end();
    for (int i = 0; i < 600 && !(closes_of_no_window > 0 && finished); ++i) {
        if (closes_of_no_window > 0)
            hold = false;
        uint8_t *pixels = nullptr;
        int pitch = 0;
        if (sys_screen_lock(screen, &pixels, &pitch)) {
            sys_screen_unlock(screen);
            sys_screen_present(screen);
        }
        pump_for(5);
    }
    stop = true;
    drawer.join();

    EXPECT_TRUE(sys_video_lost());
    EXPECT_GT(closes_of_no_window, 0); // as an interrupt asks
    EXPECT_TRUE(finished);
    EXPECT_FALSE(window_seen);
    // Window calls report failure at once.
    EXPECT_EQ(sys_window_create("late", 0, 0, 8, 8, 0), 0u);
    uint8_t *pixels = nullptr;
    int pitch = 0;
    EXPECT_FALSE(sys_screen_lock(screen, &pixels, &pitch));
    EXPECT_FALSE(sys_window_exists(shown));
    sys_window_destroy(shown);
    // TearDown's sys_video_quit returns, and the process is not ended afterwards.
}

} // namespace
