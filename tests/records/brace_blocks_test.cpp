// Brace blocks. The random draws come from the records' generator seeded with 1, whose
// first numbers are 41, 18467, 6334 and 26500 (state * 214013 + 2531011, bits 16..30).
#include "platform/platform.h"
#include "tests/records/records_fixture.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

using strings = std::vector<std::string>;

class BraceBlocks : public records_test {
protected:
    // Puts one event at t0 into an empty list, expands its value and returns the list.
    static strings expand(const char *value, int32_t t0 = 0)
    {
        events_clear();
        records_srand(1);
        event_insert(t0, "ev", value, 0);
        brace_block_expand(&event_list.first);
        return list_events();
    }
    // The event's value after expansion.
    static std::string expanded(const std::string &value)
    {
        const strings events = expand(value.c_str());
        const std::string &first = events.front();
        return first.substr(5, first.size() - 7); // "0 ev " ... " 0"
    }
};

TEST_F(BraceBlocks, RandomNumbersAndVariables)
{
    set_variable("name", "hello");
    define_add("lo", 3);
    const struct {
        const char *value;
        const char *expected;
    } cases[] = {
        {"a{rnd,1,6}b", "a6b"},                 // 1 + 41 % 6
        {"{rnd,5,5}", "5"},
        {"{rnd,9,1}", "{rnd,9,1}"},             // high below low: unchanged
        {"{rnd,-900,900}", "-471"},             // clamped to -512..512: -512 + 41 % 1025
        {"{ RND , 1 , 6 }", "6"},               // fields trimmed and lowercased
        {"{rnd,$lo,+$lo}", "3"},
        {"x{rnd,1,2}y{rnd,1,2}z", "x2y{rnd,1,2}z"}, // only the first block
        {"a{str,name}b", "ahellob"},
        {"a{str,NAME}b", "ahellob"},
        {"a{str,other}b", "ab"},
        {"{str,other}", ""},
        {"{rnd,1,{str,x}}", "{rnd,1,{str,x}}"}, // no nesting: high reads 0
        {"a}b{rnd,1,2}", "a}b{rnd,1,2}"},       // the first '}' stands before the first '{'
        {"log,a;x{rnd,1,2}", "log,a;x{rnd,1,2}"}, // several commands
        {"{for,0,10", "{for,0,10"},
        {"{other,1,2}", "{other,1,2}"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expanded(c.value), c.expected) << c.value;
}

TEST_F(BraceBlocks, DrawsComeFromAGeneratorNothingElseReseeds)
{
    records_srand(1);
    event_insert(0, "ev", "{rnd,0,512}", 0);
    sys_srand(622); // as a scene reseeds the engine's per-thread generator every frame
    sys_rand();
    brace_block_expand(&event_list.first);
    EXPECT_STREQ(event_list.first.value, "41");
}

TEST_F(BraceBlocks, NoValueStaysNone)
{
    EXPECT_EQ(expand(nullptr), strings({"0 ev - 0"}));
}

TEST_F(BraceBlocks, WorkAreasBoundWhatIsExpanded)
{
    const std::string digits31 = std::string(30, '0') + "5";
    const std::string digits32 = std::string(31, '0') + "5";
    set_variable("long", std::string(78, 'v').c_str());
    const std::string y30(30, 'y');
    const std::string long_block = "{rnd,5,5," + y30 + "," + y30 + "," + y30 + "," + std::string(24, 'y'); // 126
    const struct {
        const char *what;
        std::string value;
        std::string expected;
    } cases[] = {
        {"value of 127 characters", long_block + "}", "5"},
        {"value of 128 characters", long_block + "y}", long_block + "y}"},
        {"expansion of 79 characters", "{rnd,5,5}" + std::string(78, 'x'), "5" + std::string(78, 'x')},
        {"expansion of 80 characters", "{rnd,5,5}" + std::string(79, 'x'), "{rnd,5,5}" + std::string(79, 'x')},
        {"field of 31 characters", "{rnd," + digits31 + ",5}", "5"},
        {"field of 32 characters", "{rnd," + digits32 + ",5}", "{rnd," + digits32 + ",5}"},
        {"variable text up to 79", "a{str,long}", "a" + std::string(78, 'v')},
        {"variable text beyond 79", "ab{str,long}", "ab{str,long}"},
        {"repeat text up to 79", std::string(76, 'p') + "{for,0,-10,10,0}", std::string(76, 'p') + "0"},
        {"repeat text beyond 79", std::string(77, 'p') + "{for,0,-10,10,0}", std::string(77, 'p') + "{for,0,-10,10,0}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(expanded(c.value), c.expected);
    }
}

TEST_F(BraceBlocks, RepeatBlocks)
{
    define_add("a", 2);
    define_add("s", 1);
    const struct {
        const char *value;
        int32_t t0;
        strings expected;
    } cases[] = {
        {"{for,0,100,25,400}", 0, {"0 ev 0 0", "100 ev 25 0", "200 ev 50 0", "300 ev 75 0", "400 ev 100 0"}},
        {"{for,0,3,1,100}", 0, {"0 ev 0 0", "33 ev 1 0", "66 ev 2 0", "100 ev 3 0"}},
        {"{for,10,0,3,900}", 0, {"0 ev 10 0", "270 ev 7 0", "540 ev 4 0", "810 ev 1 0", "900 ev 0 0"}},
        {"{for,0,10,20,500}", 0, {"0 ev 0 0", "500 ev 10 0"}},
        {"{for,0,40,10,0}", 0, {"0 ev 0 0", "0 ev 10 0", "0 ev 20 0", "0 ev 30 0", "0 ev 40 0"}},
        {"lvl,{for,0,2,1,10},x", 1000, {"1000 ev lvl,0,x 0", "1005 ev lvl,1,x 0", "1010 ev lvl,2,x 0"}},
        {"{for,$a,0,$s,100}", 0, {"0 ev 2 0", "50 ev 1 0", "100 ev 0 0"}},
        {"{for,0,1,1,99999}", 0, {"0 ev 0 0", "65536 ev 1 0"}},
        {"{for,0,1,1,100}", INT_MAX - 50, {"2147483597 ev 0 0", "2147483647 ev 1 0"}},
        // A step that reads 0 gives the start value alone, then the end value.
        {"{for,0,10,0,500}", 0, {"0 ev 0 0", "500 ev 10 0"}},
        {"{for,0,10,-5,500}", 0, {"0 ev 0 0", "500 ev 10 0"}},
        {"{for,0,10,,500}", 0, {"0 ev 0 0", "500 ev 10 0"}},
        {"{for,0,10,abc,500}", 0, {"0 ev 0 0", "500 ev 10 0"}},
        {"{for,10,0,0,500}", 0, {"0 ev 10 0", "500 ev 0 0"}},
        // Start equal to end: the event takes it, and the end event follows.
        {"{for,5,5,1,100}", 0, {"0 ev 5 0", "100 ev 5 0"}},
        // Random loop values below each u; the end value as written.
        {"{f0r,10,0,3,900}", 0, {"0 ev 1 0", "270 ev 1 0", "540 ev 2 0", "810 ev 0 0", "900 ev 0 0"}},
        {"{f0r,0,3,1,30}", 0, {"0 ev 0 0", "10 ev 0 0", "20 ev 1 0", "30 ev 3 0"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand(c.value, c.t0), c.expected) << c.value;
}

TEST_F(BraceBlocks, WidestRepeatAddsAllItsEvents)
{
    const strings events = expand("{for,-10240,10240,1,0}");
    ASSERT_EQ(events.size(), 20481u);
    EXPECT_EQ(events.front(), "0 ev -10240 0");
    EXPECT_EQ(events[20479], "0 ev 10239 0");
    EXPECT_EQ(events.back(), "0 ev 10240 0");
}

TEST_F(BraceBlocks, WithoutRecordingOnlyTheEventChanges)
{
    event_insert(0, "ev", "{for,0,100,25,400}", 0);
    event_insert(10, "other", "{f0r,10,0,3,900}", 0);
    engine_settings.norecord = 1;
    brace_block_expand(&event_list.first);
    engine_settings.norecord = 0;
    event_list.recording_on = 0;
    brace_block_expand(event_list.first.next);
    EXPECT_EQ(list_events(), strings({"0 ev 0 0", "10 other 1 0"}));
}

// The executor receives the first value; added events due now fire in the same walk.
strings received;
void keep(record_event *e)
{
    received.push_back(event_text(*e));
}

TEST_F(BraceBlocks, PlaybackExpandsBeforeTheExecutor)
{
    received.clear();
    event_insert(0, "mixer", "blur,{for,0,40,10,0}", 0);
    event_insert(0, "next", nullptr, 0);
    event_insert(5, "log", "{for,1,2,1,5}", 0);
    records_play(0, nullptr, keep);
    EXPECT_EQ(received, strings({"0 mixer blur,0 1", "0 next - 1", "0 mixer blur,10 1", "0 mixer blur,20 1",
                                 "0 mixer blur,30 1", "0 mixer blur,40 1"}));
    // Expansion happens once: replaying keeps the value, and adds nothing again.
    events_unmark_from(0);
    received.clear();
    records_play(0, nullptr, keep);
    EXPECT_EQ(received.front(), "0 mixer blur,0 1");
    EXPECT_EQ(received.size(), 6u);
    records_play(5, nullptr, keep);
    EXPECT_EQ(received.back(), "5 log 1 1");
}

} // namespace
