/*
 * Checks the text helpers that cut delimited lines into fields, convert numbers and look up words
 * in option lists. Most tests run a table of inputs through a helper and compare the result, with
 * rows for missing fields, odd signs, overflow and text outside ASCII. The rest watch memory:
 * guard bytes behind a destination, a destination that is also the source, and callers' text that
 * is changed in place.
 */
#include "core/fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

std::string nth(const char *source, int n, char delimiter, uint8_t normalise)
{
    char out[128];
    field_nth(source, out, n, delimiter, normalise);
    return out;
}

// Space separates the fields and double quotes group them; the expected texts below are all in
// lower case, so this form normalises without being asked.
std::string quoted(const char *source, int n)
{
    char out[128];
    field_nth_quoted(source, out, n, ' ', '"');
    return out;
}

} // namespace

TEST(Fields, PlainFieldsTable)
{
    struct row {
        const char *source;
        int n;
        char delimiter;
        uint8_t normalise;
        const char *expected;
    };
    // Normalising strips spaces at both ends and lowers ASCII letters, so field 1 of " a , B C ,x"
    // is "b c"; tabs and bytes such as 0xC4 stay. A field past the end is empty, and a negative
    // number means the first field.
    const row rows[] = {
        {"red_level", 1, ',', 1, ""},
        {"red_level,", 1, ',', 1, ""},
        {" a , B C ,x", 1, ',', 1, "b c"},
        {"  Speed  ,10", 0, ',', 1, "speed"},
        {"   ,1", 0, ',', 1, ""},
        {"a,,c", 0, ',', 1, "a"},
        {"a,,c", 1, ',', 1, ""},
        {"a,,c", 2, ',', 1, "c"},
        {"a,,c", 3, ',', 1, ""},
        {"  X ", 0, ',', 0, "  X "},
        {"\tTab\t,1", 0, ',', 1, "\ttab\t"},
        {"x|Y|z", 1, '|', 1, "y"},
        {"x|Y|z", -3, '|', 1, "x"},
        {"", 0, ',', 1, ""},
        {"\xC4Z", 0, ',', 1, "\xC4z"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "'" << r.source << "' n=" << r.n);
        EXPECT_EQ(nth(r.source, r.n, r.delimiter, r.normalise), r.expected);
    }
}

// The five helpers split at commas and normalise; text after the fifth field is ignored.
TEST(Fields, StateLineHelpersTakeFieldsZeroToFour)
{
    const char *line = "Gen, 1 ,HOLD,300,x,ignored";
    char out[32];
    field_first(line, out);
    EXPECT_STREQ(out, "gen");
    field_second(line, out);
    EXPECT_STREQ(out, "1");
    field_third(line, out);
    EXPECT_STREQ(out, "hold");
    field_fourth(line, out);
    EXPECT_STREQ(out, "300");
    field_fifth(line, out);
    EXPECT_STREQ(out, "x");
}

TEST(Fields, QuotedFieldsTable)
{
    struct row {
        const char *source;
        int n;
        const char *expected;
    };
    // In the row with xy, the x goes with the closing quote, so field 1 starts at y and ends at
    // the space.
    const row rows[] = {
        {"clip \"My File.txt\" 25", 0, "clip"},
        {"clip \"My File.txt\" 25", 1, "my file.txt"},
        {"clip \"My File.txt\" 25", 2, "25"},
        // The byte after a closing quote is skipped with it, whatever it is.
        {"\"a b\"xy z", 1, "y"},
        // Source ending inside the quotes of a skipped field.
        {"\"open ended", 1, ""},
        // A closing quote as the last byte: the next field is empty, nothing read past it.
        {"\"a b\"", 1, ""},
        // Unclosed quotes of the wanted field run to the end.
        {"a \"B c", 1, "b c"},
        // A double quote inside a field is an ordinary character.
        {"a\"b c", 0, "a\"b"},
        {"", 0, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "'" << r.source << "' n=" << r.n);
        EXPECT_EQ(quoted(r.source, r.n), r.expected);
    }
}

TEST(Fields, LongFieldsAreCutToTheBuffer)
{
    // The buffers sit in a larger block with guard bytes behind them: nothing may change
    // there, and AddressSanitizer sees any read past the source.
    std::string long_field = "  " + std::string(200, 'A') + "  ,v";
    // The first 16 bytes are the destination and the last 8 are the guard.
    char block[16 + 8];
    std::memset(block, '#', sizeof block);
    field_nth(long_field.c_str(), block, 16, 0, ',', 1);
    // 15 characters and the terminator fill the 16 bytes. The two leading blanks are dropped
    // before cutting, so they take no room.
    EXPECT_EQ(std::string(block), std::string(15, 'a'));
    EXPECT_EQ(std::string(block + 16, 8), std::string(8, '#'));

    std::memset(block, '#', sizeof block);
    field_nth_quoted(("\"" + std::string(100, 'Q') + "\" b").c_str(), block, 16, 0, ' ', '"');
    EXPECT_EQ(std::string(block), std::string(15, 'q'));
    EXPECT_EQ(std::string(block + 16, 8), std::string(8, '#'));

    std::memset(block, '#', sizeof block);
    // The whole text would have 22 characters. The result is the 15 actually written, unlike
    // snprintf, which would return 22.
    EXPECT_EQ(str_format(block, 16, "%s,%d", "key_that_is_long", 12345), 15);
    EXPECT_STREQ(block, "key_that_is_lon");
    EXPECT_EQ(std::string(block + 16, 8), std::string(8, '#'));

    std::memset(block, '#', sizeof block);
    // A size of 1 leaves room for the terminator only.
    field_first("abc", block, 1);
    EXPECT_EQ(block[0], '\0');
    EXPECT_EQ(block[1], '#');
    field_first("abc", block, 0);
    EXPECT_EQ(block[0], '\0');
    EXPECT_EQ(str_format(block, 0, "x"), -1);
}

TEST(Fields, DestinationMayBeTheSourceBuffer)
{
    char line[] = "  Red_Level , 7";
    // The field begins at byte 2 of the array and its result at byte 0, so source and result
    // overlap.
    field_first(line, line);
    EXPECT_STREQ(line, "red_level");
}

TEST(Fields, StrFormatReturnsTheLength)
{
    char out[64];
    // "red_level," is 10 characters and "12" adds 2; the terminator is not counted.
    EXPECT_EQ(str_format(out, "red_level,%d", 12), 12);
    EXPECT_STREQ(out, "red_level,12");
    EXPECT_EQ(str_format(out, "%s", ""), 0);
    EXPECT_STREQ(out, "");
}

TEST(Fields, NumberConversionsTable)
{
    struct row {
        const char *text;
        int value;
        int is_int;
        int as_bool;
        int on_off;
    };
    // The four conversions differ in strictness. str_to_int skips leading white space, takes a
    // plus, stops at the first other character and saturates at the int limits. str_is_int allows
    // just a minus and digits, but accepts "" and "-". str_to_bool wants "on" or a nonzero number.
    // str_on_off knows exactly "on", "off", "1" and "0", so "01" gives -1.
    const row rows[] = {
        {"", 0, 1, 0, -1},
        {"-", 0, 1, 0, -1},
        {"-12", -12, 1, 1, -1},
        {"007", 7, 1, 1, -1},
        {"+5", 5, 0, 1, -1},
        {" 5", 5, 0, 1, -1},
        {"1.5", 1, 0, 1, -1},
        {"12abc", 12, 0, 1, -1},
        {"abc", 0, 0, 0, -1},
        {"\t\n 42", 42, 0, 1, -1},
        {"on", 0, 0, 1, 1},
        {"off", 0, 0, 0, 0},
        {"Off", 0, 0, 0, -1},
        {"ON", 0, 0, 0, -1},
        {"7", 7, 1, 1, -1},
        {"1", 1, 1, 1, 1},
        {"0", 0, 1, 0, 0},
        {"01", 1, 1, 1, -1},
        {"99999999999", INT_MAX, 1, 1, -1},
        {"-99999999999", INT_MIN, 1, 1, -1},
        {"2147483647", INT_MAX, 1, 1, -1},
        {"-2147483648", INT_MIN, 1, 1, -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "'" << r.text << "'");
        EXPECT_EQ(str_to_int(r.text), r.value);
        EXPECT_EQ(str_is_int(r.text), r.is_int);
        EXPECT_EQ(str_to_bool(r.text), r.as_bool);
        EXPECT_EQ(str_on_off(r.text), r.on_off);
    }
}

TEST(Fields, ClampingAndFieldIntegers)
{
    EXPECT_EQ(clamp_int(5, 10, 0), 10); // crossed bounds: the lower one wins
    EXPECT_EQ(clamp_int(-3, 0, 9), 0);
    EXPECT_EQ(clamp_int(12, 0, 9), 9);
    EXPECT_EQ(clamp_int(4, 0, 9), 4);
    EXPECT_EQ(str_to_int_clamped("500", 1, 100), 100);
    EXPECT_EQ(str_to_int_clamped("-7", 0, 255), 0);
    // The conversion saturates before the clamp, so an overflowing number ends at the upper bound
    // and does not wrap.
    EXPECT_EQ(str_to_int_clamped("99999999999", 0, 255), 255);
    EXPECT_EQ(field_nth_int("gen, 12,x", 1, ','), 12);
    EXPECT_EQ(field_nth_int("a b -40", 2, ' '), -40);
    EXPECT_EQ(field_nth_int("a,b", 5, ','), 0);
    std::string long_number = "x," + std::string(60, ' ') + "77";
    // The field has 62 characters, and its blanks must not push the digits out.
    EXPECT_EQ(field_nth_int(long_number.c_str(), 1, ','), 77);
}

TEST(Fields, TrimLowerAndCharLower)
{
    char text[] = "  Mixed Case\t  ";
    str_trim_lower(text);
    // Only spaces are trimmed: the two after the tab go, and the tab stays and protects nothing
    // before it.
    EXPECT_STREQ(text, "mixed case\t");
    char blanks[] = "    ";
    str_trim_lower(blanks);
    EXPECT_STREQ(blanks, "");
    EXPECT_EQ(char_lower('Q'), 'q');
    EXPECT_EQ(char_lower('q'), 'q');
    EXPECT_EQ(char_lower('['), '[');
    EXPECT_EQ(char_lower(0xC4), 0xC4);
}

TEST(Fields, HexToUintUppercasesTheCallersText)
{
    struct row {
        const char *text;
        uint32_t value;
        const char *after;
    };
    // A character that is no hex digit counts as 0 but still takes a place, so "1g" is 1 * 16 + 0
    // = 16. Nine digits are too many for 32 bits and give 0.
    const row rows[] = {
        {"ff", 255, "FF"},
        {"1g", 16, "1G"},
        {"123456789", 0, "123456789"},
        {"", 0, ""},
        {"DeadBeef", 0xDEADBEEF, "DEADBEEF"},
    };
    for (const row &r : rows) {
        // The text is changed in place, so a writable copy is needed.
        char text[16];
        std::strcpy(text, r.text);
        EXPECT_EQ(str_hex_to_uint(text), r.value) << r.text;
        EXPECT_STREQ(text, r.after);
    }
}

TEST(Fields, OptionListIndexTable)
{
    const char *list = "sqr|Hor| ver ";
    struct row {
        const char *value;
        int result;
        int target; // after the call, starting from 9
    };
    // List items are normalised but the value is not: " ver " matches "ver", while "HOR" fails. A
    // plain number is accepted even past the end of the list, so "7" returns 1 but leaves the
    // target at 9. An empty value selects item 0.
    const row rows[] = {
        {"hor", 1, 1}, {"ver", 1, 2},  {"2", 1, 2},     {"", 1, 0},
        {"7", 1, 9},   {"HOR", 0, 9},  {"diag", 0, 9},  {"-1", 0, 9},
    };
    for (const row &r : rows) {
        uint8_t target = 9;
        EXPECT_EQ(option_list_index(&target, r.value, list), r.result) << r.value;
        EXPECT_EQ(target, r.target) << r.value;
    }
    // The stored number keeps its low eight bits.
    std::string many;
    // Builds o0|o1|...|o299, long enough for an index above 255.
    for (int i = 0; i < 300; ++i)
        many += (i ? "|o" : "o") + std::to_string(i);
    uint8_t target = 0;
    EXPECT_EQ(option_list_index(&target, "258", many.c_str()), 1);
    // 258 is within the list, and 258 - 256 = 2 is stored.
    EXPECT_EQ(target, 2);
    EXPECT_EQ(option_list_index(&target, "o299", many.c_str()), 1);
    EXPECT_EQ(target, 299 & 255);
}

TEST(Fields, OptionListItemWritesKeyAndWord)
{
    const char *list = "cross|adds|blow|stripe_shift|block_move|motion|adds_blur";
    char out[64];
    // "fader," has 6 characters and "stripe_shift" 12.
    EXPECT_EQ(option_list_item(out, "fader", 3, list), 18);
    EXPECT_STREQ(out, "fader,stripe_shift");
    // Index 5 is past the three items, so only the key and its comma are written: 11 + 1 = 12.
    EXPECT_EQ(option_list_item(out, "mosaic_type", 5, "sqr|hor|ver"), 12);
    EXPECT_STREQ(out, "mosaic_type,");
    // Without a key there is no comma either, only the normalised word.
    option_list_item(out, nullptr, 1, "sqr| HOR |ver");
    EXPECT_STREQ(out, "hor");

    // An item longer than 63 characters is cut; the destination's size holds.
    std::string long_item = "a|" + std::string(100, 'L');
    option_list_item(out, nullptr, 1, long_item.c_str());
    EXPECT_EQ(std::string(out), std::string(63, 'l'));
    char small[8];
    // "key," takes 4 of the 7 usable bytes, which leaves 3 for the word.
    EXPECT_EQ(option_list_item(small, "key", 1, "x|longword"), 7);
    EXPECT_STREQ(small, "key,lon");
}
