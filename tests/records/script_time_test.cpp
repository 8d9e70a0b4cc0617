/*
 * Checks the text-to-number side of the records code through tables of input and expected result:
 * clock times in both directions, then script numbers that may name a constant. The define tests
 * share one global table, which the fixture empties before and after each test, so row 0 is the
 * first name a test adds. Within a test the order counts, as a lookup sees just the constants
 * added before it.
 */
#include "tests/records/records_fixture.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

class ScriptTime : public records_test {};

TEST_F(ScriptTime, ClockShape)
{
    // Only the length and the separators at offsets 2, 5 and 8 decide, so letters pass in place of
    // digits and text may follow the twelfth character.
    const struct {
        const char *text;
        int expected;
    } cases[] = {
        {"00:01:02.345", 1},       {"00:01:02.345,log,x", 1}, {"0:01:02.345", 0}, {"00:01:02.34", 0},
        {"ab:cd:ef.ghi", 1},       {"00-01:02.345", 0},       {"00:01-02.345", 0}, {"00:01:02,345", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(time_string_check(c.text), c.expected) << c.text;
    EXPECT_EQ(time_string_check(nullptr), 0);
}

TEST_F(ScriptTime, Parse)
{
    // Fields are weighted and summed without a range check: 75 minutes give 75 x 60000 = 4500000.
    const struct {
        const char *text;
        int32_t ms;
    } cases[] = {
        {"01:02:03.004", 3723004},  {"12:34:56.789", 45296789}, {"99:59:59.999", 359999999},
        {"00:00:00.000", 0},        {"00:75:00.000", 4500000},  {"00:00:99.999", 99999},
        {"00:00:00.00a", 49},       // 'a' is 49 past '0'
        {"00:00:01.000,log,x", 1000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(time_parse(c.text), c.ms) << c.text;
}

TEST_F(ScriptTime, Format)
{
    // A negative time carries its sign into each nonzero field, and the sign uses up padding: -4
    // ms prints as "-04".
    const struct {
        int32_t ms;
        const char *text;
    } cases[] = {
        {3723004, "01:02:03.004"}, {59999, "00:00:59.999"},    {-1, "00:00:00.-01"},
        {0, "00:00:00.000"},       {360000000, "100:00:00.000"}, {-3723004, "-1:-2:-3.-04"},
    };
    for (const auto &c : cases) {
        char text[18];
        EXPECT_EQ(time_format(text, sizeof text, c.ms), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text);
    }
    char longest[18];
    EXPECT_EQ(time_format(longest, sizeof longest, INT_MIN), 17); // 18 bytes hold every time
    EXPECT_STREQ(longest, "-596:-31:-23.-648");
}

class Defines : public records_test {};

TEST_F(Defines, NumbersAndConstants)
{
    // A constant must match in full, including case and trailing blanks; plain numbers stop at the
    // first non-digit and saturate at the int limits.
    const struct {
        const char *text;
        int32_t without_constants;
        int32_t with_speed_40;
    } cases[] = {
        {"$speed", 0, 40},        {"-$speed", 0, -40},   {"+$speed", 0, 40},     {"$Speed", 0, 0},
        {"$speedx", 0, 0},        {"12abc", 12, 12},     {"abc", 0, 0},          {"+5", 5, 5},
        {"-250", -250, -250},     {" 7", 7, 7},          {"$speed ", 0, 0},      {"99999999999", INT_MAX, INT_MAX},
        {"-99999999999", INT_MIN, INT_MIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(number_or_define(c.text), c.without_constants) << c.text;
    define_add("speed", 40);
    for (const auto &c : cases)
        EXPECT_EQ(number_or_define(c.text), c.with_speed_40) << c.text;
    EXPECT_STREQ(define_table[0].name, "$speed");
}

TEST_F(Defines, FirstDefinitionStaysInForce)
{
    define_add("a", 1);
    define_add("a", 2);
    EXPECT_EQ(define_count, 2);
    EXPECT_EQ(number_or_define("$a"), 1);
}

TEST_F(Defines, NegatingTheLowestValueWraps)
{
    define_add("low", INT_MIN);
    EXPECT_EQ(number_or_define("-$low"), INT_MIN);
}

TEST_F(Defines, TableHolds128)
{
    for (int i = 0; i < 128; ++i)
        define_add(("c" + std::to_string(i)).c_str(), i + 1);
    define_add("late", 5);
    EXPECT_EQ(define_count, 128);
    EXPECT_EQ(number_or_define("$late"), 0);
    EXPECT_EQ(number_or_define("$c127"), 128);
}

TEST_F(Defines, LongNameIsCutToTheRow)
{
    // The row keeps 63 characters, the dollar sign and 62 of the name, so the full name no longer
    // matches.
    const std::string name(70, 'n');
    define_add(name.c_str(), 9);
    EXPECT_EQ(std::strlen(define_table[0].name), 63u);
    EXPECT_EQ(number_or_define(("$" + name).c_str()), 0);
    EXPECT_EQ(number_or_define(("$" + name.substr(0, 62)).c_str()), 9);
}

TEST_F(Defines, Clamped)
{
    // With the limits swapped the low test comes first and settles it: 50 is below 100 and gives
    // 100, while 150 passes it and is cut to 0.
    const struct {
        const char *text;
        int32_t low, high, expected;
    } cases[] = {
        {"500", 0, 100, 100}, {"-5", 0, 100, 0}, {"50", 0, 100, 50}, {"50", 100, 0, 100}, {"150", 100, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(number_or_define_clamped(c.text, c.low, c.high), c.expected) << c.text;
}

} // namespace
