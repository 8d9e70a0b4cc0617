/*
 * Checks how records_play walks the event list. The callbacks take_set and run note each event's
 * text in two global lists, which the tests compare with the order they expect and with what
 * list_events shows afterwards. Through the on_execute hook a test can insert, mark or delete
 * events while the walk is still under way. The lists and the hook are shared by the tests, so the
 * fixture empties them before each one.
 */
#include "tests/records/records_fixture.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using strings = std::vector<std::string>;

// What the callbacks saw, and what a test wants them to do.
strings pre_seen;
strings executed;
// Called by run after it has noted the event; an empty function means that events are just noted.
std::function<void(record_event *)> on_execute;

// The text is noted before the name is compared, so pre_seen also holds events that are not taken.
// A nonzero result keeps the event from the executor.
int take_set(record_event *e)
{
    pre_seen.push_back(event_text(*e));
    return std::strcmp(e->name, "set") == 0;
}

// The text has to be copied before the hook runs, because the hook may clear the list that the
// event belongs to.
void run(record_event *e)
{
    executed.push_back(event_text(*e));
    if (on_execute)
        on_execute(e);
}

class Playback : public records_test {
protected:
    void SetUp() override
    {
        records_test::SetUp();
        pre_seen.clear();
        executed.clear();
        on_execute = nullptr;
    }
    void TearDown() override
    {
        on_execute = nullptr;
        records_test::TearDown();
    }
    // Events with a time up to and including now are due.
    static void play(int32_t now) { records_play(now, take_set, run); }
};

TEST_F(Playback, FiresDueUnfiredEventsInListOrder)
{
    event_insert(1000, "a", "1", 0);
    event_insert(1000, "b", nullptr, 0);
    event_insert(1001, "late", nullptr, 0);
    // Inserted with its fired mark already set, so the walk passes over it although 500 is long
    // due.
    event_insert(500, "live", nullptr, 1);
    play(1000);
    EXPECT_EQ(executed, strings({"1000 a 1 1", "1000 b - 1"}));
    EXPECT_EQ(pre_seen, executed); // marked fired before the pre-callback sees it
    EXPECT_EQ(list_events(), strings({"500 live - 1", "1000 a 1 1", "1000 b - 1", "1001 late - 0"}));
    play(1000);
    EXPECT_EQ(executed.size(), 2u); // nothing fires twice
    play(1001);
    EXPECT_EQ(executed.back(), "1001 late - 1");
}

TEST_F(Playback, WalksTheWholeListNotStoppingAtTheFirstEventNotDue)
{
    // A list out of order, as an unsorted file leaves it.
    event_insert(5000, "later", nullptr, 0);
    event_insert(6000, "due", nullptr, 0);
    // Writing the time directly bypasses the ordered insertion. The walk at 6000 now meets 9000
    // first and must still reach "due" behind it.
    event_list.first.time = 9000; // "later" now stands first but is not due
    play(6000);
    EXPECT_EQ(executed, strings({"6000 due - 1"}));
}

TEST_F(Playback, PreCallbackTakesEventsBeforeExpansion)
{
    // The random range 1 to 6 would show up as a digit if the value were expanded; a taken event
    // keeps its raw text in the list. For "log" the range 5 to 5 has just one outcome, which makes
    // the expanded text predictable.
    event_insert(0, "set", "str,x,{rnd,1,6}", 0);
    event_insert(0, "log", "{rnd,5,5}", 0);
    play(0);
    EXPECT_EQ(pre_seen, strings({"0 set str,x,{rnd,1,6} 1", "0 log {rnd,5,5} 1"}));
    EXPECT_EQ(executed, strings({"0 log 5 1"}));
    EXPECT_EQ(list_events().front(), "0 set str,x,{rnd,1,6} 1");
}

TEST_F(Playback, EmptyListAndMissingCallbacks)
{
    play(100);
    EXPECT_TRUE(executed.empty());
    event_insert(0, "a", "{rnd,5,5}", 0);
    // With neither callback given, the event is still expanded and marked as fired.
    records_play(0, nullptr, nullptr);
    EXPECT_EQ(list_events(), strings({"0 a 5 1"}));
}

// The walk follows the live list. At 300 it stands on 100, so the new 200 lies ahead and fires
// before "b", while 50 lands behind it. The walk at 400 starts from the front again, which is why
// 50 fires before 400.
TEST_F(Playback, EventsAddedDuringTheWalk)
{
    event_insert(100, "a", nullptr, 0);
    event_insert(300, "b", nullptr, 0);
    on_execute = [](record_event *e) {
        if (std::strcmp(e->name, "a") == 0) {
            event_insert(200, "after_due", nullptr, 0);  // after the current event, due
            event_insert(400, "after_late", nullptr, 0); // not due yet
            event_insert(50, "before", nullptr, 0);      // before it: waits for the next walk
        }
    };
    play(300);
    EXPECT_EQ(executed, strings({"100 a - 1", "200 after_due - 1", "300 b - 1"}));
    play(400);
    EXPECT_EQ(executed, strings({"100 a - 1", "200 after_due - 1", "300 b - 1", "50 before - 1", "400 after_late - 1"}));
}

// Marks are read when the walk reaches an event, not collected beforehand. "goto" marks everything
// up to 200, so "skipped" is passed over, and unmarking from 250 lets "recorded" fire although it
// was inserted as fired.
TEST_F(Playback, MarksChangedDuringTheWalk)
{
    event_insert(100, "goto", nullptr, 0);
    event_insert(200, "skipped", nullptr, 0);
    event_insert(250, "recorded", nullptr, 1);
    on_execute = [](record_event *e) {
        if (std::strcmp(e->name, "goto") == 0) {
            events_mark_fired(200);
            events_unmark_from(250);
        }
    };
    play(300);
    EXPECT_EQ(executed, strings({"100 goto - 1", "250 recorded - 1"}));
}

// The first slot is a member of event_list itself, and here an event goes in front of it while the
// walk stands there. The walk must go on to "b" without firing "a" twice or turning back to
// "earlier".
TEST_F(Playback, EventsInsertedBeforeTheFirstSlotWhileItFires)
{
    event_insert(100, "a", nullptr, 0);
    event_insert(200, "b", nullptr, 0);
    on_execute = [](record_event *e) {
        if (std::strcmp(e->name, "a") == 0)
            event_insert(10, "earlier", nullptr, 0);
    };
    play(200);
    EXPECT_EQ(executed, strings({"100 a - 1", "200 b - 1"}));
    EXPECT_EQ(list_events(), strings({"10 earlier - 0", "100 a - 1", "200 b - 1"}));
}

TEST_F(Playback, DeletingTheEventTheWalkStandsOnEndsTheWalk)
{
    // A cut deletes the events later than the given time. 150 removes "cut" itself and all behind
    // it, 50 removes "a" as well, and 200 removes just "d", so "c", which shares the time 200,
    // still fires.
    const struct {
        const char *what;
        int32_t delete_after; // -1: clear the whole list
        strings executed;
        strings left;
    } cases[] = {
        {"cut before the current event", 150, {"100 a - 1", "200 cut value 1"}, {"100 a - 1"}},
        {"cut that empties the list", 50, {"100 a - 1", "200 cut value 1"}, {}},
        {"clear", -1, {"100 a - 1", "200 cut value 1"}, {}},
        {"cut after the current event", 200, {"100 a - 1", "200 cut value 1", "200 c - 1"}, {"100 a - 1", "200 cut value 1", "200 c - 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        events_clear();
        executed.clear();
        event_insert(100, "a", nullptr, 0);
        event_insert(200, "cut", "value", 0);
        event_insert(200, "c", nullptr, 0);
        event_insert(300, "d", nullptr, 0);
        const int32_t t = c.delete_after;
        on_execute = [t](record_event *e) {
            if (std::strcmp(e->name, "cut") != 0)
                return;
            if (t < 0)
                events_clear();
            else
                events_delete_after(t);
            EXPECT_STREQ(e->value, "value"); // the event stays readable until the executor returns
        };
        play(1000);
        EXPECT_EQ(executed, c.executed);
        EXPECT_EQ(list_events(), c.left);
    }
}

// "fresh" is due at 1000, but the walk ended when its event was cleared, so it waits for the
// second play. The insertion and second clear in between check that the emptied list can be reused
// while the executor is still running.
TEST_F(Playback, ClearingUnderTheFirstSlotThenRefilling)
{
    event_insert(100, "reset", "all", 0);
    event_insert(200, "old", nullptr, 0);
    on_execute = [](record_event *e) {
        if (std::strcmp(e->name, "reset") != 0)
            return;
        events_clear();
        EXPECT_STREQ(e->value, "all"); // readable until the executor returns
        // An empty list is one whose end is its own first slot.
        EXPECT_EQ(event_list.end, &event_list.first);
        event_insert(120, "dropped", "x", 0);
        events_clear();
        event_insert(150, "fresh", nullptr, 0);
    };
    play(1000);
    EXPECT_EQ(executed, strings({"100 reset all 1"}));
    play(1000);
    EXPECT_EQ(executed, strings({"100 reset all 1", "150 fresh - 1"}));
}

TEST_F(Playback, UnknownCommandsAreIgnored)
{
    event_insert(0, "nothing_here", "x", 0);
    log_capture cap;
    // Runs the program's own callbacks. An unknown name is still marked as fired, and nothing is
    // logged.
    records_play(0, event_pre_execute, event_execute);
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(list_events(), strings({"0 nothing_here x 1"}));
}

} // namespace
