// Triggers: their conditions, the firing loop, removal and clearing.
#include "core/input.h"
#include "tests/records/records_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// The time that the clock link answers. It stands outside the fixture so that the link's lambda
// can read it without a capture.
int32_t now_ms = 0;

// The triggers as "type data fired", in list order; checks the links on the way.
strings list_triggers()
{
    strings out;
    const trigger_row *prev = nullptr;
    // The list ends in a spare row, not in a null pointer: trigger_list.end points at that row,
    // and the walk stops before it. The first row is part of trigger_list itself, so in an empty
    // list end points at first.
    for (trigger_row *t = &trigger_list.first; t != trigger_list.end; t = t->next) {
        EXPECT_EQ(t->prev, prev);
        EXPECT_NE(t->next, nullptr);
        out.push_back(std::to_string(t->type) + " " + t->data + " " + std::to_string(t->fired));
        prev = t;
    }
    // The spare row has to link back to the last trigger, or to null when there is none, and carry
    // no data, successor or fired flag. Every test that lists the triggers checks this as well.
    EXPECT_EQ(trigger_list.end->prev, prev);
    EXPECT_EQ(trigger_list.end->data, nullptr);
    EXPECT_EQ(trigger_list.end->next, nullptr);
    EXPECT_EQ(trigger_list.end->fired, 0);
    return out;
}

// The triggers, the input state and the module state are globals shared by all tests in the
// program, so they are reset both before and after each test. Of the links only the clock is
// installed; a test that needs another sets it itself.
class Triggers : public records_test {
protected:
    void SetUp() override
    {
        records_test::SetUp();
        triggers_clear();
        records_links = {};
        records_links.clock_now_ms = [] { return now_ms; };
        now_ms = 0;
        input_state = {};
        clear_module_state();
        for (int32_t &change : joystick_button_states)
            change = 0;
    }
    void TearDown() override
    {
        triggers_clear();
        records_links = {};
        input_state = {};
        clear_module_state();
        for (int32_t &change : joystick_button_states)
            change = 0;
        records_test::TearDown();
    }

    static void clear_module_state()
    {
        // -1 is a position that no trigger in these tests asks for, so no position trigger holds
        // until a test sets one.
        module_position_state = {-1, -1};
        for (instrument_state &row : instrument_states)
            row = {};
    }

    // Runs one event through the executor, as the playback step hands it on.
    static void execute(const char *name, const char *value)
    {
        // The value is passed as a writable copy, since writing into a string literal is
        // undefined. The name is merely cast, so it must not be written to.
        std::string copy = value;
        record_event e{};
        e.name = const_cast<char *>(name);
        e.value = copy.data();
        event_execute(&e);
    }
};

// One test of one trigger: the state the condition reads, the answer and the events.
struct check_case {
    const char *type;
    // The fields of the condition come first, then the event's name, then its value, which may
    // itself contain commas, as in "5000,log,a, b".
    const char *data;
    // The clock in milliseconds, which is also the time a released event gets.
    int32_t now;
    uint8_t key;          // the current key code
    int32_t hit;          // instrument whose hit flag is set, -1 none
    int32_t pos1, pos2;   // module position
    int32_t button;       // 1..32 with change, 0 none
    int32_t change;       // 1 down, 2 up
    // What trigger_check returns. In triggers_fire a 1 marks the trigger as fired, so it is not
    // tested again, and a 0 leaves it armed.
    int expected;
    strings events;
    bool bad; // "bad trigger data" is logged
};

// Checks one trigger per row through trigger_check alone, without the firing loop, so the return
// value, the released event and the log can be compared separately.
TEST_F(Triggers, EachTypeTestsItsCondition)
{
    // A time holds once the clock has reached it: 00:01:30.000 is 90000, so at 90040 it holds, and
    // the event is stamped 90040. Repeating kinds return 0 even when they release an event; their
    // 1 stands for bad data or, for keys and joystick buttons, a missing event. Joystick numbers
    // are held within 1..32, so 0 and x test button 1 and 40 tests button 32, while instrument 40
    // or -1 matches nothing. A key matches by its upper-case letter or by its own code: 'p' is
    // 0x70, so that code matches too.
    const check_case cases[] = {
        // time: a clock text or milliseconds; the event takes the clock's time.
        {"time", "00:00:20.000,goto,intro", 19999, 0, -1, -1, -1, 0, 0, 0, {}, false},
        {"time", "00:00:20.000,goto,intro", 20000, 0, -1, -1, -1, 0, 0, 1, {"20000 goto intro 0"}, false},
        {"time", "00:01:30.000,goto,intro", 90040, 0, -1, -1, -1, 0, 0, 1, {"90040 goto intro 0"}, false},
        {"time", "90000,goto,intro", 90040, 0, -1, -1, -1, 0, 0, 1, {"90040 goto intro 0"}, false},
        {"time", "5000,log,a, b", 6000, 0, -1, -1, -1, 0, 0, 1, {"6000 log a, b 0"}, false},
        {"time", " 5000 , LOG ,Raw Text", 6000, 0, -1, -1, -1, 0, 0, 1, {"6000 log Raw Text 0"}, false},
        {"time", "5000,log", 6000, 0, -1, -1, -1, 0, 0, 1, {"6000 log - 0"}, false},
        {"time", "5000", 6000, 0, -1, -1, -1, 0, 0, 0, {}, false},
        {"time", "5000,,x", 6000, 0, -1, -1, -1, 0, 0, 0, {}, false},
        {"time", "abc,log,x", 0, 0, -1, -1, -1, 0, 0, 1, {"0 log x 0"}, false},
        {"time", "$later,log,x", 0, 0, -1, -1, -1, 0, 0, 1, {"0 log x 0"}, false},
        {"time", " ,goto,intro", 50000, 0, -1, -1, -1, 0, 0, 1, {}, true},
        // module_instrument: the hit flag of that instrument.
        {"module_instrument", "4,log,hit", 700, 0, 4, -1, -1, 0, 0, 0, {"700 log hit 0"}, false},
        {"module_instrument", "4,log,hit", 700, 0, 5, -1, -1, 0, 0, 0, {}, false},
        {"module_instrument", "4", 700, 0, 4, -1, -1, 0, 0, 0, {}, false},
        {"module_instrument", ",log", 700, 0, 4, -1, -1, 0, 0, 1, {}, true},
        {"module_instrument", "40,log", 700, 0, 32, -1, -1, 0, 0, 0, {}, false},
        {"module_instrument", "-1,log", 700, 0, 0, -1, -1, 0, 0, 0, {}, false},
        // module_position: the pair; EVENT is the third field.
        {"module_position", "3,16,goto,intro", 800, 0, -1, 3, 16, 0, 0, 0, {"800 goto intro 0"}, false},
        {"module_position", "3,16,goto,intro", 800, 0, -1, 3, 15, 0, 0, 0, {}, false},
        {"module_position", "3,16", 800, 0, -1, 3, 16, 0, 0, 0, {"800  - 0"}, false},
        {"module_position", "3,,goto", 800, 0, -1, 3, 0, 0, 0, 1, {}, true},
        // key_down and key_up: the first character of KEY against the key code.
        {"key_down", "A,goto,intro", 900, 'A', -1, -1, -1, 0, 0, 0, {"900 goto intro 0"}, false},
        {"key_down", "a,goto,intro", 900, 'A', -1, -1, -1, 0, 0, 0, {"900 goto intro 0"}, false},
        {"key_down", "abc,log", 900, 'A', -1, -1, -1, 0, 0, 0, {"900 log - 0"}, false},
        {"key_down", "abc,log", 900, 'B', -1, -1, -1, 0, 0, 0, {}, false},
        {"key_down", "p,log,f1", 900, 0x70, -1, -1, -1, 0, 0, 0, {"900 log f1 0"}, false},
        {"key_down", "5,log", 900, '5', -1, -1, -1, 0, 0, 0, {"900 log - 0"}, false},
        {"key_down", " ,log", 900, ' ', -1, -1, -1, 0, 0, 0, {}, false},
        {"key_down", "a", 900, 'A', -1, -1, -1, 0, 0, 1, {}, false},
        {"key_up", "a,log", 900, 'A', -1, -1, -1, 0, 0, 0, {"900 log - 0"}, false},
        // joystick buttons: 1..32, the change since the previous poll.
        {"joy_button_down", "0,log", 1000, 0, -1, -1, -1, 1, 1, 0, {"1000 log - 0"}, false},
        {"joy_button_down", "40,log", 1000, 0, -1, -1, -1, 32, 1, 0, {"1000 log - 0"}, false},
        {"joy_button_down", "2,log", 1000, 0, -1, -1, -1, 2, 2, 0, {}, false},
        {"joy_button_up", "2,log", 1000, 0, -1, -1, -1, 2, 2, 0, {"1000 log - 0"}, false},
        {"joy_button_up", "2,log", 1000, 0, -1, -1, -1, 2, 1, 0, {}, false},
        {"joy_button_down", ",log", 1000, 0, -1, -1, -1, 1, 1, 0, {}, false},
        {"joy_button_down", "x,log", 1000, 0, -1, -1, -1, 1, 1, 0, {"1000 log - 0"}, false},
        {"joy_button_down", "3", 1000, 0, -1, -1, -1, 3, 1, 1, {}, false},
        // joy_analog never holds.
        {"joy_analog", "1,log", 1100, 0, -1, -1, -1, 1, 1, 0, {}, false},
    };
    for (const check_case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data);
        // Each row gets the state of a fresh test. Calling TearDown before SetUp keeps the calls
        // paired: the first undoes the framework's own SetUp, and the last SetUp is undone by the
        // framework after the loop.
        TearDown();
        SetUp();
        // For the "$later" row: if the name were replaced by 99999, the trigger could not hold at
        // time 0. The expected event shows that the text is not expanded and counts as 0.
        define_add("later", 99999);
        now_ms = c.now;
        input_state.input_key = c.key;
        if (c.hit >= 0)
            instrument_states[c.hit].hit = 1;
        module_position_state = {c.pos1, c.pos2};
        // Buttons count from 1 and the array from 0, so button 32 is element 31.
        if (c.button > 0)
            joystick_button_states[c.button - 1] = c.change;
        trigger_insert(c.type, c.data);
        // The capture starts after the insertion, so the lines compared are those of
        // trigger_check.
        log_capture cap;
        EXPECT_EQ(trigger_check(&trigger_list.first), c.expected);
        EXPECT_EQ(list_events(), c.events);
        EXPECT_EQ(cap.lines(), c.bad ? strings{"bad trigger data"} : strings{});
    }
}

// The first check releases the event and clears the hit of instrument 4, leaving that of
// instrument 5 alone. The second finds no hit, so one event is listed although the trigger is
// still armed.
TEST_F(Triggers, AMatchingInstrumentTriggerConsumesTheHit)
{
    instrument_states[4].hit = 1;
    instrument_states[5].hit = 1;
    trigger_insert("module_instrument", "4,log,x");
    EXPECT_EQ(trigger_check(&trigger_list.first), 0);
    EXPECT_EQ(instrument_states[4].hit, 0);
    EXPECT_EQ(instrument_states[5].hit, 1);
    EXPECT_EQ(trigger_check(&trigger_list.first), 0);
    EXPECT_EQ(list_events(), strings({"0 log x 0"}));
}

// The key stays down through all three frames, so its trigger releases an event in each. The time
// trigger does nothing at 500, fires at 1000 and is skipped at 1040 because it is marked as fired.
TEST_F(Triggers, ATimeTriggerFiresOnceAndTheRepeatingKindsAgain)
{
    trigger_insert("time", "1000,log,once");
    trigger_insert("key_down", "q,log,key");
    input_state.input_key = 'Q';
    for (int32_t t : {500, 1000, 1040}) {
        now_ms = t;
        // The time triggers run first in each frame, and events of equal time keep the order of
        // their insertion, so "once" comes before "key" at 1000.
        triggers_fire(trigger_time, trigger_check);
        triggers_fire(trigger_key_down, trigger_check);
    }
    EXPECT_EQ(list_events(), strings({"500 log key 0", "1000 log once 0", "1000 log key 0", "1040 log key 0"}));
    EXPECT_EQ(list_triggers(), strings({"0 1000,log,once 1", "3 q,log,key 0"}));
}

TEST_F(Triggers, FiringTestsOnlyArmedTriggersOfTheType)
{
    std::vector<std::string> tested;
    // The condition is a lambda without captures, so it reaches the test's vector through this
    // static pointer. The pointer is assigned separately because a static's initializer would run
    // just once, even if the test were repeated.
    static std::vector<std::string> *seen;
    seen = &tested;
    trigger_insert("time", "a");
    trigger_insert("key_down", "b");
    trigger_insert("time", "c");
    trigger_insert("time", "d");
    trigger_list.first.next->next->fired = 1; // "c"
    auto test = [](trigger_row *t) {
        seen->push_back(t->data);
        // Answers 1 for "a", which gets it marked as fired, and 0 for the others, which leaves
        // them armed.
        return t->data[0] == 'a' ? 1 : 0;
    };
    triggers_fire(trigger_time, test);
    triggers_fire(trigger_time, test);
    // The first pass asks a and d, skipping b for its type and c for its fired flag. The second
    // asks d alone, as a has fired by then.
    EXPECT_EQ(tested, strings({"a", "d", "d"}));
    EXPECT_EQ(list_triggers(), strings({"0 a 1", "3 b 0", "0 c 1", "0 d 0"}));
    // A null condition and an empty list must both be harmless: the count of tested rows stays at
    // 3.
    triggers_fire(trigger_time, nullptr);
    triggers_clear();
    triggers_fire(trigger_time, test);
    EXPECT_EQ(tested.size(), 3u);
}

// Executing "4,on" sets the hit and tests the module triggers in list order. The first trigger
// consumes the hit, so the second finds none. The first stays armed, so it wins again at the next
// hit.
TEST_F(Triggers, OfTwoTriggersForOneInstrumentOnlyTheFirstFiresPerHit)
{
    trigger_insert("module_instrument", "4,log,first");
    trigger_insert("module_instrument", "4,log,second");
    now_ms = 300;
    execute("module_instrument", "4,on");
    EXPECT_EQ(list_events(), strings({"300 log first 0"}));
    execute("module_instrument", "4,volume,90"); // no hit: nothing fires
    execute("module_instrument", "4,on");
    EXPECT_EQ(list_events(), strings({"300 log first 0", "300 log first 0"}));
}

// A hit with no trigger to consume it stays set. The "on" of instrument 2 makes the module
// triggers run again, and the new trigger then finds the old hit of instrument 7.
TEST_F(Triggers, ALateTriggerConsumesAHitLeftStanding)
{
    now_ms = 100;
    execute("module_instrument", "7,on");
    trigger_insert("module_instrument", "7,log,late");
    execute("module_instrument", "2,on"); // any instrument's "on" tests the module triggers
    EXPECT_EQ(list_events(), strings({"100 log late 0"}));
    EXPECT_EQ(instrument_states[7].hit, 0);
}

// Unlike a hit, a position is not used up and the trigger is not marked as fired. Of the three
// positions executed two match, which gives two events.
TEST_F(Triggers, APositionTriggerReleasesItsEventAtEveryMatch)
{
    trigger_insert("module_position", "3,16,goto,intro");
    now_ms = 50;
    execute("module_position", "3,16");
    execute("module_position", "3,17");
    execute("module_position", "3,16");
    EXPECT_EQ(list_events(), strings({"50 goto intro 0", "50 goto intro 0"}));
}

// A script arms a time trigger; the frame's time triggers release its "goto", which the
// playback step then runs.
TEST_F(Triggers, AScriptArmsATimeTriggerThatJumps)
{
    std::vector<int32_t> clock_sets;
    // Lets the clock_set lambda, which has no captures, reach the vector of this test.
    static std::vector<int32_t> *sets;
    sets = &clock_sets;
    records_links.clock_set = [](int32_t t) { sets->push_back(t); };
    int32_t t = 0;
    // An array instead of a pointer to a literal, so that the parser is given text it may write
    // to.
    char script[] = "00:00:10.000,trigger,time,00:00:20.000,goto,00:00:02.000";
    record_line_parse(&t, script, 0);
    // One frame in its real order: the time triggers go first, then the playback. An event
    // released by a trigger is therefore played in the same frame, while a trigger armed by the
    // playback is first tested in the next one.
    auto frame = [](int32_t at) {
        now_ms = at;
        triggers_fire(trigger_time, trigger_check);
        records_play(at, event_pre_execute, event_execute);
    };
    frame(9960);
    EXPECT_TRUE(list_triggers().empty());
    // The script's event is now due, and playing it puts the trigger in the list, not yet fired.
    frame(10000);
    EXPECT_EQ(list_triggers(), strings({"0 00:00:20.000,goto,00:00:02.000 0"}));
    frame(19990);
    EXPECT_TRUE(clock_sets.empty());
    // At 20030 the trigger's 20000 has been reached. It releases a "goto" stamped 20030, and the
    // playback of this same frame runs it, setting the clock to 2000.
    frame(20030);
    // The trigger keeps its fired mark after the jump back, although the events listed below are
    // armed again.
    EXPECT_EQ(list_triggers(), strings({"0 00:00:20.000,goto,00:00:02.000 1"}));
    EXPECT_EQ(clock_sets, std::vector<int32_t>({2000}));
    // The jump back re-arms everything from its target on, itself included.
    EXPECT_EQ(list_events(), strings({"10000 trigger time,00:00:20.000,goto,00:00:02.000 0",
                                      "20030 goto 00:00:02.000 0"}));
}

// One removal: the rows armed beforehand, the arguments of trigger_remove, then the list and the
// log expected afterwards.
struct remove_case {
    const char *name;
    strings armed;        // "type word|data|fired"
    const char *word;
    // Null in one case, which has to log an error and leave the list alone.
    const char *data;
    strings after;        // as list_triggers gives them
    strings log;
};

// Covers both ways a trigger goes out of use: key triggers are unlinked, while instrument and
// position triggers stay in the list with the fired flag set, which makes triggers_fire skip them.
TEST_F(Triggers, RemovalKeepsTheListIntact)
{
    // Keys are compared by their first character, in any case, so "alpha" matches "a,x" and also
    // "abc,y", but one call removes just the first match. Instruments are compared as text with
    // the spaces around them dropped: "3" disables "3" and " 3 " in the same call but not "03".
    // The "...." line is logged when the removed row is not the head of the list.
    const remove_case cases[] = {
        {"the only trigger", {"key_down|a,log|0"}, "key_down", "a", {}, {}},
        {"the head of a longer list",
         {"key_down|a,log,1|0", "time|5000,log|0", "key_down|b,log|1"},
         "key_down",
         "A,whatever",
         {"0 5000,log 0", "3 b,log 1"},
         {}},
        {"a middle trigger",
         {"time|1|0", "key_down|b,log|0", "time|2|0"},
         "key_down",
         "b",
         {"0 1 0", "0 2 0"},
         {"...."}},
        {"the last trigger", {"time|1|0", "key_up|c,log|0"}, "key_up", "c", {"0 1 0"}, {"...."}},
        {"only the first match, fired or not",
         {"key_down|a,x|1", "key_down|abc,y|0"},
         "key_down",
         "alpha",
         {"3 abc,y 0"},
         {}},
        {"keys of the other key type stay", {"key_up|a,x|0"}, "key_down", "a", {"4 a,x 0"}, {}},
        {"an empty key removes nothing", {"key_down| ,x|0"}, "key_down", " ", {"3  ,x 0"}, {}},
        {"instruments are disabled, compared as text",
         {"module_instrument|3,log|0", "module_instrument|03,log|0", "module_instrument| 3 ,x|0"},
         "module_instrument",
         "3,ignored",
         {"1 3,log 1", "1 03,log 0", "1  3 ,x 1"},
         {}},
        {"positions by both numbers",
         {"module_position|3,16,log|0", "module_position|3,17,log|0"},
         "module_position",
         "3,16",
         {"2 3,16,log 1", "2 3,17,log 0"},
         {}},
        {"time triggers have no removal", {"time|1000,log|0"}, "time", "1000,log", {"0 1000,log 0"}, {}},
        {"joystick triggers have no removal",
         {"joy_button_down|1,log|0"},
         "joy_button_down",
         "1,log",
         {"5 1,log 0"},
         {}},
        {"no data", {"key_down|a|0"}, "key_down", nullptr, {"3 a 0"}, {"!! error trigger remove"}},
    };
    for (const remove_case &c : cases) {
        SCOPED_TRACE(c.name);
        triggers_clear();
        for (const std::string &row : c.armed) {
            // The word ends at the first bar and the flag follows the last one. For
            // "key_down|a,log|0" the data between them is "a,log".
            const size_t bar = row.find('|');
            const size_t bar2 = row.rfind('|');
            trigger_insert(row.substr(0, bar).c_str(), row.substr(bar + 1, bar2 - bar - 1).c_str());
            // A new trigger goes at the end of the list, so it is the row just before the spare
            // one.
            trigger_list.end->prev->fired = static_cast<uint8_t>(row[bar2 + 1] - '0');
        }
        log_capture cap;
        trigger_remove(c.word, c.data);
        // list_triggers also checks the links in both directions, so a row unlinked on one side
        // only would show up here.
        EXPECT_EQ(list_triggers(), c.after);
        EXPECT_EQ(cap.lines(), c.log);
        // Once the last trigger is gone, the spare row has to be the one built into trigger_list
        // again.
        if (c.after.empty()) {
            EXPECT_EQ(trigger_list.end, &trigger_list.first);
        }
        // The list takes further triggers where it ends.
        trigger_insert("time", "z");
        strings grown = c.after;
        grown.push_back("0 z 0");
        EXPECT_EQ(list_triggers(), grown);
    }
}

// Three commands at the same time in one script line, so their order matters: x is armed, removed,
// and then y is armed. Had the removal run before the arming, x would still be listed.
TEST_F(Triggers, RemovalCommandsComeThroughThePreCallback)
{
    int32_t t = 0;
    char script[] = "trigger,key_down,x,log,pressed;trigger_remove,key_down,x;trigger,key_down,y,log,y";
    record_line_parse(&t, script, 1);
    records_play(0, event_pre_execute, event_execute);
    EXPECT_EQ(list_triggers(), strings({"3 y,log,y 0"}));
}

// Clearing is repeated on the empty list, which has to stay valid.
TEST_F(Triggers, ClearingEmptiesTheList)
{
    trigger_insert("time", "1");
    trigger_insert("key_down", "a");
    triggers_clear();
    EXPECT_TRUE(list_triggers().empty());
    EXPECT_EQ(trigger_list.end, &trigger_list.first);
    triggers_clear();
    EXPECT_TRUE(list_triggers().empty());
}

TEST_F(Triggers, TheFrameResetClearsTheJoystickChanges)
{
    // The first and the last of the 32 buttons are set, one down and one up, so a reset that
    // missed either end of the array or either kind of change would fail.
    joystick_button_states[0] = 1;
    joystick_button_states[31] = 2;
    input_frame_reset();
    for (int32_t change : joystick_button_states)
        EXPECT_EQ(change, 0);
}

} // namespace
