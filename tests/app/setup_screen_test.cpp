// The launcher's screen SETUP MAIN on a memory surface: its cells, the seasonal banner, the
// title card, WATCH and the fullscreen switch, the keys and the restart.
#include "tests/app/setup_fixture.h"

#include "gfx/tga.h"
#include "tests/support/gui_screen.h"
#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Year and time of day are fixed at 2025 and noon, so the dates used by the tests differ in month
// and day alone.
sys_local_time date(int month, int day)
{
    return {2025, month, day, 12, 0, 0};
}

// The launcher's screen on a 1280 x 720 surface, built on the given date.
class SetupScreen : public SetupTest {
protected:
    // 15 June lies outside the banner days, so a test that does not call build again starts with
    // the plain five items.
    void SetUp() override
    {
        SetupTest::SetUp();
        build(date(6, 15));
    }
    void TearDown() override
    {
        release();
        sys_fix_local_time(nullptr);
        SetupTest::TearDown();
    }

    // Tests call this again to change the date or the files present. The old panels are released
    // first because they are globals that outlive the screen, and the date is fixed before
    // setup_screen_build because that call decides whether the banner is added.
    void build(sys_local_time on)
    {
        release();
        sys_fix_local_time(&on);
        screen = std::make_unique<gui_screen>(1280, 720);
        setup_screen_build();
    }

    // Also runs before the first build, when there is no screen yet and reset on the empty pointer
    // does nothing.
    void release()
    {
        screen.reset();
        gui_panel_release(setup_main_panel);
        for (panel &p : setup_page_panels)
            gui_panel_release(p);
    }

    // Writes each item as type@column,row in list order, so one comparison covers kind, place and
    // sequence. A WATCH button of type 3 at column 36, row 20 reads 3@36,20.
    static std::vector<std::string> items()
    {
        std::vector<std::string> out;
        for (const panel_item *i = setup_main_panel.first_item; i; i = i->next)
            out.push_back(std::to_string(i->type) + "@" + std::to_string(i->column) + "," + std::to_string(i->row));
        return out;
    }

    // A press and release of button 1 at GUI pixel (x, y).
    static void click(int32_t x, int32_t y)
    {
        gui_route_mouse(x, y, 1, 1);
        gui_route_mouse(x, y, 0, 0);
    }

    std::unique_ptr<gui_screen> screen;
};

TEST_F(SetupScreen, HoldsTheCreditLineTheSwitchAndWatch)
{
    // The credit line is the item at 1,1, the switch is at 1,20 and WATCH at 36,20. Cells are 8
    // pixels wide and high, so the mouse tests reach WATCH from pixel (288, 160).
    EXPECT_EQ(items(), (std::vector<std::string>{"11@0,3", "20@0,0", "5@1,1", "16@1,20", "3@36,20"}));
    EXPECT_STREQ(setup_main_panel.name, "SETUP MAIN");
    EXPECT_EQ(setup_main_panel.shown, 1);
    EXPECT_EQ(std::make_tuple(setup_main_panel.x, setup_main_panel.y, setup_main_panel.w, setup_main_panel.h),
              std::make_tuple(0, 0, 100, 100));
    screen->render();
    screen->render();
    const std::string credit_text = "    NORTHERN UNION OF VISUALS + KORMEL presents PAROLUX ~2~~0~~1~~7~ production";
    // The runs add up to the 80 columns of the dump: 1 + 3 + 26 + 2 + 7 + 9 + 13 + 10 + 9.
    const std::string credit_attrs = gui_empties(1) + gui_repeat("00", 3) + gui_repeat("01", 26) + gui_repeat("00", 2) +
                                     gui_repeat("01", 7) + gui_repeat("00", 9) + gui_repeat("01", 13) +
                                     gui_repeat("00", 10) + gui_empties(9);
    const std::string switch_text = " fullscreen~166~~162~~163~" + gui_blanks(22) + "~133~WATCH~134~";
    // 1 + 11 + 2 + 22 = 36 cells come before WATCH, which matches its column. Its seven cells are
    // five letters between two end glyphs, columns 36 to 42.
    const std::string switch_attrs = gui_empties(1) + gui_repeat("00", 11) + gui_repeat("01", 2) + gui_empties(22) +
                                     gui_repeat("0b", 7) + gui_empties(37);
    // The dump covers 22 rows but lists just rows 1 and 20, so a stray cell in another row would
    // fail the comparison as well.
    EXPECT_EQ(gui_cells_dump(0, 0, 80, 22), "1: " + credit_text + "|" + credit_attrs + "\n" + "20: " + switch_text +
                                                 "|" + switch_attrs + "\n");
}

TEST_F(SetupScreen, BannerOnlyFromTheTwentyThirdToTheTwentySeventhOfDecember)
{
    // Both ends are tested with the day on either side. 25 November and 23 January have a fitting
    // day in the wrong month, so a check of the day alone would fail here.
    const struct {
        int month, day;
        bool banner;
    } cases[] = {{12, 22, false}, {12, 23, true}, {12, 25, true}, {12, 27, true}, {12, 28, false}, {11, 25, false},
                 {1, 23, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day));
        build(date(c.month, c.day));
        const std::vector<std::string> got = items();
        EXPECT_EQ(got.size(), c.banner ? 6u : 5u);
        if (c.banner) {
            // The banner comes directly after the credit line in the list and starts on the same
            // row, at column 16.
            EXPECT_EQ(got[3], "6@16,1");
        }
    }
    // The banner is printed over the credit line from column 16.
    engine_clock.now_ms = 0;
    build(date(12, 24));
    screen->render();
    EXPECT_EQ(gui_row_text(16, 1, 44), "KORMEL presents - Q42 HD - xmas 2015 release");
    EXPECT_EQ(gui_row_attrs(16, 1, 4), "080a0c0f");
}

TEST_F(SetupScreen, BannerColoursRunWithTheClock)
{
    // Attribute of character i at time t: entry (|t| mod 8 + i) mod 8 of 08 0A 0C 0F 01 07 04 0F.
    engine_clock.now_ms = 0;
    std::string text = setup_banner_text(0, nullptr);
    EXPECT_EQ(text.size(), 44u * 5);
    // Nine cells of five characters: the ninth, the r, is back at entry 0, which shows the table
    // wrapping round.
    EXPECT_EQ(text.substr(0, 45), "#08#K#0a#O#0c#R#0f#M#01#E#07#L#04# #0f#p#08#r");
    engine_clock.now_ms = 1003; // 3 mod 8
    text = setup_banner_text(0, nullptr);
    EXPECT_EQ(text.substr(0, 15), "#0f#K#01#O#07#R");
    // In C++ the remainder of a negative number is not positive, so without the absolute value the
    // table index could fall below 0.
    engine_clock.now_ms = -5; // |-5| mod 8 = 5
    text = setup_banner_text(0, nullptr);
    EXPECT_EQ(text.substr(0, 10), "#07#K#04#O");
    EXPECT_EQ(text.substr(text.size() - 5), "#08#e"); // character 43: (5 + 43) mod 8 = 0
}

TEST_F(SetupScreen, TitleCardShowsBelowRowThree)
{
    temp_folder folder;
    std::vector<uint32_t> card(16 * 8, 0xFF3060C0u);
    std::filesystem::create_directory("dat");
    ASSERT_EQ(tga_save("quillevante.tga", reinterpret_cast<const uint8_t *>(card.data()), 16, 8, 2, 1), 0);
    // SetUp built the screen before the card existed, so it is built again now that the file can
    // be found.
    build(date(6, 15));
    gui_panels_update();
    // Row 3 starts at pixel 3 * 8 = 24, so the 16 x 8 card covers x 0 to 15 and y 24 to 31. The
    // first two checks are opposite corners, the last two the pixels just past its right and lower
    // edges. The mask leaves the top byte out of the comparison.
    EXPECT_EQ(screen->pixel(0, 24) & 0xFFFFFF, 0x3060C0u);
    EXPECT_EQ(screen->pixel(15, 31) & 0xFFFFFF, 0x3060C0u);
    EXPECT_NE(screen->pixel(16, 24) & 0xFFFFFF, 0x3060C0u);
    EXPECT_NE(screen->pixel(0, 32) & 0xFFFFFF, 0x3060C0u);
}

TEST_F(SetupScreen, WithoutItsCardTheScreenStillWorks)
{
    // The new folder holds no card. The build then logs the missing name but still adds the same
    // five items, and WATCH keeps working.
    temp_folder folder;
    build(date(6, 15));
    EXPECT_TRUE(screen->log.contains("quillevante.tga"));
    EXPECT_EQ(items().size(), 5u);
    screen->render();
    click(36 * 8 + 4, 20 * 8 + 4);
    EXPECT_EQ(setup_recorded.spawns.size(), 1u);
}

TEST_F(SetupScreen, WatchRestartsWithTheChosenWords)
{
    click(36 * 8 + 1, 20 * 8 + 1);
    ASSERT_EQ(setup_recorded.spawns.size(), 1u);
    EXPECT_EQ(setup_recorded.spawns[0], (std::vector<std::string>{"fs", "hdr", "fgpu"}));
    EXPECT_EQ(shell_state.run_state, 2);
    // WATCH leaves through the choice that forgets changes, so starting the program this way asks
    // no question.
    EXPECT_EQ(setup_state.exit_choice, setup_exit_lose);
    EXPECT_EQ(setup_state.answer, setup_answer_none);

    // The switch turns full screen off; a launcher started with "sgpu" passes it on.
    shell_state.run_state = 0;
    // Pixel (10, 162) lies in column 1, row 20, the first cell of the switch.
    click(8 + 2, 20 * 8 + 2);
    EXPECT_EQ(setup_run_choices.fullscreen, 0);
    gui_panels_update();
    screen->render();
    // Off is drawn with glyphs 160 and 161 where the switch showed 162 and 163 while on. The
    // panels are updated and rendered first so that the cells hold the new state.
    EXPECT_EQ(gui_row_text(1, 20, 13), "fullscreen~166~~160~~161~");
    shell_state.gpu_choice = 0;
    click(36 * 8 + 6 * 8 + 7, 20 * 8 + 7); // WATCH's last cell, last pixel
    ASSERT_EQ(setup_recorded.spawns.size(), 2u);
    EXPECT_EQ(setup_recorded.spawns[1], (std::vector<std::string>{"win", "hdr", "sgpu"}));

    // Next to WATCH nothing happens.
    click(36 * 8 + 7 * 8, 20 * 8 + 2);
    click(36 * 8 - 1, 20 * 8 + 2);
    EXPECT_EQ(setup_recorded.spawns.size(), 2u);
}

// The restart lets the single-instance lock go before the new process starts: the new
// process would otherwise find it held and end at once.
TEST_F(SetupScreen, TheRestartFindsTheLockFree)
{
    temp_folder folder;
    const std::string runtime = folder.path().string();
    const char *before = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because the string returned by getenv may be changed or freed by the
    // setenv that follows.
    const std::string saved = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_TRUE(sys_single_instance_acquire(shell_instance_name));

    // Static storage lets the hook below use both variables without capturing anything.
    static std::string lock_file;
    static int free_at_spawn;
    lock_file = runtime + "/kormel_wendarolith.lock";
    // -1 means that the hook never ran, 0 that the lock was still held and 1 that it was free, so
    // a missing spawn cannot pass for success.
    free_at_spawn = -1;
    setup_recorded.at_spawn = [] {
        const int fd = open(lock_file.c_str(), O_RDWR);
        // flock ties a lock to the open file, so a second open of the same path conflicts even
        // within one process. LOCK_NB makes a held lock fail at once instead of hanging the test.
        free_at_spawn = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            close(fd);
    };
    setup_run();
    EXPECT_EQ(free_at_spawn, 1);
    EXPECT_FALSE(screen->log.contains("ERROR (setup_run)"));

    // A restart that cannot start the program says so; the launcher still ends.
    setup_recorded.spawn_result = -1;
    shell_state.run_state = 0;
    setup_run();
    EXPECT_TRUE(screen->log.contains("ERROR (setup_run) >> cannot start "));
    EXPECT_EQ(shell_state.run_state, 2);

    sys_single_instance_release();
    // A variable that was not set before is removed again rather than left behind as an empty
    // string.
    if (before)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

// ---- Keys ------------------------------------------------------------------------------------

constexpr int32_t vk_return = 13, vk_space = 32;

// A key as the handler sees it: virtual key code, scan code and the two modifiers that the
// shortcuts tell apart.
struct key_press {
    int32_t vk;
    int32_t scan;
    bool ctrl, alt;
};

// Fills the event and calls the handler directly, without the GUI's routing. Kind 1 marks a key
// event.
void press(const key_press &k)
{
    gui_event.kind = 1;
    gui_event.vk = k.vk;
    gui_event.scan = k.scan;
    gui_event.ctrl = k.ctrl;
    gui_event.alt = k.alt;
    setup_key_handler();
}

key_press plain(int32_t vk)
{
    return {vk, 0, false, false};
}
key_press ctrl(int32_t vk)
{
    return {vk, 0, true, false};
}
// F1 has key code 0x70 and scan code 59, so n = 3 gives 0x72 and 61. The scan codes run on like
// this for F1 to F10.
key_press alt_f(int n)
{
    return {0x6F + n, 58 + n, false, true};
}

TEST_F(SetupScreen, KeysSetTheLauncherState)
{
    // The numbers after the keys are the expected page, choice, answer, reconnect counter and
    // count of restarts. Pages count from 0, so alt+f3 gives 2. Choices are 1 save and exit, 2
    // save and run, 3 forget; answers are 1 yes and 2 no. The modifiers must match exactly, y and
    // n need a pending choice, and m needs none.
    struct key_case {
        const char *what;
        std::vector<key_press> keys;
        uint8_t page, exit_choice, answer, reconnect;
        size_t restarts;
    } cases[] = {
        {"enter", {plain(vk_return)}, 0, 3, 0, 0, 1},
        {"space", {plain(vk_space)}, 0, 3, 0, 0, 1},
        {"ctrl+enter restarts and is then ignored", {ctrl(vk_return)}, 0, 3, 0, 0, 1},
        {"alt+f3", {alt_f(3)}, 2, 0, 0, 0, 0},
        {"alt+f5", {alt_f(5)}, 4, 0, 0, 0, 0},
        {"ctrl+alt+f3", {{0x72, 61, true, true}}, 0, 0, 0, 0, 0},
        {"f3 alone", {{0x72, 61, false, false}}, 0, 0, 0, 0, 0},
        {"ctrl+s", {ctrl('S')}, 0, 1, 0, 0, 0},
        {"ctrl+r", {ctrl('R')}, 0, 2, 0, 0, 0},
        {"ctrl+alt+s", {{'S', 31, true, true}}, 0, 0, 0, 0, 0},
        {"s alone", {plain('S')}, 0, 0, 0, 0, 0},
        {"m", {plain('M')}, 0, 0, 0, 1, 0},
        {"m with a choice pending", {ctrl('S'), plain('M')}, 0, 1, 0, 0, 0},
        {"ctrl+m", {ctrl('M')}, 0, 0, 0, 0, 0},
        {"y without a choice", {plain('Y')}, 0, 0, 0, 0, 0},
        {"n after ctrl+r", {ctrl('R'), plain('N')}, 0, 2, 2, 0, 0},
        {"n then y after ctrl+r", {ctrl('R'), plain('N'), plain('Y')}, 0, 2, 1, 0, 0},
        {"ctrl+y", {ctrl('R'), ctrl('Y')}, 0, 2, 0, 0, 0},
        {"ctrl+s replaces a pending choice and its answer", {ctrl('R'), plain('Y'), ctrl('S')}, 0, 1, 0, 0, 0},
        {"key code of y in lower case", {ctrl('S'), plain('y')}, 0, 1, 1, 0, 0},
        {"key code of n in lower case", {ctrl('S'), plain('n')}, 0, 1, 2, 0, 0},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset a choice left by one case would change what y, n and m do in the
        // next.
        setup_state = {};
        setup_recorded.spawns.clear();
        shell_state.run_state = 0;
        engine_clock.now_ms = 4321;
        for (const key_press &k : c.keys)
            press(k);
        EXPECT_EQ(setup_state.current_page, c.page);
        EXPECT_EQ(setup_state.exit_choice, c.exit_choice);
        EXPECT_EQ(setup_state.answer, c.answer);
        EXPECT_EQ(setup_state.midi_reconnect, c.reconnect);
        EXPECT_EQ(setup_recorded.spawns.size(), c.restarts);
        // Choices 1 and 2 open a question that expires, so the time of the key press has to be
        // stored with them.
        if (c.exit_choice == 1 || c.exit_choice == 2) {
            EXPECT_EQ(setup_state.prompt_time, 4321);
        }
    }
}

TEST_F(SetupScreen, KeysActOnlyOnKeyEventsWithoutADrag)
{
    gui_event.kind = 4; // a character
    gui_event.vk = vk_return;
    setup_key_handler();
    gui_event.kind = 1;
    // The same return key arrives as a proper key event now, but a running drag holds it back.
    gui_state.capture_active = 1;
    setup_key_handler();
    gui_state.capture_active = 0;
    EXPECT_TRUE(setup_recorded.spawns.empty());
    // Through the GUI: a key event reaches the key item without a hit test.
    gui_event.x = 5000;
    // The point lies far outside the 1280 x 720 surface. The event still carries the return key
    // and kind 1 from above, so gui_input alone triggers the restart.
    gui_event.y = 5000;
    gui_input();
    EXPECT_EQ(setup_recorded.spawns.size(), 1u);
}

TEST_F(SetupScreen, PagesByKeyRunTheCheckOnceAndShowTheTab)
{
    engine_clock.now_ms = 1000;
    // Entering page 4 runs the check, which fills the report and stores its time. The key also
    // moves the tab bar's selection and marks both the bar and the frame for redrawing.
    press(alt_f(5));
    EXPECT_EQ(setup_state.current_page, 4);
    EXPECT_EQ(setup_state.report_time, 1000);
    EXPECT_NE(std::string(setup_state.report).find("ERROR REPORT"), std::string::npos);
    EXPECT_EQ(setup_tab_bar.head.selected, 4);
    EXPECT_EQ(setup_tab_bar.head.redraws_left, gui_state.redraw_count);
    EXPECT_EQ(setup_state.frame_redraw, 1);
    EXPECT_EQ(setup_frame_item.pixel_redraws, gui_state.redraw_count);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(setup_page_panels[i].shown, i == 4 ? 1 : 0) << i;

    // Again on the current page: only the tab bar, no second check.
    setup_tab_bar.head.redraws_left = 0;
    setup_state.frame_redraw = 0;
    // A later clock makes a second check visible: it would move report_time from 1000 to 2000.
    engine_clock.now_ms = 2000;
    press(alt_f(5));
    EXPECT_EQ(setup_state.report_time, 1000);
    EXPECT_EQ(setup_state.frame_redraw, 0);
    EXPECT_EQ(setup_tab_bar.head.redraws_left, gui_state.redraw_count);

    press(alt_f(1));
    EXPECT_EQ(setup_state.current_page, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(setup_page_panels[i].shown, i == 0 ? 1 : 0) << i;
    // A page change alters no visible cell of the screen.
    screen->render();
    // 160 x 90 cells of 8 pixels are the whole 1280 x 720 surface.
    const std::string before = gui_cells_dump(0, 0, 160, 90);
    press(alt_f(3));
    press(alt_f(4));
    screen->render();
    EXPECT_EQ(gui_cells_dump(0, 0, 160, 90), before);
}

TEST_F(SetupScreen, TheTabBarSelectsAPageOnce)
{
    // This is the path of a click on the tab bar. Unlike the keys it leaves the bar's selected
    // entry alone, which is why that is still 0 further down.
    setup_page_select(2);
    EXPECT_EQ(setup_state.current_page, 2);
    EXPECT_EQ(setup_state.frame_redraw, 1);
    setup_state.frame_redraw = 0;
    setup_frame_item.pixel_redraws = 0;
    setup_page_select(2); // the second time nothing is redrawn
    EXPECT_EQ(setup_state.frame_redraw, 0);
    EXPECT_EQ(setup_frame_item.pixel_redraws, 0);
    EXPECT_EQ(setup_tab_bar.head.selected, 0); // the tab bar's own selection is its business
    setup_page_select(4);
    EXPECT_NE(setup_state.report[0], 0);
    // Pages run from 0 to 4; an index beyond them is ignored and the current page stays.
    setup_page_select(7); // no such page
    EXPECT_EQ(setup_state.current_page, 4);
}

} // namespace
