#include "tests/records/records_fixture.h"
#include "tests/support/log_capture.h"

#include <cstring>

namespace {

using strings = std::vector<std::string>;

struct insert_step {
    int32_t time;
    const char *name;
    const char *value;
    uint8_t fired;
};

class EventList : public records_test {
protected:
    static void insert_all(const std::vector<insert_step> &steps)
    {
        for (const insert_step &s : steps)
            event_insert(s.time, s.name, s.value, s.fired);
    }
};

TEST_F(EventList, EmptyListIsItsOwnEnd)
{
    EXPECT_EQ(event_list.end, &event_list.first);
    EXPECT_TRUE(list_events().empty());
    EXPECT_EQ(event_list.recording_on, 1);
}

TEST_F(EventList, InsertionKeepsTimeOrderAndEqualTimesInOrder)
{
    const struct {
        const char *what;
        std::vector<insert_step> steps;
        strings expected;
    } cases[] = {
        {"one event into an empty list", {{500, "log", "a", 0}}, {"500 log a 0"}},
        {"equal times keep their order; an earlier one goes before them",
         {{100, "a", nullptr, 0}, {100, "b", nullptr, 1}, {100, "c", nullptr, 0}, {50, "d", "x", 0}},
         {"50 d x 0", "100 a - 0", "100 b - 1", "100 c - 0"}},
        {"between two events", {{100, "a", nullptr, 0}, {300, "c", nullptr, 0}, {200, "b", nullptr, 0}},
         {"100 a - 0", "200 b - 0", "300 c - 0"}},
        {"an equal time goes after the events of that time, before later ones",
         {{100, "a", nullptr, 0}, {300, "c", nullptr, 0}, {100, "b", nullptr, 0}},
         {"100 a - 0", "100 b - 0", "300 c - 0"}},
        {"negative times", {{0, "a", nullptr, 0}, {-5, "b", nullptr, 0}}, {"-5 b - 0", "0 a - 0"}},
        {"an empty value stays a value", {{0, "a", "", 0}}, {"0 a  0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        events_clear();
        insert_all(c.steps);
        EXPECT_EQ(list_events(), c.expected);
    }
}

TEST_F(EventList, FirstEventStoredInTheFirstSlotWithOneEmptyEndAfterIt)
{
    event_insert(10, "start", nullptr, 1);
    EXPECT_STREQ(event_list.first.name, "start");
    EXPECT_EQ(event_list.first.next, event_list.end);
    EXPECT_NE(event_list.end, &event_list.first);
    EXPECT_EQ(list_events(), strings({"10 start - 1"}));
}

TEST_F(EventList, InsertingBeforeTheFirstMovesTheFormerFirstIntact)
{
    event_insert(1000, "first", "v1", 1);
    event_insert(2000, "second", nullptr, 0);
    event_insert(500, "new", "v0", 0);
    EXPECT_STREQ(event_list.first.name, "new");
    EXPECT_EQ(list_events(), strings({"500 new v0 0", "1000 first v1 1", "2000 second - 0"}));
}

TEST_F(EventList, InsertCopiesNameAndValue)
{
    char name[] = "log";
    char value[] = "text";
    event_insert(0, name, value, 0);
    std::strcpy(name, "xyz");
    std::strcpy(value, "gone");
    EXPECT_EQ(list_events(), strings({"0 log text 0"}));
}

TEST_F(EventList, TimeByName)
{
    EXPECT_EQ(event_time_by_name("start"), -1);
    insert_all({{100, "Start", nullptr, 0}, {200, "start", nullptr, 0}, {300, "start", nullptr, 0}});
    EXPECT_EQ(event_time_by_name("start"), 200);
    EXPECT_EQ(event_time_by_name("Start"), 100);
    EXPECT_EQ(event_time_by_name("star"), -1);
}

TEST_F(EventList, MarkAndUnmarkAtTheirBoundaries)
{
    insert_all({{999, "a", nullptr, 0}, {1000, "b", nullptr, 0}, {1001, "c", nullptr, 0}});
    events_mark_fired(1000);
    EXPECT_EQ(list_events(), strings({"999 a - 1", "1000 b - 1", "1001 c - 0"}));
    events_mark_fired(5000);
    events_unmark_from(1000);
    EXPECT_EQ(list_events(), strings({"999 a - 1", "1000 b - 0", "1001 c - 0"}));
}

TEST_F(EventList, DeleteAfter)
{
    const struct {
        int32_t time;
        strings expected;
    } cases[] = {
        {2000, {"1000 a - 0", "2000 b - 0"}},
        {1999, {"1000 a - 0"}},
        {3000, {"1000 a - 0", "2000 b - 0", "3000 c - 0"}},
        {999, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        events_clear();
        insert_all({{1000, "a", nullptr, 0}, {2000, "b", nullptr, 0}, {3000, "c", nullptr, 0}});
        events_delete_after(c.time);
        EXPECT_EQ(list_events(), c.expected);
        // The list goes on working after the cut.
        event_insert(2500, "n", nullptr, 0);
        EXPECT_EQ(list_events().back(), c.time >= 3000 ? "3000 c - 0" : "2500 n - 0");
    }
}

TEST_F(EventList, ClearEmptiesAnyList)
{
    events_clear();
    EXPECT_EQ(event_list.end, &event_list.first);
    insert_all({{1, "a", "x", 0}, {2, "b", nullptr, 1}});
    events_clear();
    EXPECT_EQ(event_list.end, &event_list.first);
    EXPECT_EQ(event_list.first.name, nullptr);
    EXPECT_EQ(event_list.first.next, nullptr);
    EXPECT_TRUE(list_events().empty());
}

TEST_F(EventList, NorecordInsertsNothing)
{
    event_insert(0, "kept", nullptr, 0);
    engine_settings.norecord = 1;
    log_capture cap;
    event_insert(10, "key_down", "down,a", 1); // live
    event_insert(20, "insert", "x.crs", 0);    // scheduled
    EXPECT_EQ(list_events(), strings({"0 kept - 0"}));
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(event_list.recording_on, 1);
}

// An allocator that refuses the call with the given number (from 1) and every call after it.
int allocations = 0;
int refuse_from = 0;
void *counting_alloc(size_t size)
{
    return ++allocations >= refuse_from ? nullptr : std::malloc(size);
}

TEST_F(EventList, AllocationFailureStopsRecordingOnce)
{
    // An insertion takes up to three blocks: the name, the value and a node.
    for (int refused = 1; refused <= 3; ++refused) {
        SCOPED_TRACE(refused);
        events_clear();
        event_list.recording_on = 1;
        event_insert(100, "a", "x", 0);
        event_insert(300, "c", nullptr, 0);
        allocations = 0;
        refuse_from = refused;
        records_alloc = counting_alloc;
        log_capture cap;
        event_insert(200, "b", "y", 0);
        EXPECT_EQ(cap.lines(), strings({"Record ALLOC ERROR - stopping event recording"}));
        EXPECT_EQ(event_list.recording_on, 0);
        records_alloc = std::malloc;
        // Recording stays off: nothing more is inserted, and nothing more is logged.
        event_insert(400, "d", nullptr, 0);
        event_insert(50, "trigger event", nullptr, 0);
        EXPECT_EQ(list_events(), strings({"100 a x 0", "300 c - 0"}));
        EXPECT_EQ(cap.lines().size(), 1u);
    }
}

} // namespace
