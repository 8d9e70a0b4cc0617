// The core thread: the frame-rate limiter, the display set-up with its retries, the
// presentation with its re-creation of failed outputs, the windowed GUI, and the whole
// thread from start-up to shut-down with recorders in place of the engine.
#include "tests/app/display_fake.h"

#include "app/core_thread.h"
#include "app/render_workers.h"
#include "app/shell.h"
#include "app/shell_links.h"

#include "core/config.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/log.h"
#include "core/memory.h"
#include "engine/clock.h"
#include "faders/maps.h"
#include "gui/gui.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- Limiter --------------------------------------------------------------------------------

uint32_t fake_now = 0;
// Lets a test prove that a switched-off limiter does not even look at the clock.
int clock_reads = 0;
// Every reading moves the time on by 1 ms, so a loop that waits on the clock ends after a known
// number of readings and no real time passes.
uint32_t ticking_clock()
{
    ++clock_reads;
    return fake_now++;
}

// The limiter works on the global core_loop and engine_settings, so both are reset on each side of
// a test. The time starts at 5000, further from the zero mark than the longest period tried, 1000
// ms, so that a first wait ends at its first reading.
class Limiter : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_loop_reset();
        core_loop.clock = ticking_clock;
        engine_settings = {};
        fake_now = 5000;
        clock_reads = 0;
    }
    void TearDown() override
    {
        core_loop_reset();
        engine_settings = {};
    }
};

TEST_F(Limiter, EachFrameLastsAtLeastThePeriod)
{
    // Frames a second and the period in ms, 1000 / fps rounded down: 60 gives 16 and 99 gives 10.
    const int32_t cases[][2] = {{50, 20}, {60, 16}, {99, 10}, {1, 1000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        core_loop_reset();
        core_loop.clock = ticking_clock;
        engine_settings.fps_max = c[0];
        fake_now = 5000;
        frame_limiter_wait(); // the first frame never waits: the mark starts at 0
        EXPECT_EQ(core_loop.limiter_mark, 5000u);
        frame_limiter_wait();
        // The mark is the reading that ended the wait: at 50 frames a second the readings run on
        // from 5001 until 5020 is a full period after 5000.
        EXPECT_EQ(core_loop.limiter_mark, 5000u + static_cast<uint32_t>(c[1]));
        fake_now += 3 * c[1]; // a frame longer than the period starts the next at once
        const uint32_t late = fake_now;
        // The new mark is the late reading itself, not a multiple of the period, so lost time is
        // not made up by shorter frames. At 50 frames a second the mark goes from 5020 to 5081.
        frame_limiter_wait();
        EXPECT_EQ(core_loop.limiter_mark, late);
    }
}

TEST_F(Limiter, SwitchesThatTurnItOff)
{
    // The first pass sets fps25, the second fps_nolimit, each with a valid fps_max that would make
    // the limiter wait.
    for (int which = 0; which < 2; ++which) {
        engine_settings = {};
        engine_settings.fps_max = 50;
        (which == 0 ? engine_settings.fps25 : engine_settings.fps_nolimit) = 1;
        clock_reads = 0;
        frame_limiter_wait();
        frame_limiter_wait();
        EXPECT_EQ(clock_reads, 0);
        EXPECT_EQ(core_loop.limiter_mark, 0u);
    }
}

// ---- Display set-up and presentation ----------------------------------------------------------

class CoreDisplays : public ::testing::Test {
protected:
    // Both display roles start at -1, none, so that each test turns on just the displays it is
    // about. The output mode equals the render size, 64 x 32.
    void SetUp() override
    {
        engine_settings = {};
        engine_settings.display_primary = -1;
        engine_settings.display_secondary = -1;
        engine_settings.output_width = 64;
        engine_settings.output_height = 32;
        engine_settings.scanline_end = 31;
        gui_state = {};
        shell_state_reset();
        // A made-up window number, looked for again in the display's record.
        shell_state.output_window = 9;
        core_loop_reset();
        engine_clock.now_ms = 0;
        saved_output = output_frame;
        frame.assign(64 * 33, 0x00123456);
        output_frame = frame.data();
    }
    void TearDown() override
    {
        // The frame belongs to the fixture and goes with it, so the global pointer must not be
        // left on it.
        output_frame = saved_output;
        engine_settings = {};
        shell_state_reset();
        core_loop_reset();
        gui_window_surface = {};
    }
    // The members from here on are made before SetUp and destroyed after TearDown, so the render
    // size and the fake displays are in place during both.
    render_size_scope size{64, 32};
    fake_display_scope fake;
    log_capture log;
    std::vector<uint32_t> frame;
    uint32_t *saved_output = nullptr;
};

TEST_F(CoreDisplays, APrimaryOutputIsMadeAtTheOutputMode)
{
    engine_settings.display_primary = 0;
    displays_setup();
    EXPECT_EQ(shell_state.displays_ready, 1);
    EXPECT_TRUE(log.has("> display(s) init <"));
    EXPECT_TRUE(log.has("> primary < output: 64 32"));
    display_device *d = display_list_get(&displays, 0);
    ASSERT_NE(d, nullptr);
    // Role 0 makes the display an output, drawn by the output's callback; role 1, used in later
    // tests, makes it a GUI display.
    EXPECT_EQ(d->draw, output_draw_callback);
    EXPECT_NE(d->back_buffer, 0u);
    EXPECT_EQ(d->window, 9u);
    EXPECT_EQ(engine_settings.display_primary, 0);
}

TEST_F(CoreDisplays, FailedAttemptsRetryAtHeight800ThenAt1440x900)
{
    // One row of the table: what the fake display refuses, and the role, mode and last log line
    // that must come of it. A role of -1 means that the set-up gave the display up.
    struct retry_case {
        const char *name;
        // Null keeps the answer a new fake_display_scope gives.
        std::function<bool(int32_t, int32_t)> mode_ok;
        // There are three attempts, so three failures use them all up while two still let the last
        // one succeed.
        int create_primary_failures;
        int8_t role;
        int32_t width, height;
        const char *last_line;
    } cases[] = {
        {"second attempt", [](int32_t, int32_t h) { return h == 800; }, 0, 0, 64, 800, "> primary < output: 64 800"},
        {"third attempt", [](int32_t w, int32_t) { return w == 1440; }, 0, 0, 1440, 900, "> primary < output: 1440 900"},
        {"never", [](int32_t, int32_t) { return false; }, 0, -1, 1440, 900, "> primary < can't init"},
        {"surfaces never", nullptr, 3, -1, 1440, 900, "> primary < can't init createSurfaces"},
        {"surfaces at last", nullptr, 2, 0, 1440, 900, "> primary < output: 1440 900"},
    };
    for (const retry_case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case, inside the fixture's own, so that no failure count or mode
        // rule carries over.
        fake_display_scope again;
        if (c.mode_ok)
            fake_world.mode_ok = c.mode_ok;
        fake_world.create_primary_failures = c.create_primary_failures;
        engine_settings.display_primary = 0;
        // The retries write the mode they try into the settings, so each case has to put the first
        // mode back.
        engine_settings.output_width = 64;
        engine_settings.output_height = 32;
        log.clear();
        displays_setup();
        EXPECT_EQ(engine_settings.display_primary, c.role);
        EXPECT_EQ(engine_settings.output_width, c.width);
        EXPECT_EQ(engine_settings.output_height, c.height);
        EXPECT_EQ(log.lines().back(), c.last_line);
        // Set even when no output came up: it tells that the devices were enumerated, not that one
        // works. The test with a failed enumeration finds 0 here.
        EXPECT_EQ(shell_state.displays_ready, 1);
    }
}

TEST_F(CoreDisplays, ASecondaryNeedsASecondDevice)
{
    engine_settings.display_secondary = 0;
    fake_world.monitors = 1;
    displays_setup();
    EXPECT_TRUE(log.has("DISPLAY_SECONDARY: no dual-head graphics card"));
    // The role is taken back, so that later code does not look for a second display.
    EXPECT_EQ(engine_settings.display_secondary, -1);

    // Starts again with a fresh fake, this time with two monitors, and the same setting now holds.
    fake_display_scope two;
    fake_world.monitors = 2;
    engine_settings.display_secondary = 0;
    displays_setup();
    EXPECT_EQ(engine_settings.display_secondary, 0);
    EXPECT_TRUE(log.has("> secondary < output: 64 32"));
    EXPECT_NE(display_list_get(&displays, 1)->back_buffer, 0u);
}

TEST_F(CoreDisplays, AFailedEnumerationLeavesTheDisplaysUnset)
{
    engine_settings.display_primary = 0;
    fake_world.enumerate_result = display_fail;
    displays_setup();
    EXPECT_EQ(shell_state.displays_ready, 0);
    // Also shows that frame_present may be called with no display set up, although the primary's
    // role was asked for.
    frame_present(); // no record: nothing presented, nothing re-created
    EXPECT_FALSE(log.has("recreate output"));
}

TEST_F(CoreDisplays, AGuiDisplayInRunModeHasNoSizeAndEndsWithRoleNone)
{
    engine_settings.display_primary = 1; // GUI display size 0 x 0 in run mode
    displays_setup();
    // The size comes from gui_state's display size, which the fixture clears; the test of the
    // released displays sets it and gets its GUI display.
    EXPECT_TRUE(log.has("> primary < gui: 0 0"));
    EXPECT_TRUE(log.has("> primary < can't init"));
    EXPECT_EQ(engine_settings.display_primary, -1);
}

TEST_F(CoreDisplays, AFailingOutputIsRecreatedAtMostOnceIn250Ms)
{
    engine_settings.display_primary = 0;
    engine_settings.display_secondary = 0;
    fake_world.monitors = 2;
    displays_setup();
    ASSERT_EQ(engine_settings.display_secondary, 0);
    // Cleared so that the count below belongs to one frame_present alone: one present for each of
    // the two outputs.
    fake_world.presents = 0;
    frame_present();
    EXPECT_EQ(fake_world.presents, 2);

    fake_world.lock_fails = true;
    // After the re-creation at 251 the next has to wait until more than 250 ms have passed: 501 is
    // exactly 250 later and does nothing, 502 is 251 later and does.
    struct when {
        int32_t now;
        bool recreated;
    } frames[] = {{100, false}, {251, true}, {400, false}, {501, false}, {502, true}};
    // The first failure is more than 250 ms after -1 only from 251 on.
    for (const when &w : frames) {
        SCOPED_TRACE(w.now);
        engine_clock.now_ms = w.now;
        fake_world.calls.clear();
        log.clear();
        frame_present();
        EXPECT_EQ(log.has("recreate output"), w.recreated);
        int objects = 0;
        // rfind with position 0 asks whether the text starts with the name, so calls logged with
        // arguments behind it count too.
        for (const std::string &call : fake_world.calls)
            objects += call.rfind("create_object", 0) == 0;
        // One decision covers both outputs: the two are made anew in the same frame, not one per
        // waiting time.
        EXPECT_EQ(objects, w.recreated ? 2 : 0); // both outputs
    }
}

TEST_F(CoreDisplays, TheSecondaryIsPresentedBeforeThePrimary)
{
    engine_settings.display_primary = 0;
    engine_settings.display_secondary = 0;
    fake_world.monitors = 2;
    displays_setup();
    ASSERT_EQ(engine_settings.display_secondary, 0);
    const uintptr_t primary = display_list_get(&displays, 0)->back_buffer;
    const uintptr_t secondary = display_list_get(&displays, 1)->back_buffer;
    // With equal buffers the order of the flips could not be told apart.
    ASSERT_NE(primary, secondary);
    fake_world.flipped.clear();
    // Two frames, to show that the order holds from frame to frame.
    frame_present();
    frame_present();
    EXPECT_EQ(fake_world.flipped, (std::vector<uintptr_t>{secondary, primary, secondary, primary}));
}

TEST_F(CoreDisplays, AGuiDisplayIsNotPresentedWhileTheDisplaysAreReleased)
{
    engine_settings.display_primary = 1;
    // The GUI display needs a size of its own here; with 0 x 0 its set-up fails and there would be
    // nothing to hold back.
    gui_state.display_width = 64;
    gui_state.display_height = 32;
    displays_setup();
    ASSERT_EQ(engine_settings.display_primary, 1);
    fake_world.presents = 0;
    // While the flag is set the frame step must leave the display alone, although its role is
    // still 1.
    shell_state.displays_released = 1;
    frame_present();
    EXPECT_EQ(fake_world.presents, 0);
    shell_state.displays_released = 0;
    fake_world.lock_fails = true; // a GUI display's failure is not re-created here
    frame_present();
    EXPECT_FALSE(log.has("recreate output"));
}

// ---- The windowed GUI ------------------------------------------------------------------------

class WindowedGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be set before sys_video_init, which picks the driver. The dummy driver of SDL needs
        // no screen, so the test runs on a machine without one.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
        shell_state_reset();
        engine_settings = {};
        engine_settings.gui_windowed = 1;
        engine_settings.display_primary = 1;
        engine_settings.display_secondary = -1;
        // Stands for the main window that exists when the GUI starts; windowed_gui_create replaces
        // it with one of its own.
        shell_state.main_window = sys_window_create(shell_title, 0, 0, 1, 1, sys_window_borderless);
        saved_output = output_frame;
        frame.resize(64 * 33);
        // The product wraps in 32 bits and spreads over the colour bits, so neighbouring pixels
        // differ and a shifted row or column shows in the comparison.
        for (int i = 0; i < 64 * 32; ++i)
            frame[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        output_frame = frame.data();
    }
    void TearDown() override
    {
        // Released while the video system still runs, since sys_video_quit below ends it.
        windowed_gui_release();
        output_frame = saved_output;
        engine_settings = {};
        gui_state = {};
        shell_state_reset();
        sys_video_quit();
    }
    render_size_scope size{64, 32};
    log_capture log;
    std::vector<uint32_t> frame;
    uint32_t *saved_output = nullptr;
};

TEST_F(WindowedGui, EachFrameShowsTheOutputFrameInTheWindow)
{
    const sys_window before = shell_state.main_window;
    windowed_gui_create();
    // Asserted, because the rest of the test reads from this surface and its window.
    ASSERT_EQ(gui_window_surface.active, 1);
    EXPECT_TRUE(log.has("> gui windowed <"));
    EXPECT_NE(shell_state.main_window, before); // made anew
    EXPECT_FALSE(sys_window_exists(before));
    EXPECT_EQ(shell_state.gui_window, shell_state.main_window);
    EXPECT_EQ(gui_state.width, 64);
    EXPECT_EQ(gui_state.height, 32);
    // The main thread gives the window the render size once the frame loop runs.
    sys_window_place(shell_state.main_window, 0, 0, 64, 32);
    frame_present();
    std::vector<uint32_t> shown(64 * 32);
    ASSERT_TRUE(sys_test_screen_read(gui_window_surface.screen, reinterpret_cast<uint8_t *>(shown.data()), 64 * 4,
                                     64, 32));
    // Only the colour bits are compared on the screen; the surface's own pixels below must equal
    // the frame in all 32 bits.
    for (int i = 0; i < 64 * 32; ++i)
        ASSERT_EQ(shown[i] & 0xFFFFFF, frame[i] & 0xFFFFFF) << i;
    EXPECT_EQ(std::memcmp(gui_window_surface.pixels.data(), frame.data(), 64 * 32 * 4), 0);
}

// ---- The whole thread --------------------------------------------------------------------------

struct core_record {
    // The engine hooks' names in the order they were called, from which the tests read the order
    // of start-up and shut-down.
    std::vector<std::string> calls;
    int frames_to_run = 3;
    int frames = 0;
    std::vector<std::string> engine_lines; // configuration lines engine_init adds
    bool quit_in_init = false;
    int32_t first_frame_mouse_x = -1;
};
// Global because the hooks capture nothing and have no other way to their test. The tests read it
// after run_program has returned, when both threads have ended.
core_record run;

void record(const char *name)
{
    run.calls.push_back(name);
}

// Clears the settings just as the test's start did, so a setting that a test wants during the run
// has to be made in its engine_init hook, after this call, and not before run_program. The frame
// limit is off and no render workers are asked for, which keeps a run short.
void fake_engine_init()
{
    record("engine_init");
    engine_settings = {};
    engine_settings.display_primary = -1;
    engine_settings.display_secondary = -1;
    engine_settings.fps_nolimit = 1;
    engine_settings.render_cores = 0;
    for (const std::string &line : run.engine_lines)
        config_add_line(line.c_str());
    // A message queued while loading: the frame loop never sees it.
    window_queue_append(0, wm_mousemove, 0, 7 | 9 << 16);
    // Run state 2 asks for the end; set here, it is already there when the frame loop would begin.
    if (run.quit_in_init)
        shell_state.run_state = 2;
}

// Ends the run by itself after frames_to_run frames, so that a test needs no outside event to stop
// the loop.
void fake_engine_frame()
{
    record("engine_frame");
    // Taken in the first frame only: the mouse position shows whether the move to x = 7 queued by
    // fake_engine_init was handled.
    if (run.frames++ == 0)
        run.first_frame_mouse_x = mouse_state.x;
    if (run.frames >= run.frames_to_run)
        shell_state.run_state = 2;
}

// Runs the real main-thread and core-thread code with recorders behind shell_links. Everything
// they share is global, so the fixture clears it all before and after each test: the shell's state
// and queues, the configuration, the settings, the loop and the I/O error flag.
class CoreThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
        shell_state_reset();
        shell_queues_clear();
        config_table = config_store{};
        config_add_line("noloader");
        engine_settings = {};
        core_loop_reset();
        // Takes out the pause before the timeline, so only the test about that pause has to wait
        // for it.
        core_loop.start_pause_ms = 0;
        run = {};
        io_error_flag = 0;
        // Reset first, then every hook that the tests record is replaced, so none is left over
        // from an earlier test.
        shell_links_reset();
        shell_links.engine_init = fake_engine_init;
        shell_links.modules_load = [] { record("modules_load"); };
        shell_links.engine_pfx_init = [] { record("engine_pfx_init"); };
        shell_links.demo_part_create = [] { record("demo_part_create"); };
        shell_links.timeline_start = [] { record("timeline_start"); };
        shell_links.engine_clock_tick = [] { record("engine_clock_tick"); };
        shell_links.mixer_crossfade_swap = [] { record("mixer_crossfade_swap"); };
        shell_links.engine_frame = fake_engine_frame;
        shell_links.engine_stop = [] { record("engine_stop"); };
        shell_links.launchpad_leds_off = [] { record("launchpad_leds_off"); };
        shell_links.sound_slots_init = [] { record("sound_slots_init"); };
        // Returns 0 for success and 1 for failure: only "good.mp3" can be opened, any other name
        // stands for a missing file.
        shell_links.sound_slot_open = [](int32_t slot, const char *file) -> int32_t {
            record((std::string("sound_slot_open ") + std::to_string(slot) + " " + file).c_str());
            return std::string(file) == "good.mp3" ? 0 : 1;
        };
        shell_links.sound_slot_play = [](int32_t slot) { record(("sound_slot_play " + std::to_string(slot)).c_str()); };
        shell_links.sound_slots_release_all = [] { record("sound_slots_release_all"); };
    }
    void TearDown() override
    {
        shell_links_reset();
        shell_state_reset();
        shell_queues_clear();
        config_table = config_store{};
        engine_settings = {};
        core_loop_reset();
        io_error_flag = 0;
        mouse_state = {};
        sys_video_quit();
    }
    // Runs the main thread's life with the core thread until both have ended.
    void run_program() { main_thread_run(core_thread_proc); }

    // Leaves out the three calls made in each frame, so that the order of start-up and shut-down
    // can be compared whole, however many frames ran.
    std::vector<std::string> calls_without_frames() const
    {
        std::vector<std::string> out;
        for (const std::string &c : run.calls)
            if (c != "engine_clock_tick" && c != "mixer_crossfade_swap" && c != "engine_frame")
                out.push_back(c);
        return out;
    }
    log_capture log;
};

TEST_F(CoreThread, StartsInOrderRunsFramesAndShutsDownInOrder)
{
    run_program();
    // The sound is released before the engine stops, and the launchpad's lights go out last.
    EXPECT_EQ(calls_without_frames(),
              (std::vector<std::string>{"engine_init", "sound_slots_init", "modules_load", "engine_pfx_init",
                                        "demo_part_create", "timeline_start", "sound_slots_release_all",
                                        "engine_stop", "launchpad_leds_off"}));
    EXPECT_EQ(run.frames, 3);
    // Each frame: the clock, the cross-fade exchange, the frame step.
    const std::vector<std::string> frame_steps = {"engine_clock_tick", "mixer_crossfade_swap", "engine_frame"};
    const auto first = std::find(run.calls.begin(), run.calls.end(), "engine_clock_tick");
    ASSERT_NE(first, run.calls.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 3), frame_steps);
    EXPECT_EQ(engine_settings.frame_loop, 1);
    EXPECT_EQ(shell_state.core_running, 0);
    EXPECT_EQ(shell_state.engine_running, 0);
    EXPECT_NE(shell_state.output_window.load(), 0u);
    // 7 here would mean that the message had reached the frame loop.
    EXPECT_EQ(run.first_frame_mouse_x, 320); // the message queued while loading was dropped
    EXPECT_TRUE(log.has("> WENDAROLITH < inner loop start"));
    EXPECT_TRUE(log.has("> sound < init"));
    EXPECT_TRUE(log.has("> display(s) init <"));
    EXPECT_TRUE(log.contains("> core < average fps: "));
    // With render_cores at 0 no workers are started, so the line about them must be absent.
    EXPECT_FALSE(log.contains("render threats"));
}

TEST_F(CoreThread, TheOutputWindowStaysHiddenUntilAFullScreenDisplayTakesIt)
{
    // No display takes it here (both roles none), as with the output in a window.
    static bool output_shown = true;
    // The hook captures nothing, so its result goes into a static. That starts as true, so the
    // test fails if the window was never looked at.
    shell_links.engine_frame = [] {
        record("engine_frame");
        if (run.frames++ == 0)
            output_shown = sys_test_window_shown(shell_state.output_window);
        shell_state.run_state = 2;
    };
    run_program();
    EXPECT_EQ(run.frames, 1);
    EXPECT_NE(shell_state.output_window.load(), 0u);
    EXPECT_FALSE(output_shown);
}

TEST_F(CoreThread, SoundAndTimelineSwitches)
{
    struct switch_case {
        const char *name;
        std::vector<std::string> lines;
        // The calls whose names start with "sound", in order. With "nosound" there are none, even
        // though a music file is named.
        std::vector<std::string> sound_calls;
        int timeline_starts;
        // Whether the failed opening is logged. The slot is played all the same, as the expected
        // calls of the missing file show.
        bool music_error;
    } cases[] = {
        {"nosound", {"nosound", "music=good.mp3"}, {}, 1, false},
        {"music", {"music=good.mp3"},
         {"sound_slots_init", "sound_slot_open 0 good.mp3", "sound_slot_play 0", "sound_slots_release_all"}, 1, false},
        {"music missing", {"music=gone.mp3"},
         {"sound_slots_init", "sound_slot_open 0 gone.mp3", "sound_slot_play 0", "sound_slots_release_all"}, 1, true},
        {"timeline_play", {"timeline_play"}, {"sound_slots_init", "sound_slots_release_all"}, 1, false},
    };
    // Each case is a whole run of the program, so the state that the last run left has to be
    // cleared by hand; SetUp works only once for the test.
    for (const switch_case &c : cases) {
        SCOPED_TRACE(c.name);
        shell_state_reset();
        shell_queues_clear();
        config_table = config_store{};
        config_add_line("noloader");
        for (const std::string &line : c.lines)
            config_add_line(line.c_str());
        run = {};
        log.clear();
        run_program();
        std::vector<std::string> sound;
        int timeline = 0;
        for (const std::string &call : run.calls) {
            if (call.rfind("sound", 0) == 0)
                sound.push_back(call);
            // The comparison counts as 1 or 0, so this adds up the starts.
            timeline += call == "timeline_start";
        }
        EXPECT_EQ(sound, c.sound_calls);
        EXPECT_EQ(timeline, c.timeline_starts);
        EXPECT_EQ(log.has("> sound < error replay sound file: gone.mp3"), c.music_error);
    }
}

// The millisecond timer's readings at the demo part's creation and at each timeline start.
uint32_t part_created_ms;
// A list rather than one value, so that a second start of the timeline shows as a second entry.
std::vector<uint32_t> timeline_start_ms;

TEST_F(CoreThread, TheTimelineStartsOnceAfterThePauseWhateverTimelinePlaySays)
{
    // The show's clock and music begin with the timeline: a start before the pause would put
    // the first frame the pause's length into the show.
    for (const bool timeline_play : {false, true}) {
        SCOPED_TRACE(timeline_play ? "timeline_play" : "plain");
        shell_state_reset();
        shell_queues_clear();
        config_table = config_store{};
        config_add_line("noloader");
        if (timeline_play)
            config_add_line("timeline_play");
        run = {};
        // Set here for each run, since SetUp made it 0 for the other tests.
        core_loop.start_pause_ms = 150;
        part_created_ms = 0;
        timeline_start_ms.clear();
        shell_links.demo_part_create = [] { part_created_ms = sys_milliseconds(); };
        shell_links.timeline_start = [] { timeline_start_ms.push_back(sys_milliseconds()); };
        run_program();
        ASSERT_EQ(timeline_start_ms.size(), 1u);
        // Unsigned subtraction gives the right distance even if the millisecond timer wraps
        // between the two readings.
        EXPECT_GE(timeline_start_ms[0] - part_created_ms, 150u);
    }
}

// A render size of 16 x 8 with deck frames and a work frame of its own while it lives.
class deck_frames_scope {
public:
    deck_frames_scope()
    {
        // Nine deck buffers take frames 0 to 8; the tenth frame serves as the work frame.
        for (int k = 0; k < 9; ++k) {
            saved_[k] = deck_image_buffers[k];
            frames_[k].assign(16 * 9, 0);
            deck_image_buffers[k] = frames_[k].data();
        }
        frames_[9].assign(16 * 9, 0);
        work_frame = frames_[9].data();
    }
    ~deck_frames_scope()
    {
        work_frame = saved_work_;
        for (int k = 0; k < 9; ++k)
            deck_image_buffers[k] = saved_[k];
    }
    // A copy would put the saved pointers back a second time and share none of its frames with the
    // engine.
    deck_frames_scope(const deck_frames_scope &) = delete;
    deck_frames_scope &operator=(const deck_frames_scope &) = delete;

private:
    render_size_scope size_{16, 8};
    std::array<std::vector<uint32_t>, 10> frames_;
    uint32_t *saved_[9] = {};
    // Saved by the member's initializer, which runs before the constructor's body points
    // work_frame at the new frame.
    uint32_t *saved_work_ = work_frame;
};

int deck_renders[4];
void counting_render(uint32_t row, uint32_t **)
{
    ++deck_renders[row]; // each deck's count is written by one thread only
}

TEST_F(CoreThread, AnAutomaticRenderCountIsResolvedAndWorkersRender)
{
    deck_frames_scope frames;
    std::fill(std::begin(deck_renders), std::end(deck_renders), 0);
    // Put back right after the run; the pointer is global and the counter would otherwise stay in
    // place for later tests.
    render_deck = counting_render;
    shell_links.engine_init = [] {
        fake_engine_init();
        // 255 asks for an automatic count. It comes after fake_engine_init, which would set it
        // back to 0.
        engine_settings.render_cores = 255;
    };
    run_program();
    render_deck = deck_render;

    // Worked out from this machine's processors, since the number differs from one machine to the
    // next; it may be 0, and then no line about workers is logged.
    const int expected = render_count_for_processors(sys_cpu_count());
    EXPECT_EQ(engine_settings.render_cores, expected);
    EXPECT_EQ(log.has("> core < using " + std::to_string(expected) + " render threats"), expected != 0);
    // Only with four workers is the count per deck fixed here: one render a frame over three
    // frames.
    if (expected == 4) {
        EXPECT_EQ(std::vector<int>(deck_renders, deck_renders + 4), (std::vector<int>{3, 3, 3, 3}));
    }
    EXPECT_EQ(render_workers_count(), 0); // stopped at shut-down
}

// A deck render as every one begins: with its own copy of the input state.
void render_with_input(uint32_t row, uint32_t **)
{
    // Copies the shared input state on the worker's thread, the very reading that must not meet a
    // write from the main thread.
    input_render_copy own;
    deck_renders[row] += input_current().input_shift;
}

TEST_F(CoreThread, TheWindowedGuisHeldKeysAreClearedOnTheFrameThreadWhileWorkersRender)
{
    // With the windowed GUI the main thread lets go of the held keys once the frame loop
    // runs, while render workers copy the input state. Frames go on until the keys are
    // clear (for 10 s at most).
    static uint32_t started_ms;
    // Static, like the hooks' other data, because the frame hook below captures nothing.
    started_ms = sys_milliseconds();
    deck_frames_scope frames;
    render_deck = render_with_input;
    shell_links.engine_init = [] {
        fake_engine_init();
        // Set after fake_engine_init, which clears the settings; the held keys are set here too,
        // so that they are down when the frame loop begins.
        engine_settings.render_cores = 3;
        engine_settings.gui_windowed = 1;
        input_state.input_shift = 1;
        input_state.input_lctrl = 1;
        input_state.input_ctrl = 1;
        input_state.modifier_mask = 0x07;
    };
    shell_links.engine_frame = [] {
        // Gives the main thread time to ask for the clearing while frames and workers go on.
        sys_sleep_ms(1);
        // If the keys are never cleared, the 10 s end the loop and the expectations below fail,
        // where the test would otherwise hang.
        if (input_state.modifier_mask == 0 || sys_milliseconds() - started_ms > 10000)
            shell_state.run_state = 2;
    };
    run_program();
    render_deck = deck_render;
    // This fixture's tear-down does not release the windowed GUI, so the test does it before the
    // video system ends.
    windowed_gui_release();

    EXPECT_EQ(input_state.input_shift, 0);
    EXPECT_EQ(input_state.input_lctrl, 0);
    EXPECT_EQ(input_state.input_ctrl, 0);
    EXPECT_EQ(input_state.modifier_mask, 0);
    input_state = {};
}

TEST_F(CoreThread, EscOrClosingTheWindowEndsTheFrameLoop)
{
    // On the fifth frame the user presses Esc (USB usage 0x29) or closes the output window
    // ("fastquit": at once); the events go through the window system's queue, which takes
    // them from any thread.
    static int ending = 0;
    shell_links.engine_frame = [] {
        record("engine_frame");
        // Only the fifth frame sends the event. More frames may run before it is handled, hence
        // the "at least 5" below.
        if (++run.frames != 5)
            return;
        if (ending == 0)
            sys_test_push_key(0x29, true, false, false, shell_state.output_window);
        else
            sys_test_push_window_event(shell_state.output_window, sys_event_kind::close);
    };
    // The loop counts with the static itself, so that the hook sees which ending is being tried.
    for (ending = 0; ending < 2; ++ending) {
        SCOPED_TRACE(ending == 0 ? "Esc" : "close");
        shell_state_reset();
        shell_queues_clear(); // the hook also queued the Esc of the first run
        config_table = config_store{};
        config_add_line("noloader");
        config_add_line("fastquit");
        run = {};
        log.clear();
        run_program();
        EXPECT_GE(run.frames, 5);
        EXPECT_EQ(shell_state.run_state, 2);
        EXPECT_TRUE(log.contains("> core < average fps: "));
        EXPECT_EQ(run.calls.back(), "launchpad_leds_off");
    }
}

TEST_F(CoreThread, QuitDuringLoadingMakesNoFrame)
{
    // The loading still runs to its end: the quit is noticed at the frame loop, which makes no
    // frame.
    run.quit_in_init = true;
    run_program();
    EXPECT_EQ(run.frames, 0);
    // The average is logged even with no frames to average.
    EXPECT_TRUE(log.contains("> core < average fps: "));
    EXPECT_EQ(run.calls.back(), "launchpad_leds_off");
    EXPECT_EQ(shell_state.core_running, 0);
}

TEST_F(CoreThread, AnIoErrorBeforeTheEngineStartsStopsInOrder)
{
    io_error_flag = 1;
    run_program(); // returns: the main thread is not left waiting
    EXPECT_TRUE(log.has("!! io error before engine start: shutting down !!"));
    // Nothing was started, so neither the engine nor the sound is stopped; only the launchpad's
    // lights are put out.
    EXPECT_EQ(run.calls, (std::vector<std::string>{"launchpad_leds_off"}));
    // The end state is set on this way out too, which lets the main thread's loop finish.
    EXPECT_EQ(shell_state.run_state, 2);
    EXPECT_EQ(shell_state.engine_running, 0);
}

} // namespace
