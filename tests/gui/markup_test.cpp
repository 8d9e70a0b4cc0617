// The markup that grid_print interprets, markup_length and markup_digits_to_codes.
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct markup_case {
    const char *text;
    const char *cells; // the row as the cell dump writes it
    const char *attrs; // attributes of the first cells ("--" empty)
};

// The grid is 40 x 30 cells; every case prints at (0, 0) on an empty grid.
const markup_case cases[] = {
    {"##", "##", "00--"},
    {"~~", "~~", "00--"},
    {"^^", "^", "00--"},
    {"#0b#~133~WATCH~134~", "~133~WATCH~134~", "0b0b0b0b0b0b0b--"},
    {"#5#", "", "----"},
    {"#01#A#5#B", "AB", "0101--"}, // a code of one character leaves the attribute as it was
    {"A#0a#B", "AB", "000a--"},
    {"A#0aB", "A", "00--"},
    {"#AB#x", "x", "ab--"},
    {"#01#A#x5#B", "AB", "0115--"},   // a non-hex background takes the foreground (1)
    {"#3z#A", "A", "30--"},           // a non-hex foreground gives 0
    {"~12345678Z", "~1~", "00--"},    // unclosed after 8 characters: code 1, 'Z' dropped
    {"~000000133~", "~1~~1~", "0000--"}, // 8 read, the 9th swallowed, then "~" unclosed at the end
    {"~133~~300~~abc~", "~133~,~0~", "000000--"}, // 300 mod 256 = 44, a comma
    {"^Oab12", "ab~1~~2~", "00000000--"},
    {"^Aab^aab", "ABab", "00000000--"},
    {"^O^o12", "12", "0000--"},
    {"A^", "A", "00--"},
    {"^x^yA", "A", "00--"},
    // Codes that the text ends in stop at its end.
    {"AB~12", "AB~1~", "000000--"},
    {"AB~", "AB~1~", "000000--"},
    {"AB#0a", "AB", "0000--"},
    {"AB#", "AB", "0000--"},
};

class markup_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};
};

TEST_F(markup_test, cells_and_attributes_of_each_code)
{
    for (const markup_case &c : cases) {
        grid_clear(0, 0, 40, 30);
        grid_print_text(0, 0, c.text);
        EXPECT_EQ(gui_row_text(0, 0, 40), c.cells) << c.text;
        const std::string attrs = c.attrs;
        EXPECT_EQ(gui_row_attrs(0, 0, static_cast<int32_t>(attrs.size() / 2)), attrs) << c.text;
        EXPECT_EQ(gui_cells_dump(0, 1, 40, 29), "") << c.text; // nothing below the row
    }
}

// markup_length counts the cells that a print fills ('^' codes aside).
TEST_F(markup_test, length_agrees_with_the_cells_written)
{
    for (const markup_case &c : cases) {
        if (std::strchr(c.text, '^'))
            continue;
        grid_clear(0, 0, 40, 30);
        grid_print_text(0, 0, c.text);
        int32_t written = 0;
        while (written < 40 && text_grid.cell_chars[written] != 255)
            ++written;
        EXPECT_EQ(markup_length(c.text), written) << c.text;
    }
    EXPECT_EQ(markup_length("#0b#~133~WATCH~134~"), 7);
    EXPECT_EQ(markup_length("^Aab"), 4); // '^' codes count as their two characters
    EXPECT_EQ(markup_length(""), 0);
}

// A code at the end of a text never reads past its terminator: the bytes after it (here a
// stale "QQ") are never printed, and an exact-size copy gives the sanitizer nothing to find.
TEST_F(markup_test, codes_at_the_end_stop_at_the_terminator)
{
    for (const char *text : {"AB~12", "AB~", "AB#0a", "AB#", "AB~1234567"}) {
        const size_t n = std::strlen(text);
        std::string stale = std::string(text) + '\0' + "QQ";
        grid_clear(0, 0, 40, 30);
        grid_print_text(0, 0, stale.c_str());
        EXPECT_EQ(gui_row_text(0, 0, 40).find('Q'), std::string::npos) << text;

        std::unique_ptr<char[]> exact(new char[n + 1]);
        std::memcpy(exact.get(), text, n + 1);
        grid_print_text(0, 0, exact.get());
        EXPECT_EQ(markup_length(exact.get()), markup_length(stale.c_str())) << text;
    }
}

// A formatted text of 1023 characters whose cells are all codes ends in an unclosed code.
TEST_F(markup_test, long_text_ending_in_an_open_code)
{
    std::string text;
    for (int i = 0; i < 255; ++i)
        text += "#0a#";
    text += "~12345"; // cut to "~12" by the 1024-byte buffer
    grid_print(0, 0, "%s", text.c_str());
    EXPECT_EQ(gui_row_text(0, 0, 40), "~1~");
    EXPECT_EQ(gui_row_attrs(0, 0, 2), "0a--");
    EXPECT_EQ(markup_length(text.substr(0, 1023).c_str()), 1);
}

TEST_F(markup_test, each_print_starts_white_on_black)
{
    grid_print(0, 0, "#4a#X");
    grid_print(1, 0, "Y");
    EXPECT_EQ(gui_row_attrs(0, 0, 2), "4a00");
}

TEST_F(markup_test, rows_outside_the_grid_and_the_right_edge)
{
    grid_print(0, 30, "A"); // rows = 30
    grid_print(0, -1, "A");
    EXPECT_EQ(gui_cells_dump(0, 0, 40, 30), "");

    grid_print(38, 4, "ABCDE");
    EXPECT_EQ(gui_cells_dump(0, 0, 40, 30), "4: " + std::string(38, ' ') + "AB|" + std::string(76, '-') + "0000\n");
}

// Cells left of the grid are passed over (nothing is written before the planes).
TEST_F(markup_test, negative_column_writes_only_the_cells_inside)
{
    grid_print(-2, 3, "ABC");
    EXPECT_EQ(gui_cells_dump(0, 0, 40, 30), "3: C|00" + std::string(78, '-') + "\n");
}

TEST_F(markup_test, gui_printf_prints_at_the_item_origin_and_keeps_percent_signs)
{
    gui_state.origin_col = 3;
    gui_state.origin_row = 2;
    gui_printf(1, 1, "%s", "50%d");
    EXPECT_EQ(gui_row_text(0, 3, 40), "    50%d");
}

TEST(markup_digits, to_codes)
{
    char a[] = "~12~ 10";
    markup_digits_to_codes(a);
    EXPECT_EQ(std::string(a), std::string("~12~ \x01\x0a"));
    char b[] = "ab7";
    markup_digits_to_codes(b);
    EXPECT_EQ(std::string(b), "AB\x07");
    char c[] = "x^o0";
    markup_digits_to_codes(c);
    EXPECT_EQ(std::string(c), "X^O\x0a");
}

} // namespace
