/*
 * Tests the engine's clock and its per-frame step against a faked millisecond source, a recording
 * AVI writer and a fixed local time. A test sets engine_settings, input_state or a request flag,
 * calls engine_clock_tick and engine_frame, then reads the globals, the captured log and the list
 * of writer events. The tick works out now_ms and frame_delta, while the frame step stores the
 * time it ran at, so the next tick's delta depends on a frame step in between. Because this state
 * is global, the Clock fixture sets it up before each test and resets it afterwards.
 */
#include "core/decks.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/mixer_state.h"
#include "core/shell.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "gui/gui.h"
#include "platform/platform.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_fakes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

uint32_t fake_now = 0;
uint32_t fake_clock() { return fake_now; }

// A recording AVI writer and free-space answer.
struct avi_log {
    std::vector<std::string> events; // "open <path> <w>x<h>@<fps>", "write <offset>", "close"
    // A negative answer does not hold a recording back, so tests that leave this at -1 are not
    // stopped by the space test.
    int32_t free_mb = -1;
    bool open_ok = true;
    int32_t frames_a_file = 0; // frames that fit in one file, 0 for no limit
    int32_t frames_in_file = 0;
};
avi_log avi;
// Start of the output frame. rec_write subtracts it from the pointer it gets, so it has to be set
// before the first write.
const uint8_t *avi_frame_base = nullptr;

bool rec_open(const char *path, int32_t w, int32_t h, int32_t fps)
{
    avi.events.push_back("open " + std::string(path) + " " + std::to_string(w) + "x" + std::to_string(h) +
                         "@" + std::to_string(fps));
    avi.frames_in_file = 0;
    return avi.open_ok;
}
void rec_write(const uint8_t *pixels, int32_t stride)
{
    // The pointers count bytes and a pixel has 4, so the offset is logged in pixels while the
    // stride stays in bytes: row 1, column 1 of the 16-wide frame gives "write 17 64".
    avi.events.push_back("write " + std::to_string((pixels - avi_frame_base) / 4) + " " + std::to_string(stride));
    ++avi.frames_in_file;
}
void rec_close() { avi.events.push_back("close"); }
int32_t rec_free() { return avi.free_mb; }
bool rec_room() { return avi.frames_a_file == 0 || avi.frames_in_file < avi.frames_a_file; }

class Clock : public testing::Test {
protected:
    test_frame out{16, 8};
    // Member initialisers run before SetUp, so this and saved_avi hold the engine's own values
    // from before the fakes go in.
    uint32_t *saved_output = output_frame;
    avi_recorder saved_avi = engine_avi;
    sys_local_time when{2026, 3, 5, 7, 8, 9};

    void SetUp() override
    {
        engine_settings = {};
        engine_settings.video_fps = 25;
        engine_settings.split_seconds = 60;
        engine_settings.avi_width = 16;
        engine_settings.avi_height = 8;
        engine_settings.avi_drive = 'c';
        std::strcpy(engine_settings.avi_dir, "avi\\");
        std::strcpy(engine_settings.snap_dir, "snap");
        // With clock_base_unset as the base, the next real-time tick takes the source's current
        // reading as its base, so now_ms starts at the offset whatever the source shows.
        engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
        engine_clock_source = fake_clock;
        fake_now = 0;
        frame_requests_clear();
        input_state = {};
        shell_state_reset();
        output_frame = out.data();
        avi = avi_log{};
        avi_frame_base = reinterpret_cast<const uint8_t *>(out.data());
        engine_avi = {rec_open, rec_write, rec_close, rec_free, rec_room};
        // Fixes the file names: 5 March 2026, 07:08:09 becomes velm-050326-070809, day first.
        sys_fix_local_time(&when);
    }
    void TearDown() override
    {
        sys_fix_local_time(nullptr);
        engine_avi = saved_avi;
        output_frame = saved_output;
        engine_clock_source = sys_milliseconds;
        engine_settings = {};
        frame_requests_clear();
        input_state = {};
        gui_snap_icon_flash = 0;
        engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
    }

    // Returns now_ms of n rounds, read between the tick and the frame step. The frame step is
    // needed for the next tick's frame_delta.
    static std::vector<int32_t> ticks(int n)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) {
            engine_clock_tick();
            out.push_back(engine_clock.now_ms);
            engine_frame();
        }
        return out;
    }
    // Counts the events that begin with the given text; rfind from position 0 can match at the
    // start only.
    static int count(const std::string &what)
    {
        int n = 0;
        for (const std::string &e : avi.events)
            n += e.rfind(what, 0) == 0;
        return n;
    }
};

TEST_F(Clock, FixedStepsCarryTheirFraction)
{
    engine_settings.fps25 = 1;
    fake_now = 12345; // real time does not matter
    EXPECT_EQ(ticks(3), (std::vector<int32_t>{40, 80, 120}));
    engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
    engine_settings.video_fps = 30;
    // A step is 33.33 ms. The fraction is carried and just now_ms is cut to whole milliseconds, so
    // three steps make 100, not 99, and the last delta is 200 - 166 = 34.
    EXPECT_EQ(ticks(6), (std::vector<int32_t>{33, 66, 100, 133, 166, 200}));
    EXPECT_EQ(engine_clock.frame_delta, 34);
    // Saving an AVI also steps the clock.
    engine_settings.fps25 = 0;
    engine_settings.saveavi_state = 2;
    engine_clock_tick();
    EXPECT_EQ(engine_clock.now_ms, 233);
}

TEST_F(Clock, RealTimeFollowsTheSourceAcrossItsWrap)
{
    // 16 ms before the 32-bit wrap. The first tick makes this the base, so now_ms equals the
    // offset.
    fake_now = 0xFFFFFFF0u;
    engine_clock.offset_ms = 500;
    engine_clock_tick();
    EXPECT_EQ(engine_clock.base_ms, 0xFFFFFFF0u);
    EXPECT_EQ(engine_clock.now_ms, 500);
    engine_frame();
    fake_now = 0x10; // 32 ms later, past the wrap
    mixer_state.cross_fade = 77;
    mixer_state.shared_gen.freq = 9;
    mixer_state.shared_gen.phase = 0.0f;
    engine_clock_tick();
    // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 0x20 = 32 in spite of the wrap, and 500 + 32
    // = 532.
    EXPECT_EQ(engine_clock.now_ms, 532);
    EXPECT_EQ(engine_clock.frame_delta, 32);
    EXPECT_EQ(mixer_state.frame_ms, 32); // the mixer's stages take the frame time from there
    // The cross-fade generators stepped with it: the set value went to the mix slot, and the
    // shared generator turned by (9 + 1) / 1000 x 32.
    EXPECT_EQ(mixer_state.cross_fade_mix, 77);
    EXPECT_NEAR(mixer_state.shared_gen.phase, 0.32, 1e-5);
    // The fixture does not reset the mixer state, so the test clears what it set.
    mixer_state = {};
    EXPECT_EQ(engine_clock.now_fixed, 532.0);
}

TEST_F(Clock, SetJumpsWithoutAHugeFrameDelta)
{
    fake_now = 1000;
    engine_clock_tick();
    engine_frame();
    fake_now = 1040;
    engine_clock_tick();
    engine_frame();
    EXPECT_EQ(engine_clock.now_ms, 40);
    // The jump is tied to the source's reading at this moment, 1040, so 1080 gives 60000 + 40. The
    // previous frame time has to move along; left at 40, it would make the delta 60000.
    engine_clock_set(60000);
    fake_now = 1080;
    engine_clock_tick();
    EXPECT_EQ(engine_clock.now_ms, 60040);
    EXPECT_EQ(engine_clock.frame_delta, 40);
}

TEST_F(Clock, SetInFixedStepsCountsOnFromTheNewTime)
{
    engine_settings.fps25 = 1;
    engine_settings.video_fps = 25;
    engine_clock_tick();
    engine_frame();
    EXPECT_EQ(engine_clock.now_ms, 40);
    // One jump forward and one back. The second starts at 60040, where a previous frame time left
    // behind would give a delta of -60000.
    for (const int32_t target : {60000, 0}) {
        engine_clock_set(target);
        engine_clock_tick();
        EXPECT_EQ(engine_clock.now_ms, target + 40);
        EXPECT_EQ(engine_clock.frame_delta, 40);
        engine_frame();
        EXPECT_FLOAT_EQ(engine_clock.fps_measured, 25.0f);
    }
}

TEST_F(Clock, FrameRateOfTwoStepsAtTheSameTime)
{
    engine_clock.now_ms = 500;
    engine_clock.prev_frame_ms = 480;
    engine_frame();
    EXPECT_FLOAT_EQ(engine_clock.fps_measured, 50.0f);
    // now_ms has not moved since the last step. The zero difference is measured as if it were 1
    // ms, which gives 1000 and avoids a division by zero.
    engine_frame();
    EXPECT_FLOAT_EQ(engine_clock.fps_measured, 1000.0f);
    EXPECT_EQ(engine_clock.prev_frame_ms, 500);
}

TEST_F(Clock, PrintScreenSavesScreenshotsWithoutOverwriting)
{
    temp_folder folder;
    std::filesystem::create_directory("snap");
    engine_settings.gui_shown = 1;
    out.at(0, 0) = 0x00102030;
    log_capture cap;
    print_request = 1;
    engine_frame();
    EXPECT_EQ(print_request, 0);
    EXPECT_EQ(snap_request, 0);
    EXPECT_EQ(gui_snap_icon_flash, 1);
    EXPECT_TRUE(cap.has("> SCREENSHOT < snap\\velm-050326-070809.tga"));
    const std::vector<uint8_t> first = temp_folder::read("snap/velm-050326-070809.tga");
    // An 18-byte TGA header and 3 bytes for each of the 16 x 8 pixels, 402 in all; the fourth byte
    // of a frame pixel is not saved.
    ASSERT_EQ(first.size(), 18u + 16 * 8 * 3);
    // The one coloured pixel is in the file as B, G, R.
    int coloured = 0;
    for (size_t p = 18; p + 2 < first.size(); p += 3)
        coloured += first[p] == 0x30 && first[p + 1] == 0x20 && first[p + 2] == 0x10;
    EXPECT_EQ(coloured, 1);

    // A second screenshot in the same second gets the next free name.
    out.at(0, 0) = 0;
    // This flag asks for the picture without the key. The coloured pixel was cleared first, so an
    // overwritten first file would no longer match the bytes kept from it.
    snap_request = 1;
    engine_frame();
    EXPECT_TRUE(cap.has("> SCREENSHOT < snap\\velm-050326-070809-2.tga"));
    EXPECT_EQ(temp_folder::read("snap/velm-050326-070809.tga"), first);
    EXPECT_EQ(temp_folder::read("snap/velm-050326-070809-2.tga").size(), first.size());
    snap_request = 1;
    engine_frame();
    EXPECT_TRUE(cap.has("> SCREENSHOT < snap\\velm-050326-070809-3.tga"));
}

TEST_F(Clock, PrintScreenWithCtrlKeys)
{
    // Left Ctrl starts saving an AVI.
    input_state.input_ctrl = 1;
    input_state.input_lctrl = 1;
    print_request = 1;
    // A stale count. The new recording has to begin at 0, so it reads 1 after its first frame
    // instead of 8.
    engine_settings.saveavi_frame = 7;
    engine_frame();
    EXPECT_EQ(print_request, 0);
    EXPECT_EQ(engine_settings.saveavi_state, 1);
    EXPECT_EQ(count("open"), 1);
    EXPECT_EQ(engine_settings.saveavi_frame, 1);

    // While saving, Ctrl + PrintScreen stays pending; released, it takes a screenshot.
    temp_folder folder;
    std::filesystem::create_directory("snap");
    print_request = 1;
    engine_frame();
    EXPECT_EQ(print_request, 1);
    input_state = {};
    log_capture cap;
    engine_frame();
    EXPECT_EQ(print_request, 0);
    EXPECT_TRUE(cap.contains("> SCREENSHOT <"));
}

TEST_F(Clock, PrintScreenSeesTheCtrlKeysTheInputThreadHeld)
{
    // The keys reach the frame step whichever thread filled the input state.
    std::thread input([] {
        input_state.input_ctrl = 1;
        input_state.input_lctrl = 1;
    });
    // The join orders the thread's writes before the reads in engine_frame, so what is tested is
    // that both threads use one input state.
    input.join();
    print_request = 1;
    engine_frame();
    EXPECT_EQ(engine_settings.saveavi_state, 1);
    EXPECT_EQ(count("open"), 1);
}

TEST_F(Clock, APrintScreenFromTheHooksThreadIsTakenByTheFrameStep)
{
    // The keyboard hook sets the request on the main thread while the core thread runs its
    // frame steps. Left Ctrl is held, so the step that takes it starts an AVI.
    input_state.input_ctrl = 1;
    input_state.input_lctrl = 1;
    std::thread hook([] { print_request = 1; });
    // The request can arrive before any of these steps. The frame limit turns a lost request into
    // a failed check instead of an endless loop.
    for (int frame = 0; frame < 1000000 && engine_settings.saveavi_state == 0; ++frame)
        engine_frame();
    hook.join();
    EXPECT_EQ(engine_settings.saveavi_state, 1);
    EXPECT_EQ(print_request, 0);
    EXPECT_EQ(count("open"), 1);
}

TEST_F(Clock, RightCtrlTogglesTheFixedStep)
{
    input_state.input_ctrl = 1;
    input_state.input_rctrl = 1;
    // Equal times would measure as 1000 frames a second, so the 25 checked below shows that
    // switching the fixed step on brings its own rate along.
    engine_clock.now_ms = 1000;
    engine_clock.prev_frame_ms = 1000;
    print_request = 1;
    engine_frame();
    EXPECT_EQ(engine_settings.fps25, 1);
    EXPECT_FLOAT_EQ(engine_clock.fps_measured, 25.0f);
    print_request = 1;
    engine_frame();
    EXPECT_EQ(engine_settings.fps25, 0);
    // Going back to real time keeps the time continuous: the current 1000 ms becomes the offset,
    // and the previous frame is placed one step of 40 ms earlier.
    EXPECT_EQ(engine_clock.offset_ms, 1000);
    EXPECT_EQ(engine_clock.prev_frame_ms, 960);
    EXPECT_EQ(engine_clock.base_ms, clock_base_unset);
    // An arbitrary reading. It becomes the new base, so now_ms stays at 1000 and the delta is 1000
    // - 960 = 40.
    fake_now = 777;
    engine_clock_tick();
    EXPECT_EQ(engine_clock.now_ms, 1000);
    EXPECT_EQ(engine_clock.frame_delta, 40);
}

TEST_F(Clock, AviFilesSplitAndFinish)
{
    engine_settings.video_fps = 2;
    engine_settings.split_seconds = 3; // six frames a file
    engine_settings.avi_offset = 17;
    engine_settings.saveavi_state = 1;
    log_capture cap;
    for (int i = 0; i < 7; ++i)
        engine_frame();
    EXPECT_TRUE(cap.has("> AVI SAVE < velm-050326-070809.avi"));
    // avi_dir already ends in a backslash and one more is put before the name, hence the doubled
    // separator.
    EXPECT_EQ(avi.events.front(), "open avi\\\\velm-050326-070809.avi 16x8@2");
    EXPECT_EQ(avi.events[1], "write 17 64");
    EXPECT_EQ(count("write"), 7);
    EXPECT_EQ(count("open"), 2); // the seventh frame opens the next file
    // Entry 0 is the open and entries 1 to 6 are the writes, so the close follows the sixth frame
    // directly and does not wait for the seventh.
    EXPECT_EQ(avi.events[7], "close");
    EXPECT_EQ(engine_settings.saveavi_frame, 1);

    // A finish request: the file closes and the real-time clock resumes.
    engine_clock.now_ms = 3000;
    engine_settings.saveavi_state = 2;
    engine_frame();
    EXPECT_TRUE(cap.has("> SAVING AVI FINISHED <"));
    EXPECT_EQ(avi.events.back(), "close");
    EXPECT_EQ(engine_settings.saveavi_state, 0);
    EXPECT_EQ(engine_clock.offset_ms, 3000);
    // One step of 1000 / 2 = 500 ms before the current 3000, so that the next tick sees an
    // ordinary delta.
    EXPECT_EQ(engine_clock.prev_frame_ms, 2500);
    EXPECT_EQ(engine_clock.base_ms, clock_base_unset);
}

TEST_F(Clock, AviFileFullGoesOnInTheNextFile)
{
    // Two frames fill a file; the time split (six frames) never comes.
    engine_settings.video_fps = 2;
    engine_settings.split_seconds = 3;
    engine_settings.saveavi_state = 1;
    // rec_room turns false after the second write, and the file is closed in that same step. Five
    // frames make files of 2, 2 and 1.
    avi.frames_a_file = 2;
    log_capture cap;
    for (int i = 0; i < 5; ++i)
        engine_frame();
    const std::string open = "open avi\\\\velm-050326-070809.avi 16x8@2";
    EXPECT_EQ(avi.events, (std::vector<std::string>{open, "write 0 64", "write 0 64", "close", open, "write 0 64",
                                                     "write 0 64", "close", open, "write 0 64"}));
    EXPECT_EQ(engine_settings.saveavi_frame, 1);
    EXPECT_EQ(engine_settings.saveavi_state, 1);
}

TEST_F(Clock, FinishOnTheFrameThatSplitCloses)
{
    engine_settings.video_fps = 1;
    engine_settings.split_seconds = 2;
    engine_settings.saveavi_state = 1;
    engine_frame();
    // The split comes after 1 x 2 = 2 frames, so the finish request falls on the frame that fills
    // the file. That frame is still written.
    engine_settings.saveavi_state = 2;
    log_capture cap;
    engine_frame();
    EXPECT_TRUE(cap.has("> SAVING AVI FINISHED <"));
    // The split and the finish each close, so a writer has to accept a close when no file is open.
    EXPECT_EQ(avi.events, (std::vector<std::string>{"open avi\\\\velm-050326-070809.avi 16x8@1", "write 0 64",
                                                     "write 0 64", "close", "close"}));
}

TEST_F(Clock, AviStopsOnQuitFailedOpenAndPal)
{
    engine_settings.saveavi_state = 1;
    shell_state.run_state = 2;
    log_capture cap;
    engine_frame();
    EXPECT_TRUE(cap.has("> SAVING AVI FINISHED <"));
    EXPECT_EQ(engine_settings.saveavi_state, 0);

    avi = avi_log{};
    shell_state.run_state = 0;
    avi.open_ok = false;
    engine_settings.saveavi_state = 1;
    // A file is opened when the count is 0. Setting the state directly goes past the reset that
    // PrintScreen makes, so the count is cleared by hand.
    engine_settings.saveavi_frame = 0;
    engine_frame();
    EXPECT_EQ(engine_settings.saveavi_state, 0);
    EXPECT_EQ(count("write"), 0);

    avi = avi_log{};
    engine_settings.saveavi_pal = 1;
    engine_settings.saveavi_state = 1;
    engine_settings.saveavi_frame = 0;
    engine_frame();
    EXPECT_EQ(count("open"), 1);
    // A PAL recording opens its file and counts the first frame without passing it to the writer
    // in that step.
    EXPECT_EQ(count("write"), 0);
    EXPECT_EQ(engine_settings.saveavi_frame, 1);
}

TEST_F(Clock, SpaceTestBeforeAndDuringAFile)
{
    // 16 x 8 x 3 bytes a frame: 30 frames need 0 MB, so any free megabyte passes; PAL
    // frames need 35 MB.
    engine_settings.saveavi_pal = 1;
    struct scenario {
        int32_t free_mb;
        // The free space has to be more than the need: 35 against 35 is refused and 36 passes.
        bool opens;
    } cases[] = {{-1, true}, {35, false}, {36, true}, {0, false}};
    for (const scenario &c : cases) {
        SCOPED_TRACE(c.free_mb);
        avi = avi_log{};
        avi.free_mb = c.free_mb;
        engine_settings.saveavi_state = 1;
        engine_settings.saveavi_frame = 0;
        log_capture cap;
        engine_frame();
        EXPECT_EQ(count("open"), c.opens ? 1 : 0);
        EXPECT_EQ(cap.has("> SAVING AVI STOPPED < not enough space on recording volume [c:] !"), !c.opens);
        engine_settings.saveavi_state = 0;
    }

    // During a file: the once-a-second test fails, the frame is still written, then the file
    // closes and recording ends.
    engine_settings.saveavi_pal = 0;
    engine_settings.video_fps = 2;
    avi = avi_log{};
    avi.free_mb = 100;
    engine_settings.saveavi_state = 1;
    engine_settings.saveavi_frame = 0;
    engine_frame();
    engine_frame();
    // At 2 frames a second the test comes round at count 2, which is the third step. The need is 0
    // MB here (11520 bytes for 30 frames), but 0 is not more than 0, so the test fails.
    avi.free_mb = 0;
    log_capture cap;
    engine_frame();
    EXPECT_TRUE(cap.has("> SAVING AVI STOPPED < not enough space on recording volume [c:] !"));
    EXPECT_FALSE(cap.has("> SAVING AVI FINISHED <"));
    EXPECT_EQ(avi.events, (std::vector<std::string>{"open avi\\\\velm-050326-070809.avi 16x8@2", "write 0 64",
                                                     "write 0 64", "write 0 64", "close"}));
    EXPECT_EQ(engine_settings.saveavi_state, 0);
}

TEST_F(Clock, PendingDeckOperationsOneSlotAFrame)
{
    fake_modules fx;
    fake_modules::config("source_black");
    fake_modules::load_quietly();
    decks[0].module = 0;
    pending_deck_ops.slots[0] = {deck_op_copy, 0, 0, 0, 2};
    // An operation that changes no deck here is cleared all the same, so it does not stay in its
    // slot. The copy in slot 0 waits until slot points at it.
    pending_deck_ops.slots[1] = {7, 0, 0, 0, 1};
    pending_deck_ops.slot = 1;
    engine_frame();
    EXPECT_EQ(pending_deck_ops.slots[1].operation, deck_op_none);
    EXPECT_EQ(decks[2].module, -1);
    pending_deck_ops.slot = 0;
    engine_frame();
    EXPECT_EQ(pending_deck_ops.slots[0].operation, deck_op_none);
    EXPECT_EQ(decks[2].module, 0);
}

TEST_F(Clock, AutomaticScreenshots)
{
    temp_folder folder;
    std::filesystem::create_directory("snap");
    auto_snap = 1;
    // The period is in seconds, last_snap_ms in milliseconds. 1000 and 1999 are short of 2000; the
    // picture at 2000 restarts the wait, so 3000 is too early and 4000 takes the second.
    snap_period = 2;
    last_snap_ms = 0;
    log_capture cap;
    for (int32_t t : {1000, 1999, 2000, 3000, 4000}) {
        engine_clock.now_ms = t;
        engine_frame();
    }
    EXPECT_EQ(last_snap_ms, 4000);
    int shots = 0;
    for (const std::string &line : cap.lines())
        shots += line.rfind("> SCREENSHOT <", 0) == 0;
    EXPECT_EQ(shots, 2);
}

TEST(SoundSpectrum, RangeOfTheSilentSpectrum)
{
    // Starting from 1 shows that the call writes all three results.
    float lo = 1, hi = 1, range = 1;
    sound_spectrum_range(&lo, &hi, &range);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
    EXPECT_EQ(range, 0.0f);
    EXPECT_NE(sound_spectrum_get(), nullptr);
}

} // namespace
