// The pre-execute commands: script variables and the arming of triggers.
#include "core/memory.h"
#include "tests/records/records_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// The triggers as "type data fired", in list order; checks the links on the way.
strings list_triggers()
{
    strings out;
    const trigger_row *prev = nullptr;
    for (trigger_row *t = &trigger_list.first; t != trigger_list.end; t = t->next) {
        EXPECT_EQ(t->prev, prev);
        out.push_back(std::to_string(t->type) + " " + t->data + " " + std::to_string(t->fired));
        prev = t;
    }
    // The end slot holds no trigger: it has no data and no successor, and the loop above stops in
    // front of it.
    EXPECT_EQ(trigger_list.end->data, nullptr);
    EXPECT_EQ(trigger_list.end->next, nullptr);
    return out;
}

class PreExecute : public records_test {
protected:
    void SetUp() override
    {
        records_test::SetUp();
        // The trigger list is global, so it is emptied on both sides of a test; otherwise triggers
        // left by one test would show up in the next one's list.
        triggers_clear();
    }
    void TearDown() override
    {
        triggers_clear();
        records_test::TearDown();
    }

    // Hands one event straight to event_pre_execute, without a list, and returns whether it was
    // taken. The value is a writable copy, but the name may be a string literal, so the callee
    // must not write to it.
    static int take(const char *name, const char *value)
    {
        std::string copy = value ? value : "";
        record_event e{};
        e.name = const_cast<char *>(name);
        e.value = value ? copy.data() : nullptr;
        const int result = event_pre_execute(&e);
        EXPECT_EQ(std::string(e.value ? e.value : ""), value ? value : ""); // never changed
        return result;
    }

    // Gives the variables as "name=text" in table order, which also shows which slot a variable
    // occupies.
    static strings variables()
    {
        strings out;
        for (int32_t i = 0; i < variable_count; ++i)
            out.push_back(std::string(variable_table[i].name) + "=" + variable_table[i].value);
        return out;
    }
};

// The value is split at its first two commas, so later commas belong to the text. The name is
// stripped and lowercased, as in " Some Name " to "some name", while the text keeps its blanks,
// case and unexpanded braces.
TEST_F(PreExecute, SetStoresTextVariables)
{
    const struct {
        const char *value;
        strings stored;
    } cases[] = {
        {"str,name,text", {"name=text"}},
        {"str,name,a,b", {"name=a,b"}},
        {"str, Some Name ,  Keeps Its Blanks ", {"some name=  Keeps Its Blanks "}},
        {"STR,name,x", {"name=x"}},
        {"str,name,{rnd,1,6};x", {"name={rnd,1,6};x"}},
        {"str,name,", {"name="}},
        {"int,name,x", {}},
        {"str", {}},
        {"str,name", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "<none>");
        // Each expected list holds one variable at most, so what the previous case stored has to
        // go first.
        reset();
        // A malformed value stores nothing, yet the event still counts as taken and does not go on
        // to the executor.
        EXPECT_EQ(take("set", c.value), 1);
        EXPECT_EQ(variables(), c.stored);
    }
}

// The new text goes into the slot the name already has, so "a" stays in front of "b". Replacing
// logs a line; a first assignment logs none.
TEST_F(PreExecute, SettingANameAgainReplacesItsText)
{
    log_capture cap;
    take("set", "str,a,first");
    take("set", "str,b,other");
    EXPECT_TRUE(cap.lines().empty());
    take("set", "str,a,second");
    EXPECT_EQ(variables(), strings({"a=second", "b=other"}));
    EXPECT_EQ(cap.lines(), strings({"replac"}));
    EXPECT_STREQ(script_variable_find("a"), "second");
}

TEST_F(PreExecute, CopiesAreCounted)
{
    const int64_t before = mem_usage.load();
    variable_set("ab", "xyz");
    // Both copies count with their terminating zero: "ab" takes 3 bytes and "xyz" takes 4.
    EXPECT_EQ(mem_usage.load() - before, 3 + 4);
}

// Once the table is full, even a name that is already in it cannot get a new text: v0 stays "old".
// Both refusals are silent.
TEST_F(PreExecute, AFullTableChangesNothing)
{
    for (int i = 0; i < variable_capacity; ++i)
        variable_set(("v" + std::to_string(i)).c_str(), "old");
    ASSERT_EQ(variable_count, variable_capacity);
    log_capture cap;
    take("set", "str,new,x");
    take("set", "str,v0,new");
    EXPECT_EQ(variable_count, variable_capacity);
    EXPECT_EQ(script_variable_find("new"), nullptr);
    EXPECT_STREQ(script_variable_find("v0"), "old");
    EXPECT_TRUE(cap.lines().empty());
}

// The command name must match exactly, including case and trailing blanks. The value would be a
// valid one for "set", so the name alone decides here.
TEST_F(PreExecute, OtherNamesAreNotTaken)
{
    for (const char *name : {"Set", "set ", "trigger+", "log", "Trigger", "str", ""})
        EXPECT_EQ(take(name, "str,a,b"), 0) << name;
    EXPECT_EQ(variable_count, 0);
    EXPECT_TRUE(list_triggers().empty());
}

// The first comma separates the type word from the data. The word is matched without regard to
// case, and the data keeps its own case and blanks. Each of these events is taken, including the
// ones that arm nothing.
TEST_F(PreExecute, TriggersAreArmed)
{
    log_capture cap;
    EXPECT_EQ(take("trigger", "time,00:00:20.000,goto,intro"), 1);
    EXPECT_EQ(take("trigger", "Key_Down,A,log, Mixed Case"), 1);
    EXPECT_EQ(take("trigger", "joy_analog"), 1);      // no comma: no data
    EXPECT_EQ(take("trigger", "timer,5000,log,x"), 1); // no such type
    EXPECT_EQ(take("trigger", nullptr), 1);
    // With the comma present the data is empty rather than absent, so the trigger is stored; hence
    // the two blanks in "7  0".
    EXPECT_EQ(take("trigger", "joy_analog,"), 1);
    EXPECT_EQ(list_triggers(), strings({"0 00:00:20.000,goto,intro 0", "3 A,log, Mixed Case 0", "7  0"}));
    EXPECT_EQ(cap.lines(), strings({"!! error insert trigger", "trigger: unknown type 'timer'", "!! error insert trigger"}));
}

TEST_F(PreExecute, EveryTriggerTypeWord)
{
    // The position of a word in this array is its type number, from 0 for "time" to 7 for
    // "joy_analog"; the expected list relies on that order.
    const char *words[] = {"time",   "module_instrument", "module_position", "key_down",
                           "key_up", "joy_button_down",   "joy_button_up",   "joy_analog"};
    for (const char *word : words)
        trigger_insert(word, "x");
    strings expected;
    for (int n = 0; n < 8; ++n)
        expected.push_back(std::to_string(n) + " x 0");
    EXPECT_EQ(list_triggers(), expected);
}

TEST_F(PreExecute, ALongUnknownTypeWordIsCutInItsMessage)
{
    log_capture cap;
    trigger_insert(std::string(300, 'w').c_str(), "x");
    ASSERT_EQ(cap.lines().size(), 1u);
    // The text in front of the word takes 23 characters, which leaves 72 of the 95 for what
    // follows, far fewer than the 300 passed in.
    EXPECT_EQ(cap.lines()[0].size(), 95u);
    EXPECT_EQ(cap.lines()[0].rfind("trigger: unknown type 'www", 0), 0u);
}

// Storing a trigger needs at least two allocations, and each round makes a different one fail. The
// insertion after the loop shows that the links are still usable.
TEST_F(PreExecute, ATriggerThatCannotBeStoredLeavesTheListAsItWas)
{
    trigger_insert("time", "1000,log,a");
    for (int fail_at : {0, 1}) {
        SCOPED_TRACE(fail_at);
        // Static variables can be used in the lambda without a capture. They keep their values
        // between rounds, so both are set again below.
        static int calls;
        static int fail;
        calls = 0;
        fail = fail_at;
        records_alloc = [](size_t size) -> void * { return calls++ == fail ? nullptr : std::malloc(size); };
        log_capture cap;
        trigger_insert("time", "2000,log,b");
        records_alloc = std::malloc;
        EXPECT_EQ(cap.lines(), strings({"!! error insert trigger"}));
        EXPECT_EQ(list_triggers(), strings({"0 1000,log,a 0"}));
    }
    trigger_insert("time", "3000,log,c");
    EXPECT_EQ(list_triggers(), strings({"0 1000,log,a 0", "0 3000,log,c 0"}));
}

TEST_F(PreExecute, TakenEventsNeverReachTheExecutor)
{
    // Static so that the executor lambda can reach it without a capture, and therefore cleared
    // explicitly.
    static strings executed;
    executed.clear();
    event_insert(0, "set", "str,x,{rnd,1,6}", 0);
    event_insert(0, "trigger", "time,{rnd,1,6},log,a", 0);
    event_insert(0, "trigger_remove", "key_down,a", 0);
    // {str,x} is replaced by the text that "set" stored when it was taken earlier in the same
    // walk. The result, {rnd,1,6}, is not expanded a second time.
    event_insert(0, "other", "{str,x}", 0);
    records_play(0, event_pre_execute, [](record_event *e) { executed.push_back(event_text(*e)); });
    EXPECT_EQ(executed, strings({"0 other {rnd,1,6} 1"}));
    EXPECT_EQ(list_triggers(), strings({"0 {rnd,1,6},log,a 0"}));
    EXPECT_EQ(list_events(), strings({"0 set str,x,{rnd,1,6} 1", "0 trigger time,{rnd,1,6},log,a 1",
                                      "0 trigger_remove key_down,a 1", "0 other {rnd,1,6} 1"}));
}

} // namespace
