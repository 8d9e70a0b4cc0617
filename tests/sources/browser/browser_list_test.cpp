// The browser's file list: building from a folder, the cursor window, marks, the drawing in
// two columns and the mouse picker.
#include "core/memory.h"
#include "gui/gui.h"
#include "tests/sources/browser/browser_support.h"
#include "tests/support/gui_screen.h"
#include "tests/support/temp_folder.h"

#include <fstream>

using namespace browser_test;

namespace {

using BrowserList = BrowserTool;

std::vector<std::pair<std::string, uint8_t>> listed()
{
    std::vector<std::pair<std::string, uint8_t>> out;
    for (int32_t i = 0; i < browser_list.count; ++i)
        out.emplace_back(browser_list.entries[i].name, browser_list.entries[i].flags);
    return out;
}

void touch(const std::filesystem::path &file)
{
    std::ofstream(file) << "x";
}

TEST_F(BrowserList, FolderOnDiskListsTheDriveThenParentThenNamesInSearchOrder)
{
    temp_folder folder;
    touch(folder.path() / "b.png");
    touch(folder.path() / "a.txt");
    std::filesystem::create_directory(folder.path() / "sub");
    browser_list_build(engine_folder(folder.path()).c_str());

    // Linux has only drive C; "." is left out, ".." is exactly the parent, here with the
    // cursor, the first entry after the drives.
    const std::vector<std::pair<std::string, uint8_t>> expected = {
        {"[C:]", browser_flag_drive},
        {"..", browser_flag_parent | browser_flag_cursor},
        {"a.txt", 0},
        {"b.png", 0},
        {"sub", browser_flag_folder},
    };
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(browser_list.top, 0);
    EXPECT_EQ(browser_list.changed, 1);
    EXPECT_EQ(browser_list.entries[0].length, 4);
}

TEST_F(BrowserList, EmptyFolderAndMissingFolder)
{
    temp_folder folder;
    browser_list_build(engine_folder(folder.path()).c_str());
    const std::vector<std::pair<std::string, uint8_t>> only_parent = {{"[C:]", browser_flag_drive}, {"..", 0x24}};
    EXPECT_EQ(listed(), only_parent);

    // A folder that cannot be searched: the drives only, the cursor on the first drive.
    browser_list_free();
    browser_list_build((engine_folder(folder.path()) + "missing\\").c_str());
    const std::vector<std::pair<std::string, uint8_t>> drives = {{"[C:]", browser_flag_drive | browser_flag_cursor}};
    EXPECT_EQ(listed(), drives);
}

TEST_F(BrowserList, RootOfDriveCIsTheRootFolder)
{
    browser_list_build("C:\\");
    ASSERT_GT(browser_list.count, 1);
    EXPECT_EQ(entry_named(".."), -1);
    const int32_t usr = entry_named("usr");
    ASSERT_GE(usr, 0);
    EXPECT_EQ(browser_list.entries[usr].flags & browser_flag_folder, browser_flag_folder);
    EXPECT_EQ(browser_cursor_index(), 1);
}

// A folder that loses entries between the count and the listing ends the list at the last
// one found; the array keeps its counted size, so nothing is written past it.
TEST_F(BrowserList, FolderShrinkingWhileListedEndsTheList)
{
    const int64_t before = mem_usage.load();
    fake_counted = 6;
    fake_list({{".", true}, {"..", true}, {"a", false}});
    const std::vector<std::pair<std::string, uint8_t>> expected = {
        {"[C:]", browser_flag_drive}, {"..", browser_flag_parent | browser_flag_cursor}, {"a", 0}};
    EXPECT_EQ(listed(), expected);

    browser_list_free();
    fake_counted = 3;
    fake_list({});
    const std::vector<std::pair<std::string, uint8_t>> drives = {{"[C:]", browser_flag_drive | browser_flag_cursor}};
    EXPECT_EQ(listed(), drives);

    // The array and the names are counted while the list lives, and given back with it.
    EXPECT_GT(mem_usage.load(), before);
    browser_list_free();
    EXPECT_EQ(mem_usage.load(), before);
}

TEST_F(BrowserList, CursorMovesStayInTheListAndTheWindowFollows)
{
    struct {
        int files;                   // entries: these and the drive
        std::vector<int32_t> deltas; // from the cursor at entry 1, top 0
        int32_t cursor, top;
    } const cases[] = {
        {120, {-1, -1}, 0, 0},       // line up on entry 0 stays
        {120, {1000, 1}, 120, 83},   // line down on the last entry stays
        {120, {9, -19}, 0, 0},       // page up from entry 10
        {11, {4, 19}, 11, 0},        // page down from entry 5 in a list of 12
        {120, {37}, 38, 1},          // entry 38 scrolls by one
        {120, {99}, 100, 63},        // a jump to 100
        {120, {56, -52}, 5, 5},      // top 20, then up to 5
    };
    for (const auto &c : cases) {
        browser_list_free();
        fake_list(files_named(c.files));
        for (int32_t d : c.deltas)
            browser_cursor_move(d);
        EXPECT_EQ(browser_cursor_index(), c.cursor) << c.files << " " << c.deltas.front();
        EXPECT_EQ(browser_list.top, c.top) << c.files << " " << c.deltas.front();
        int cursors = 0;
        for (int32_t i = 0; i < browser_list.count; ++i)
            cursors += (browser_list.entries[i].flags & browser_flag_cursor) != 0;
        EXPECT_EQ(cursors, 1);
    }

    browser_list_free();
    browser_list.changed = 0;
    browser_cursor_move(1); // no list, no cursor: nothing
    EXPECT_EQ(browser_list.changed, 0);
}

TEST_F(BrowserList, MarksNeverGoOnFolders)
{
    fake_list({{"pics", true}, {"a.png", false}});
    browser_list.changed = 0;
    browser_mark_toggle(); // on the folder
    EXPECT_EQ(browser_list.entries[1].flags, browser_flag_folder | browser_flag_cursor);
    EXPECT_EQ(browser_list.changed, 0);

    browser_cursor_move(1);
    browser_mark_toggle();
    EXPECT_EQ(browser_list.entries[2].flags, browser_flag_marked | browser_flag_cursor);
    browser_mark_toggle();
    EXPECT_EQ(browser_list.entries[2].flags, browser_flag_cursor);
    EXPECT_EQ(browser_list.changed, 1);
}

TEST_F(BrowserList, UpdateStepBuildsFromTheWorkingPathAndAsksForRedraws)
{
    temp_folder folder;
    touch(folder.path() / "only.png");
    std::strcpy(browser_working.path, engine_folder(folder.path()).c_str());
    gui_state.redraw_count = 2;
    browser_list_draw_item.cell_redraws = 0;

    browser_list_dir(2);
    EXPECT_GE(entry_named("only.png"), 0);
    EXPECT_EQ(browser_list_draw_item.cell_redraws, 2);
    EXPECT_EQ(browser_list.changed, 0);

    // Unchanged: nothing more; a change asks again.
    browser_list_draw_item.cell_redraws = 0;
    browser_list_dir(2);
    EXPECT_EQ(browser_list_draw_item.cell_redraws, 0);
    browser_cursor_move(1);
    browser_list_dir(2);
    EXPECT_EQ(browser_list_draw_item.cell_redraws, 2);
}

class BrowserListDrawing : public BrowserTool {
protected:
    void draw()
    {
        gui_state.origin_col = 0;
        gui_state.origin_row = 0;
        browser_gui_draw_list(0, 0, &browser_list_draw_item);
    }
    gui_screen screen{640, 480};
};

TEST_F(BrowserListDrawing, NamesShortenedFoldersUpperCaseDrivesAndAttributes)
{
    std::strcpy(browser_working.path, "C:\\");
    fake_list({
        {".", true},
        {"..", true},
        {"Pictures", true},
        {"abcdefghijklmnopqrstuv", false},        // 22 characters
        {"abcdefghijklmnopqrstu", false},         // 21
        {"abcdefghijklmnopqrstuvwxyz0123", true}, // 30, a folder
        {"100%.png", false},
    });
    browser_cursor_move(5); // onto 100%.png
    browser_mark_toggle();
    browser_cursor_move(-3); // onto the 22 letters
    browser_mark_toggle();
    browser_cursor_move(-2); // back onto ".."
    draw();

    const struct {
        int32_t row;
        std::string text, attrs;
    } lines[] = {
        {2, "C:\\", "040404"},
        {3, "~143~[C:]", "0a00000000"},
        {4, "..", "1010"},
        {5, "~16~PICTURES", "0a" + gui_repeat("00", 8)},
        {6, "abcdefghij..mnopqrstuv", gui_repeat("01", 22)},
        {7, "abcdefghijklmnopqrstu", gui_repeat("00", 21)},
        {8, "~16~ABCDEFGHIJ..UVWXYZ012", "0a" + gui_repeat("00", 21)},
        {9, "100%.png", gui_repeat("01", 8)},
    };
    for (const auto &l : lines) {
        EXPECT_EQ(gui_row_text(1, l.row, 45), l.text) << l.row;
        EXPECT_EQ(gui_row_attrs(1, l.row, static_cast<int32_t>(l.attrs.size() / 2)), l.attrs) << l.row;
    }
    EXPECT_EQ(gui_row_text(0, 10, 47), "");

    // The marked cursor entry.
    browser_cursor_move(2);
    draw();
    EXPECT_EQ(gui_row_attrs(1, 6, 2), "1111");
}

TEST_F(BrowserListDrawing, TwoColumnsFromTopAndALongPathCut)
{
    std::string path = "C:\\";
    while (path.size() < 59)
        path += 'p';
    path += '\\'; // 60 characters
    std::strcpy(browser_working.path, path.c_str());
    fake_list(files_named(60));
    browser_cursor_move(39); // entry 40: top 3
    ASSERT_EQ(browser_list.top, 3);
    draw();

    EXPECT_EQ(gui_row_text(1, 2, 60), path.substr(0, 45));
    EXPECT_EQ(gui_row_text(1, 3, 22), "f2");           // entry 3, column 1, line 0
    EXPECT_EQ(gui_row_text(1, 21, 22), "f20");         // entry 21, line 18
    EXPECT_EQ(gui_row_text(24, 3, 22), "f21");         // entry 22, column 2, line 0
    EXPECT_EQ(gui_row_text(24, 21, 22), "f39");        // entry 40, the last shown, the cursor
    EXPECT_EQ(gui_row_attrs(24, 21, 3), "101010");
    EXPECT_EQ(gui_row_text(0, 22, 60), "");
}

TEST_F(BrowserListDrawing, MousePicksTheEntryUnderItInEitherColumn)
{
    fake_list(files_named(80));
    browser_cursor_move(44); // entry 45: top 8
    ASSERT_EQ(browser_list.top, 8);
    const struct {
        int32_t x, y;
        uint8_t b1, b2, b3;
        int32_t cursor;
    } cases[] = {
        {8, 24, 1, 0, 0, 8},    // first line of the first column: entry top
        {184, 24, 1, 0, 0, 27}, // first line of the second column: top + 19
        {8, 176, 1, 0, 0, 27},  // the 20th line of the first column is the same
        {100, 60, 0, 0, 1, 12}, // middle button held
        {7, 24, 1, 0, 0, 12},   // left of the lines: nothing
        {8, 177, 1, 0, 0, 12},  // below them: nothing
        {8, 24, 0, 0, 0, 12},   // no button: nothing
    };
    for (const auto &c : cases) {
        gui_event.x = c.x;
        gui_event.y = c.y;
        gui_event.button1_pressed = c.b1;
        gui_event.button2_pressed = c.b2;
        gui_event.button3 = c.b3;
        browser_gui_mouse_pick(0, 0, &browser_list_draw_item);
        EXPECT_EQ(browser_cursor_index(), c.cursor) << c.x << "," << c.y;
    }
    gui_event = {};
}

TEST_F(BrowserListDrawing, ButtonTwoMarksFilesButNotFolders)
{
    fake_list({{"pics", true}, {"a.png", false}});
    gui_event = {};
    gui_event.button2_pressed = 1;
    gui_event.x = 8;
    gui_event.y = 24 + 8; // entry 1, the folder
    browser_gui_mouse_pick(0, 0, &browser_list_draw_item);
    EXPECT_EQ(browser_list.entries[1].flags, browser_flag_folder | browser_flag_cursor);
    gui_event.y = 24 + 16; // entry 2
    browser_gui_mouse_pick(0, 0, &browser_list_draw_item);
    EXPECT_EQ(browser_list.entries[2].flags, browser_flag_marked | browser_flag_cursor);
    gui_event = {};
}

} // namespace
