/*
 * Checks record_line_parse, which turns one line, or with split set a list separated by
 * semicolons, into events. The caller passes the running time by pointer; clock items replace it,
 * relative items add to it, and the next item starts from the result. Each case compares both the
 * list and the time left behind.
 */
#include "tests/records/records_fixture.h"

#include <string>

namespace {

using strings = std::vector<std::string>;

class RecordLine : public records_test {};

TEST_F(RecordLine, LinesAndLists)
{
    const struct {
        const char *what;
        const char *line;
        // With an insert base of -1, clock times stay as written; 60000 turns 00:00:05.000 into
        // 65000. Relative items get no base because the running time they add to may already
        // contain it.
        uint8_t split;
        int32_t start;
        int32_t insert_base;
        strings expected;
        int32_t time_after;
    } cases[] = {
        {"an untimed line at the running time", "  Log,Hello World  ", 0, 700, -1, {"700 log hello world 0"}, 700},
        {"a clock line sets the time", "00:00:02.500,log,x", 0, 700, -1, {"2500 log x 0"}, 2500},
        {"the insert base counts into clock lines", "00:00:05.000,log,x", 0, 0, 60000, {"65000 log x 0"}, 65000},
        {"the insert base leaves relative lines alone", "+500,log,x", 0, 60000, 60000, {"60500 log x 0"}, 60500},
        {"'+-500' subtracts", "+-500,log,x", 0, 2000, -1, {"1500 log x 0"}, 1500},
        {"names are stripped", "00:00:01.000, log ,x", 0, 0, -1, {"1000 log x 0"}, 1000},
        {"relative names are stripped", "+ 100 , log ,x", 0, 0, -1, {"100 log x 0"}, 100},
        {"no value", "+100,nop", 0, 0, -1, {"100 nop - 0"}, 100},
        {"a clock text alone is a name", "00:00:01.000", 0, 5, -1, {"5 00:00:01.000 - 0"}, 5},
        {"a relative item without a comma is skipped", "+100", 0, 5, -1, {}, 5},
        {"comment", "# 00:00:01.000,log,x", 0, 5, -1, {}, 5},
        {"empty", "   ", 0, 5, -1, {}, 5},
        {"a list stops at its first empty item", "log,a;+100,log,b;;log,c", 1, 1000, -1,
         {"1000 log a 0", "1100 log b 0"}, 1100},
        {"list items are stripped", " log , a ; 00:00:03.000, log , b", 1, 0, -1,
         {"0 log  a 0", "3000 log  b 0"}, 3000},
        {"a clock item needs its comma right after the clock text", "00:00:03.000 ,log", 0, 5, -1,
         {"5 00:00:03.000 log 0"}, 5},
        {"without split a ';' is part of the value", "log,a;b", 0, 0, -1, {"0 log a;b 0"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        events_clear();
        insert_time_offset = c.insert_base;
        // The parser changes the text in place, so it needs a writable copy of the literal.
        std::string line = c.line;
        int32_t t = c.start;
        // The result is 1 even for comments, empty lines and skipped items, so it does not tell
        // whether an event was added.
        EXPECT_EQ(record_line_parse(&t, line.data(), c.split), 1);
        EXPECT_EQ(list_events(), c.expected);
        EXPECT_EQ(t, c.time_after);
    }
}

// The time goes from 1000 to 1250, back to 1000 and up to 1250 again. Insertion orders by time, so
// "b" moves in front of "a", and "c" follows "a" as the later arrival at 1250.
TEST_F(RecordLine, ConstantsInRelativeItems)
{
    define_add("gap", 250);
    std::string line = "+$gap,a;+-$gap,b;+$GAP,c";
    int32_t t = 1000;
    record_line_parse(&t, line.data(), 1);
    EXPECT_EQ(list_events(), strings({"1000 b - 0", "1250 a - 0", "1250 c - 0"}));
    EXPECT_EQ(line, "+$gap,a;+-$gap,b;+$gap,c"); // lowercased in place
}

// Unlike loading from a file, parsing a line does not carry out the definition: the event stays
// unfired and no constant exists yet.
TEST_F(RecordLine, DefineLinesBecomeOrdinaryEvents)
{
    std::string line = "$define,speed,40";
    int32_t t = 0;
    record_line_parse(&t, line.data(), 0);
    EXPECT_EQ(list_events(), strings({"0 $define speed,40 0"}));
    EXPECT_EQ(define_count, 0);
}

} // namespace
