// The text entry: the field's look, starting an edit with a click, typing, Backspace, Enter,
// Esc and the edit's end reaching on_done through the next update.
#include "gui/items/items.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int done_calls = 0;

class text_entry_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};
    gui_test_panel window;
    std::vector<char> buffer = std::vector<char>(128, 0); // on the heap: a write past it is caught
    text_entry_item entry = {};

    // The entry at cell (3, 5): label "#01#NAME:" (5 cells), a field of 8 characters.
    void SetUp() override
    {
        done_calls = 0;
        text_entry_done = 0;
        gui_event = {};
        entry = {"#01#NAME:", buffer.data(), 8, 127, 0, [] { ++done_calls; }, "^HELP^", nullptr, 0, 0};
        panel_create(&window.p, "ENTRY", 2, 3, 30, 20);
        panel_register(&window.p);
        panel_add_item(&window.p, 1, 2, &entry, item_text_entry);
    }
    void TearDown() override
    {
        std::free(entry.undo);
        gui_state.key_capture = 0;
        gui_state.capture_active = 0;
        gui_state.capture_panel = nullptr;
        text_entry_done = 0;
    }

    void set_text(const char *text) { std::snprintf(buffer.data(), buffer.size(), "%s", text); }

    static void press(int32_t x, int32_t y) { gui_route_mouse(x, y, 1, 1); }

    static void type(int32_t c)
    {
        gui_event.kind = 4;
        gui_event.character = c;
        gui_input();
    }

    // The field's cells right of the label, and their attributes.
    static std::string field() { return gui_row_text(8, 5, 10); }
    static std::string field_attrs(int n) { return gui_row_attrs(8, 5, n); }
};

// A short text is followed by fill glyphs up to the field width behind the left mark 208; a
// text as long as the field fills it; a longer one shows its last characters behind the mark
// 203. Marks and fill take the frame attribute, the text the text attribute.
TEST_F(text_entry_test, field_look)
{
    struct look {
        const char *text;
        int32_t colour;
        std::string cells, attrs;
    };
    const look looks[] = {
        {"abcde", 0, "~208~abcde" + gui_repeat("~207~", 3) + "~209~", "0c" + gui_repeat("00", 5) + gui_repeat("0c", 4)},
        {"abcdefgh", 0, "~208~abcdefgh~209~", "0c" + gui_repeat("00", 8) + "0c"},
        {"abcdefghij", 0, "~203~cdefghij~209~", "0c" + gui_repeat("00", 8) + "0c"},
        {"", 1, "~208~" + gui_repeat("~207~", 8) + "~209~", gui_repeat("2c", 10)},
        {"xy", 1, "~208~xy" + gui_repeat("~207~", 6) + "~209~", "2c2020" + gui_repeat("2c", 7)},
    };
    for (const look &l : looks) {
        SCOPED_TRACE(l.text);
        set_text(l.text);
        entry.colour = l.colour;
        grid_clear(0, 5, 40, 1);
        panel_open(&window.p);
        gui_panels_update();
        EXPECT_EQ(gui_row_text(3, 5, 5), "NAME:");
        EXPECT_EQ(gui_row_attrs(3, 5, 5), "0101010101");
        EXPECT_EQ(field(), l.cells);
        EXPECT_EQ(field_attrs(10), l.attrs);
        EXPECT_EQ(entry.dirty, 0);
    }
}

// A click on the prompt or the field (up to 31 pixels past the field) starts an edit: the
// keyboard is grabbed, the cursor shows right of the text, characters are appended (letters
// in lower case, in the event too), Backspace removes one, Enter ends the edit and the next
// update releases the keyboard and calls on_done.
TEST_F(text_entry_test, typing_and_enter)
{
    set_text("abc");
    panel_open(&window.p);
    gui_panels_update();
    ASSERT_NE(entry.undo, nullptr);

    // The entry's pixels: x 24 + (0 .. 8 * 13 + 31 = 135), y 40..47.
    press(160, 40); // one pixel right of it
    EXPECT_EQ(gui_state.capture_active, 0);
    press(159, 47);
    EXPECT_EQ(gui_state.capture_active, 1);
    EXPECT_EQ(gui_state.key_capture, 1);
    EXPECT_EQ(text_grid.cursor_shown, 1);
    EXPECT_EQ(std::make_tuple(text_grid.cursor_col, text_grid.cursor_row), std::make_tuple(3 + 5 + 1 + 3, 5));

    type('A');
    EXPECT_EQ(gui_event.character, 'a');
    type('7');
    type('~');
    EXPECT_STREQ(buffer.data(), "abca7~");
    gui_panels_update();
    EXPECT_EQ(std::make_tuple(text_grid.cursor_col, text_grid.cursor_row), std::make_tuple(3 + 5 + 1 + 6, 5));
    type(8);
    EXPECT_STREQ(buffer.data(), "abca7");

    // Mouse and key events while editing go to the entry and change nothing.
    press(24, 40);
    gui_event.kind = 1;
    gui_event.vk = 0x41;
    gui_input();
    type(200);
    EXPECT_STREQ(buffer.data(), "abca7");
    EXPECT_EQ(gui_state.capture_active, 1);

    type(13);
    EXPECT_EQ(gui_state.capture_active, 0);
    EXPECT_EQ(text_grid.cursor_shown, 0);
    EXPECT_EQ(text_entry_done, 1);
    EXPECT_EQ(done_calls, 0);
    gui_panels_update();
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(gui_state.key_capture, 0);
    EXPECT_EQ(text_entry_done, 0);
    EXPECT_EQ(field(), "~208~abca7" + gui_repeat("~207~", 3) + "~209~");
    gui_panels_update();
    EXPECT_EQ(done_calls, 1);
}

// Esc puts back the text the edit began with, redraws it and ends the edit like Enter.
TEST_F(text_entry_test, escape_restores)
{
    set_text("abc");
    panel_open(&window.p);
    gui_panels_update();
    press(30, 42);
    type('d');
    type('e');
    gui_panels_update();
    EXPECT_EQ(field(), "~208~abcde" + gui_repeat("~207~", 3) + "~209~");
    type(27);
    EXPECT_STREQ(buffer.data(), "abc");
    EXPECT_EQ(gui_state.capture_active, 0);
    gui_panels_update();
    EXPECT_EQ(field(), "~208~abc" + gui_repeat("~207~", 5) + "~209~");
    EXPECT_EQ(done_calls, 1);
}

// max_length counts the characters without the terminator: a 128-byte buffer takes 127,
// and further characters are dropped. Backspace on an empty text does nothing.
TEST_F(text_entry_test, capacity_and_empty_backspace)
{
    set_text("");
    panel_open(&window.p);
    gui_panels_update();
    press(30, 42);
    type(8);
    EXPECT_EQ(entry.dirty, 0);
    for (int i = 0; i < 130; ++i)
        type('a' + i % 26);
    EXPECT_EQ(std::string(buffer.data()).size(), 127u);
    EXPECT_EQ(buffer[126], 'a' + 126 % 26);
    gui_panels_update();
    // The end of the text shows behind the scrolled mark.
    EXPECT_EQ(field().substr(0, 5), "~203~");

    // A second open keeps the copy made at the first.
    char *undo = entry.undo;
    type(13);
    panel_open(&window.p);
    EXPECT_EQ(entry.undo, undo);
}

} // namespace
