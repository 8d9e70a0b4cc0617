/*
 * Tests how the engine starts and stops: which settings come out of the configuration lines, which
 * frames are allocated, how a replay sets the clock, and what is shut down or saved at the end.
 * The EngineStart tests mostly go through init, which fills an empty configuration table and runs
 * engine_init, and then check the globals and the captured log. Some call engine_start directly to
 * look at the frames alone. The start writes to settings, clock, mixer, input and event list, all
 * of them global, so the fixture resets part of them and single tests clear the rest themselves.
 */
#include "core/config.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/modules.h"
#include "core/shell.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/overlays.h"
#include "gfx/tga.h"
#include "mixer/mixer.h"
#include "records/records.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_fakes.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs engine_init at a 64 x 48 render size with the given configuration lines.
class EngineStart : public testing::Test {
protected:
    // Both members are built before the test body runs, so the render size is set and the
    // configuration is saved before the first init.
    render_size_scope size{64, 48};
    config_store saved = config_table;

    void TearDown() override
    {
        config_table = saved;
        engine_settings = {};
        frame_requests_clear();
        engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
    }

    static void init(const std::vector<const char *> &lines)
    {
        // Starting from an empty table keeps keys of an earlier init out of this one, so a test
        // can call init repeatedly and keys it leaves out get their defaults.
        config_table = config_store{};
        for (const char *line : lines)
            config_add_line(line);
        engine_init();
    }
};

TEST_F(EngineStart, DefaultsWithoutKeys)
{
    log_capture cap;
    init({});
    const engine_settings_block &s = engine_settings;
    // The engine's own line comes after the frames, before the graphics tables.
    const std::vector<std::string> &lines = cap.lines();
    // Index of the first log line equal to the text. A missing line would give lines.size(), which
    // is why both lines are asserted before their order is compared.
    const auto at = [&](const std::string &line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    ASSERT_TRUE(cap.has("> engine < init 64x48"));
    ASSERT_TRUE(cap.has("> gfxlib < init"));
    EXPECT_LT(at("> engine < init 64x48"), at("> gfxlib < init"));
    EXPECT_EQ(s.display_primary, 1);
    EXPECT_EQ(s.display_secondary, 0);
    EXPECT_EQ(s.gui_shown, 1);
    EXPECT_EQ(s.gui_single_display, 0);
    EXPECT_EQ(s.output_width, 64);
    EXPECT_EQ(s.output_height, 48);
    EXPECT_EQ(s.scanline_start, 0);
    // The end line is inclusive: 48 - 1.
    EXPECT_EQ(s.scanline_end, 47);
    EXPECT_EQ(s.fps_max, 50);
    EXPECT_EQ(s.fps25, 0);
    EXPECT_EQ(s.video_fps, 25);
    EXPECT_EQ(s.split_seconds, 60);
    EXPECT_EQ(s.render_cores, 4);
    EXPECT_STREQ(s.snap_dir, "snap");
    EXPECT_STREQ(s.state_dir, "state");
    EXPECT_STREQ(s.avi_dir, "avi\\");
    // The default avi_dir names no drive, so the first character of the program folder is taken.
    EXPECT_EQ(s.avi_drive, s.program_dir[0]);
    // The program folder is the executable's, wherever the program was started from.
    EXPECT_EQ(std::string(s.program_dir), std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(s.saveavi_state, 0);
    EXPECT_EQ(s.avi_width, 64);
    EXPECT_EQ(s.avi_height, 48);
    EXPECT_EQ(s.avi_offset, 0);
    EXPECT_EQ(s.pal_x, 40);
    EXPECT_EQ(s.pal_y, 48);
    EXPECT_EQ(s.fast_kernels, 1);
    EXPECT_EQ(snap_period, 4);
    EXPECT_EQ(mixer_mode, 0);
    EXPECT_EQ(overcontrol_module, 0);
    // The mouse of the input state and of every layer starts at the frame centre.
    EXPECT_EQ(input_state.mouse_x, 32);
    EXPECT_EQ(input_state.mouse_y, 24);
    for (const mouse_layer &layer : mouse_layers) {
        EXPECT_EQ(layer.x, 32);
        EXPECT_EQ(layer.y, 24);
    }
}

TEST_F(EngineStart, StartsTheMixerWithItsDefaultsMarkedAsRecorded)
{
    log_capture cap;
    // Cleared so that the values checked below have to come from the start and not from an earlier
    // test.
    mixer_state = {};
    init({"output_scanline_blank"});
    EXPECT_TRUE(cap.has("> mixer < init"));
    EXPECT_NE(blur_frame, nullptr);
    EXPECT_EQ(mixer_state.brightness, 64);
    EXPECT_EQ(mixer_state.master_levels, 255);
    EXPECT_EQ(mixer_state.scanline_blank, 1);
    EXPECT_STREQ(mixer_state.fader_type_name, "cross");
    // The table ends at the entry with a null name. A last_recorded equal to the value means that
    // a default does not look like a change still to be recorded.
    for (const mixer_value *v = mixer_values; v->name; ++v)
        EXPECT_EQ(v->last_recorded, *v->value) << v->name;
    EXPECT_NE(mixer_calls.clock_ms, nullptr);
    EXPECT_EQ(mixer_calls.event_insert, event_insert);
    EXPECT_EQ(mixer_calls.input_to_focus_deck, input_to_focus_deck);
    EXPECT_EQ(mixer_calls.about_screen, kormel_proc);
    // Changed after the start, so the call through the link has to read the running clock and not
    // a value copied during init.
    engine_clock.now_ms = 1234;
    EXPECT_EQ(mixer_calls.clock_ms(), 1234);
    // The sources reach the clock and the clipboard's paste request through their links.
    EXPECT_EQ(source_now_ms(), 1234);
    // Cleared before and after the call, so the 1 comes from the link and no paste request is left
    // for later tests.
    paste_pending = 0;
    source_paste_request();
    EXPECT_EQ(paste_pending, 1);
    paste_pending = 0;
    // Straight after the start every layer gives the centre, no button and no wheel.
    for (int32_t layer = 0; layer < 8; ++layer) {
        // The input state is emptied before each selection, so 32 and 24 have to come from the
        // layer.
        input_state = {};
        mouse_layer_select(layer);
        EXPECT_EQ(input_state.mouse_x, 32) << layer;
        EXPECT_EQ(input_state.mouse_y, 24) << layer;
        EXPECT_EQ(input_state.button1 | input_state.button2 | input_state.wheel_button, 0) << layer;
        EXPECT_EQ(input_state.wheel, 0) << layer;
    }
    // TearDown does not clear these links, so the test does.
    mixer_calls = {};
}

TEST_F(EngineStart, KeyTable)
{
    // One case: the lines to configure and a check on the result. The first line is also the trace
    // label, so the list must not be empty. The checks capture nothing, which lets them convert to
    // plain function pointers.
    struct scenario {
        std::vector<const char *> lines;
        void (*check)(const engine_settings_block &);
    };
    // The first eight cases show render_cores coming out as 0, 2 or 4, rounded down (1 gives 0, 3
    // gives 2, 7 and 99 give 4), or as 255 for "auto". render_mth sets the same field, and
    // render_cores wins when both are given.
    const scenario cases[] = {
        {{"render_cores=0"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 0); }},
        {{"render_cores=1"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 0); }},
        {{"render_cores=3"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 2); }},
        {{"render_cores=7"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 4); }},
        {{"render_cores=99"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 4); }},
        {{"render_cores=auto"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 255); }},
        {{"render_mth=2"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 2); }},
        {{"render_cores=8", "render_mth=1"}, [](const engine_settings_block &s) { EXPECT_EQ(s.render_cores, 4); }},
        {{"output_scanline_start=20", "output_scanline_end=10"},
         [](const engine_settings_block &s) {
             // A start beyond the end, 20 against 10, falls back to 0 and the end is kept.
             EXPECT_EQ(s.scanline_start, 0);
             EXPECT_EQ(s.scanline_end, 10);
         }},
        {{"output_scanline_start=5", "output_scanline_end=500"},
         [](const engine_settings_block &s) {
             EXPECT_EQ(s.scanline_start, 5);
             // An end beyond the picture is cut to its last line, 48 - 1 = 47.
             EXPECT_EQ(s.scanline_end, 47);
         }},
        {{"saveavi_x=10", "saveavi_wid=64"},
         [](const engine_settings_block &s) {
             // From column 10 there are 64 - 10 = 54 columns left, so the requested 64 is cut.
             EXPECT_EQ(s.avi_width, 54);
             EXPECT_EQ(s.avi_offset, 10);
         }},
        {{"saveavi_x=3", "saveavi_y=2", "saveavi_wid=20", "saveavi_hei=100"},
         [](const engine_settings_block &s) {
             EXPECT_EQ(s.avi_width, 20);
             // Row 2 leaves 48 - 2 = 46 rows, while a width of 20 fits beside column 3 and is
             // kept. The offset counts pixels, here 2 x 64 + 3 = 131.
             EXPECT_EQ(s.avi_height, 46);
             EXPECT_EQ(s.avi_offset, 2 * 64 + 3);
         }},
        {{"avi_dir=D:\\Video"},
         [](const engine_settings_block &s) {
             // The path is turned to lower case and given a closing backslash, and its drive
             // letter becomes avi_drive.
             EXPECT_STREQ(s.avi_dir, "d:\\video\\");
             EXPECT_EQ(s.avi_drive, 'd');
         }},
        {{"avi_dir=clips\\"},
         [](const engine_settings_block &s) {
             // The closing backslash is already there and is not doubled. A path without a drive
             // uses the program folder's first character.
             EXPECT_STREQ(s.avi_dir, "clips\\");
             EXPECT_EQ(s.avi_drive, s.program_dir[0]);
         }},
        {{"snap_dir=shots", "state_dir=states"},
         [](const engine_settings_block &s) {
             // Unlike avi_dir, these two are stored without a closing separator.
             EXPECT_STREQ(s.snap_dir, "shots");
             EXPECT_STREQ(s.state_dir, "states");
         }},
        {{"output_mode=1280x720"},
         [](const engine_settings_block &s) {
             EXPECT_EQ(s.output_width, 1280);
             EXPECT_EQ(s.output_height, 720);
         }},
        {{"output_mode=3", "output_mode_width=1000"},
         [](const engine_settings_block &s) {
             // A numbered mode sets both sizes, and the separate width of 1000 has no effect on
             // it.
             EXPECT_EQ(s.output_width, 800);
             EXPECT_EQ(s.output_height, 600);
         }},
        {{"output_mode=1000x1000", "output_mode_width=5000", "output_mode_height=300"},
         [](const engine_settings_block &s) {
             // When the mode is written as width x height, the separate keys replace its sizes
             // within limits: 5000 is cut to 2560 and 300 is taken as it is.
             EXPECT_EQ(s.output_width, 2560);
             EXPECT_EQ(s.output_height, 300);
         }},
        {{"output_mode=1280x720", "output_mode_keep_aspect"},
         [](const engine_settings_block &s) {
             EXPECT_EQ(s.output_keep_aspect, 1);
             // 48 x 1280 / 720 is 85 in whole numbers, so 64 - 85 = -21, which the shift rounds
             // down to -11. The negative value means that the picture would be wider than the
             // render size.
             EXPECT_EQ(s.keep_aspect_left, (64 - 48 * 1280 / 720) >> 1); // -10
         }},
        {{"fps_video=30", "saveavi_fps=50"}, [](const engine_settings_block &s) { EXPECT_EQ(s.video_fps, 30); }},
        {{"saveavi_fps=5000"}, [](const engine_settings_block &s) { EXPECT_EQ(s.video_fps, 1000); }},
        {{"fps_max=0", "fps25", "saveavi_split_seconds=0"},
         [](const engine_settings_block &s) {
             // Zero is raised to 1 for the frame limit and for the split length. fps25 stands
             // without a value, and the bare key switches it on.
             EXPECT_EQ(s.fps_max, 1);
             EXPECT_EQ(s.fps25, 1);
             EXPECT_EQ(s.split_seconds, 1);
         }},
        {{"display_primary=output"},
         [](const engine_settings_block &s) {
             EXPECT_EQ(s.display_primary, 0);
             EXPECT_EQ(s.display_secondary, -1);
             EXPECT_EQ(s.gui_shown, 0);
         }},
        {{"display_primary=gui", "display_secondary=<none>"},
         [](const engine_settings_block &s) {
             // With the GUI on the primary display and no secondary one, a single display has to
             // serve, which gui_single_display records.
             EXPECT_EQ(s.gui_shown, 1);
             EXPECT_EQ(s.gui_single_display, 1);
         }},
        {{"display_primary=output", "gui_windowed"},
         [](const engine_settings_block &s) {
             // The window changes the outcome of display_primary=output: display_primary stays at
             // 1, where the case without gui_windowed gives 0.
             EXPECT_EQ(s.display_primary, 1);
             EXPECT_EQ(s.display_secondary, -1);
             EXPECT_EQ(s.gui_windowed, 1);
             EXPECT_EQ(s.gui_shown, 0);
         }},
        {{"saveavi", "saveavi_pal", "saveavi_pal_x=100", "master_with_fx", "info_show", "norecord"},
         [](const engine_settings_block &s) {
             EXPECT_EQ(s.saveavi_state, 1);
             EXPECT_EQ(s.saveavi_pal, 1);
             // The position is limited too: 100 comes out as 79.
             EXPECT_EQ(s.pal_x, 79);
             EXPECT_EQ(s.pal_y, 0);
             EXPECT_EQ(s.master_with_fx, 1);
             EXPECT_EQ(s.info_show, 1);
             EXPECT_EQ(s.norecord, 1);
         }},
    };
    for (const scenario &c : cases) {
        SCOPED_TRACE(c.lines[0]);
        init(c.lines);
        c.check(engine_settings);
    }
}

TEST_F(EngineStart, FramesAreAllocatedZeroedAndCounted)
{
    init({});
    // Taken after the first start. If the second start did not free the old frames, the count
    // would grow by a full set.
    const int64_t before = mem_usage.load();
    engine_start(); // a second start replaces the frames of the first
    EXPECT_EQ(mem_usage.load(), before);
    std::vector<uint32_t *> expected;
    for (int i = 0; i < engine_frame_count; ++i) {
        uint32_t *f = engine_frame_buffer(i);
        ASSERT_NE(f, nullptr) << i;
        // 49 rows are read for a height of 48: a frame has one row more than the picture, and it
        // is zeroed as well.
        for (int p = 0; p < 64 * 49; ++p)
            ASSERT_EQ(f[p], 0u) << i;
        expected.push_back(f);
    }
    // The indices run from 0 to 26 (the frame store ends at 19 + 7), so 27 is the first one past
    // the end and gives null.
    EXPECT_EQ(engine_frame_buffer(27), nullptr);
    EXPECT_EQ(work_frame, expected[0]);
    EXPECT_EQ(output_frame, expected[1]);
    EXPECT_EQ(scene_fade_frame, expected[2]);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(channel_work_frames[row], expected[3 + row]);
    for (int row = 0; row < 4; ++row) {
        // The b and c frames alternate: row 0 has indices 9 and 10, row 1 has 11 and 12, up to 15
        // and 16 for row 3. A change in the allocation order has to be followed here.
        EXPECT_EQ(channel_work_frames_b[row], expected[9 + 2 * row]);
        EXPECT_EQ(channel_work_frames_c[row], expected[10 + 2 * row]);
    }
    EXPECT_EQ(scene_fade_start_frame, expected[17]);
    EXPECT_EQ(work_frame_copy, expected[18]);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(frame_store[i], expected[19 + i]);
}

TEST_F(EngineStart, BackgroundFramesOfTheRenderingRowsAreMadeWithTheFrames)
{
    // Frees what earlier tests made, so that the frames found below come from this engine_start.
    source_bg_frames_free();
    engine_start();
    // A source's first render finds its row's frame made, zeroed and counted already.
    const int64_t before = mem_usage.load();
    for (uint32_t row = 0; row < 4; ++row) {
        uint32_t *f = source_bg_frame(row);
        ASSERT_NE(f, nullptr) << row;
        EXPECT_TRUE(std::all_of(f, f + 64 * 48, [](uint32_t p) { return p == 0; })) << row;
    }
    // An unchanged count shows that the calls above returned existing frames; allocating them on
    // first use would have raised it.
    EXPECT_EQ(mem_usage.load(), before);
    source_bg_frames_free();
}

TEST_F(EngineStart, FrameAllocationFailureLeavesNullFramesAndGoesOn)
{
    {
        // 40000 x 40000 pixels of 4 bytes are 6.4 GB for one frame. The scope ends with this
        // block, so the render size is 64 x 48 again before the frames are made anew.
        render_size_scope huge(40000, 40000);
        io_error_flag.store(0);
        log_capture cap;
        engine_start();
        int failures = 0;
        for (const std::string &line : cap.lines())
            failures += line.rfind("ALLOC_MEM ERROR", 0) == 0;
        // One log line for each frame: a failed allocation does not keep the engine from trying
        // the next.
        EXPECT_EQ(failures, engine_frame_count);
        for (int i = 0; i < engine_frame_count; ++i)
            EXPECT_EQ(engine_frame_buffer(i), nullptr);
        EXPECT_EQ(work_frame, nullptr);
        EXPECT_EQ(io_error_flag.load(), 1);
        EXPECT_STREQ(engine_settings.snap_dir, "snap"); // the start went on
    }
    // The error flag is global and would otherwise carry the expected failure into later tests.
    io_error_flag.store(0);
    engine_start(); // frames again at 64 x 48 for the other tests
    EXPECT_NE(work_frame, nullptr);
}

TEST_F(EngineStart, ReplayAndRestartKeys)
{
    {
        // Each block has its own capture, so it sees the lines of its own init and not those of
        // the block before.
        log_capture cap;
        init({"replay=timeline.ctl", "restart"});
        EXPECT_TRUE(cap.has("> REPLAY < timeline.ctl"));
        EXPECT_TRUE(cap.has("!! NO_RESTART_TIME !!"));
        // No "start" event: the clock starts at -1 with offset 0.
        EXPECT_EQ(engine_clock.now_ms, -1);
        EXPECT_EQ(engine_clock.offset_ms, 0);
    }
    {
        log_capture cap;
        init({"replay=timeline.ctl", "restart", "restart_time=7000"});
        EXPECT_TRUE(cap.has(">> RESTART = 7000"));
        EXPECT_EQ(engine_clock.offset_ms, 7000);
    }
    {
        // The block above left an offset of 7000. Zeroing it shows whether this init sets one.
        engine_clock = {0, 0, 0, clock_base_unset, 0.0, 0.0f, 0};
        log_capture cap;
        init({"restart", "restart_time=7000"}); // without "replay" nothing of this happens
        EXPECT_FALSE(cap.contains("RESTART"));
        EXPECT_EQ(engine_clock.offset_ms, 0);
    }
}

TEST_F(EngineStart, ReplayPlaysASavedScriptFromItsStartEvent)
{
    temp_folder folder;
    // The key gives a bare file name, which is looked up in dat. The start event lies at 5000 ms,
    // with one event before it and one after.
    temp_folder::write("dat/show.ctl", std::string("00:00:01.000,log,a\r\n00:00:05.000,start\r\n"
                                                   "00:00:06.000,log,b\r\nEOF"));
    // Collects the fired marks in list order. The first event is stored inside the list itself,
    // hence the address, and the walk stops before the end pointer.
    const auto fired = [] {
        std::vector<int> marks;
        for (record_event *e = &event_list.first; e != event_list.end; e = e->next)
            marks.push_back(e->fired);
        return marks;
    };
    init({"replay=show.ctl"});
    EXPECT_EQ(engine_clock.now_ms, 5000);
    EXPECT_EQ(engine_clock.offset_ms, 5000);
    // The event at 1 s is marked, but the start event is not, although the clock already stands at
    // its time.
    EXPECT_EQ(fired(), (std::vector<int>{1, 0, 0, 0})); // the events before the start are played

    init({"replay=show.ctl", "restart", "restart_time=5500"});
    EXPECT_EQ(event_time_by_name("restart"), 5500);
    // The restart at 5500 lies after the start event, so that one now counts as played too; the
    // event at 6 s is still to come.
    EXPECT_EQ(fired(), (std::vector<int>{1, 1, 1, 0, 0})); // the restart marker enters played
    events_clear();
}

TEST_F(EngineStart, InitClearsRequestsAndTheFrameRateHistory)
{
    // Each of these gets a value that differs from the one checked after init, so no check can
    // pass by chance.
    snap_request = 1;
    paste_pending = 1;
    pending_deck_ops.slots[1].operation = deck_op_swap;
    fps_history[5] = 60;
    typed_line.open = 1;
    typed_line_enabled = 1;
    state_browse_index = 3;
    char_input_callback = typed_line_char;
    init({});
    EXPECT_EQ(snap_request, 0);
    EXPECT_EQ(paste_pending, 0);
    EXPECT_EQ(pending_deck_ops.slots[1].operation, deck_op_none);
    EXPECT_EQ(fps_history[5], 0);
    EXPECT_EQ(typed_line.open, 0);
    EXPECT_EQ(typed_line_enabled, 0);
    EXPECT_EQ(state_browse_index, 0);
    EXPECT_EQ(char_input_callback, nullptr);
}

TEST_F(EngineStart, OutputShaderMustBeA32BitPictureOfTheRenderSize)
{
    temp_folder folder;
    std::filesystem::create_directory("dat");
    std::vector<uint32_t> pixels(64 * 48, 0x00405060);
    // The three files share one pixel buffer. small.tga uses its first 32 x 24 pixels, and
    // grey.tga has the right size but another format, chosen by the fifth argument.
    ASSERT_EQ(tga_save("right.tga", reinterpret_cast<const uint8_t *>(pixels.data()), 64, 48, 2, 1), 0);
    ASSERT_EQ(tga_save("small.tga", reinterpret_cast<const uint8_t *>(pixels.data()), 32, 24, 2, 1), 0);
    ASSERT_EQ(tga_save("grey.tga", reinterpret_cast<const uint8_t *>(pixels.data()), 64, 48, 1, 1), 0);
    const std::string wrong = "! output_shader in wrong format, needed in RGB and render resolution (64x48)!";
    struct scenario {
        const char *line;
        bool kept;
    } cases[] = {{"output_shader=right.tga", true}, {"output_shader=small.tga", false}, {"output_shader=grey.tga", false}};
    for (const scenario &c : cases) {
        SCOPED_TRACE(c.line);
        log_capture cap;
        init({c.line});
        // Warning and picture exclude each other: a rejected file is logged and leaves the pixels
        // null.
        EXPECT_EQ(cap.has(wrong), !c.kept);
        EXPECT_EQ(output_shader.pixels != nullptr, c.kept);
    }
    init({});
    EXPECT_EQ(output_shader.pixels, nullptr);
}

TEST(EngineStop, ShutsTheModulesDown)
{
    fake_modules fx;
    fake_modules::config("source_black");
    fake_modules::load_quietly();
    engine_stop();
    // Module 0 is told to shut down before the module at fakes::pfx, and each gets the message
    // once.
    EXPECT_EQ(fakes::sequence(), (std::vector<std::pair<int, uint32_t>>{{0, module_msg_shutdown},
                                                                        {fakes::pfx, module_msg_shutdown}}));
}

TEST(EngineStop, SavesTheEventsUnlessNorecord)
{
    temp_folder folder;
    fake_modules fx;
    fake_modules::config("record=out.crs");
    event_insert(1000, "log", "x", 1);
    engine_stop();
    const std::vector<uint8_t> bytes = temp_folder::read("dat/out.crs");
    // The 1000 ms become 00:00:01.000. A line ends in CR LF, while the closing EOF has no line
    // end.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "00:00:01.000,log,x\r\nEOF");

    // The new table drops the first record key. With another file name, a missing other.crs shows
    // that norecord wins over record.
    config_table = config_store{};
    config_add_line("record=other.crs");
    config_add_line("norecord");
    engine_stop();
    EXPECT_FALSE(std::filesystem::exists("dat/other.crs"));
    events_clear();
}

} // namespace
